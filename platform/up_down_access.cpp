// The up-downs' accessible values: the toolkit's spin button's table of value
// functions, answered from the dialog's record where the spin button has one
// and by the toolkit's own functions elsewhere. Such a spin button's own text
// (the toolkit's field inside it, which the dialog hides, and which a client
// reads as the up-down's text) is the number the user reads too. The
// sliders' accessible values likewise, from the slider's reading where it
// has one.
#include "platform/up_down_access.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr char kRecord[] = "mc-up-down";

struct Record {
    int lower = 0, upper = 0, shift = 0;
    std::function<void(int)> stepBy;
};

// The toolkit's functions, kept to answer for spin buttons without a record.
AtkValueIface g_toolkits{};

Record* RecordOf(AtkValue* value) {
    GtkWidget* spin = gtk_accessible_get_widget(GTK_ACCESSIBLE(value));
    return spin ? static_cast<Record*>(g_object_get_data(G_OBJECT(spin), kRecord)) : nullptr;
}

// The number the user reads: the toolkit's value (the dialog's position, or
// the field's number) with the shift.
double Shown(AtkValue* value, const Record& r) {
    GtkWidget* spin = gtk_accessible_get_widget(GTK_ACCESSIBLE(value));
    return gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin)) + r.shift;
}

double Lower(const Record& r) { return double(std::min(r.lower, r.upper)) + r.shift; }
double Upper(const Record& r) { return double(std::max(r.lower, r.upper)) + r.shift; }

void SetGValue(GValue* out, double v) {
    memset(out, 0, sizeof *out);
    g_value_init(out, G_TYPE_DOUBLE);
    g_value_set_double(out, v);
}

void CurrentValue(AtkValue* value, GValue* out) {
    if (Record* r = RecordOf(value)) SetGValue(out, Shown(value, *r));
    else if (g_toolkits.get_current_value) g_toolkits.get_current_value(value, out);
}

void MinimumValue(AtkValue* value, GValue* out) {
    if (Record* r = RecordOf(value)) SetGValue(out, Lower(*r));
    else if (g_toolkits.get_minimum_value) g_toolkits.get_minimum_value(value, out);
}

void MaximumValue(AtkValue* value, GValue* out) {
    if (Record* r = RecordOf(value)) SetGValue(out, Upper(*r));
    else if (g_toolkits.get_maximum_value) g_toolkits.get_maximum_value(value, out);
}

void ValueAndText(AtkValue* value, gdouble* current, gchar** text) {
    Record* r = RecordOf(value);
    if (!r) {
        if (g_toolkits.get_value_and_text) g_toolkits.get_value_and_text(value, current, text);
        return;
    }
    if (current) *current = Shown(value, *r);
    // No text, as the toolkit's own spin buttons give none: the number is
    // the value. (The bridge to the clients keeps a text it is given.)
    if (text) *text = nullptr;
}

AtkRange* Range(AtkValue* value) {
    if (Record* r = RecordOf(value)) return atk_range_new(Lower(*r), Upper(*r), nullptr);
    return g_toolkits.get_range ? g_toolkits.get_range(value) : nullptr;
}

// The spin button's own text: the number the user reads. The toolkit asks
// for it whenever its value changes, and reads its value back from it (as
// the spin button leaves the keyboard focus).
gboolean OutputShown(GtkSpinButton* spin, gpointer) {
    auto* r = static_cast<Record*>(g_object_get_data(G_OBJECT(spin), kRecord));
    if (!r) return FALSE;
    const std::string text = std::to_string(std::lround(gtk_spin_button_get_value(spin)) + r->shift);
    if (text != gtk_entry_get_text(GTK_ENTRY(spin))) gtk_entry_set_text(GTK_ENTRY(spin), text.c_str());
    return TRUE;
}

gint InputShown(GtkSpinButton* spin, gdouble* value, gpointer) {
    auto* r = static_cast<Record*>(g_object_get_data(G_OBJECT(spin), kRecord));
    if (!r) return FALSE;
    const gchar* text = gtk_entry_get_text(GTK_ENTRY(spin));
    gchar* end = nullptr;
    const double read = g_strtod(text, &end);
    if (end == text) return GTK_INPUT_ERROR;
    *value = read - r->shift;
    return TRUE;
}

// A client's new value: the up-down stepped by the difference to the number
// it shows, as the user's steps are.
bool StepTo(AtkValue* value, Record& r, double wanted) {
    if (!std::isfinite(wanted) || !r.stepBy) return false;
    const double to = std::clamp(std::round(wanted), Lower(r), Upper(r));
    const long delta = std::lround(to - Shown(value, r));
    if (delta != 0) r.stepBy(int(std::clamp<long>(delta, INT_MIN, INT_MAX)));
    return true;
}

void SetValue(AtkValue* value, gdouble wanted) {
    if (Record* r = RecordOf(value)) StepTo(value, *r, wanted);
    else if (g_toolkits.set_value) g_toolkits.set_value(value, wanted);
}

gboolean SetCurrentValue(AtkValue* value, const GValue* wanted) {
    Record* r = RecordOf(value);
    if (!r) return g_toolkits.set_current_value ? g_toolkits.set_current_value(value, wanted) : FALSE;
    if (!wanted || !G_VALUE_HOLDS(wanted, G_TYPE_DOUBLE)) return FALSE;
    return StepTo(value, *r, g_value_get_double(wanted));
}

// Once: the spin button's accessible answers through the functions above.
void AnswerForUpDowns() {
    static bool done = false;
    if (done) return;
    done = true;
    gpointer klass = g_type_class_ref(GTK_TYPE_SPIN_BUTTON_ACCESSIBLE);  // kept for the program's life
    auto* iface = static_cast<AtkValueIface*>(g_type_interface_peek(klass, ATK_TYPE_VALUE));
    if (!iface) return;
    g_toolkits = *iface;
    iface->get_current_value = CurrentValue;
    iface->get_minimum_value = MinimumValue;
    iface->get_maximum_value = MaximumValue;
    iface->get_value_and_text = ValueAndText;
    iface->get_range = Range;
    iface->set_value = SetValue;
    iface->set_current_value = SetCurrentValue;
}

// ---- sliders

constexpr char kReading[] = "mc-slider-reading";

struct Reading {
    int offset = 0;
    bool reversed = false;
    double Shown(double position) const { return reversed ? offset - position : offset + position; }
    double Position(double shown) const { return reversed ? offset - shown : shown - offset; }
};

AtkValueIface g_toolkitsSlider{};

Reading* ReadingOf(AtkValue* value) {
    GtkWidget* slider = gtk_accessible_get_widget(GTK_ACCESSIBLE(value));
    return slider ? static_cast<Reading*>(g_object_get_data(G_OBJECT(slider), kReading)) : nullptr;
}

// The toolkit's reading of the slider's position, `get`, as the number shown;
// reversed, its least and most change places.
void SliderGValue(AtkValue* value, GValue* out, void (*get)(AtkValue*, GValue*)) {
    if (!get) return;
    get(value, out);
    const Reading* r = ReadingOf(value);
    if (r && G_VALUE_HOLDS(out, G_TYPE_DOUBLE)) g_value_set_double(out, r->Shown(g_value_get_double(out)));
}

void SliderCurrent(AtkValue* value, GValue* out) { SliderGValue(value, out, g_toolkitsSlider.get_current_value); }
void SliderMinimum(AtkValue* value, GValue* out) {
    const Reading* r = ReadingOf(value);
    SliderGValue(value, out, r && r->reversed ? g_toolkitsSlider.get_maximum_value : g_toolkitsSlider.get_minimum_value);
}
void SliderMaximum(AtkValue* value, GValue* out) {
    const Reading* r = ReadingOf(value);
    SliderGValue(value, out, r && r->reversed ? g_toolkitsSlider.get_minimum_value : g_toolkitsSlider.get_maximum_value);
}

void SliderValueAndText(AtkValue* value, gdouble* current, gchar** text) {
    if (g_toolkitsSlider.get_value_and_text) g_toolkitsSlider.get_value_and_text(value, current, text);
    if (const Reading* r = ReadingOf(value); r && current) *current = r->Shown(*current);
}

AtkRange* SliderRange(AtkValue* value) {
    AtkRange* range = g_toolkitsSlider.get_range ? g_toolkitsSlider.get_range(value) : nullptr;
    const Reading* r = ReadingOf(value);
    if (!range || !r) return range;
    const double a = r->Shown(atk_range_get_lower_limit(range)), b = r->Shown(atk_range_get_upper_limit(range));
    atk_range_free(range);
    return atk_range_new(std::min(a, b), std::max(a, b), nullptr);
}

void SliderSetValue(AtkValue* value, gdouble wanted) {
    const Reading* r = ReadingOf(value);
    if (g_toolkitsSlider.set_value) g_toolkitsSlider.set_value(value, r ? r->Position(wanted) : wanted);
}

gboolean SliderSetCurrent(AtkValue* value, const GValue* wanted) {
    const Reading* r = ReadingOf(value);
    if (!g_toolkitsSlider.set_current_value) return FALSE;
    if (!r || !wanted || !G_VALUE_HOLDS(wanted, G_TYPE_DOUBLE))
        return g_toolkitsSlider.set_current_value(value, wanted);
    GValue position = G_VALUE_INIT;
    g_value_init(&position, G_TYPE_DOUBLE);
    g_value_set_double(&position, r->Position(g_value_get_double(wanted)));
    const gboolean done = g_toolkitsSlider.set_current_value(value, &position);
    g_value_unset(&position);
    return done;
}

// Once: the scale's accessible answers through the functions above.
void AnswerForSliders() {
    static bool done = false;
    if (done) return;
    done = true;
    gpointer klass = g_type_class_ref(GTK_TYPE_SCALE_ACCESSIBLE);  // kept for the program's life
    auto* iface = static_cast<AtkValueIface*>(g_type_interface_peek(klass, ATK_TYPE_VALUE));
    if (!iface) return;
    g_toolkitsSlider = *iface;
    iface->get_current_value = SliderCurrent;
    iface->get_minimum_value = SliderMinimum;
    iface->get_maximum_value = SliderMaximum;
    iface->get_value_and_text = SliderValueAndText;
    iface->get_range = SliderRange;
    iface->set_value = SliderSetValue;
    iface->set_current_value = SliderSetCurrent;
}

}  // namespace

void ReadSliderAs(GtkWidget* slider, int offset, bool reversed) {
    if (!slider) return;
    if (GTK_IS_CONTAINER(slider) && !GTK_IS_RANGE(slider)) {
        // The scale inside the slider's box.
        GList* children = gtk_container_get_children(GTK_CONTAINER(slider));
        GtkWidget* scale = nullptr;
        for (GList* c = children; c && !scale; c = c->next)
            if (GTK_IS_SCALE(c->data)) scale = GTK_WIDGET(c->data);
        g_list_free(children);
        slider = scale;
    }
    if (!slider || !GTK_IS_SCALE(slider)) return;
    AnswerForSliders();
    g_object_set_data_full(G_OBJECT(slider), kReading, new Reading{offset, reversed},
                           [](gpointer p) { delete static_cast<Reading*>(p); });
}

void ReportUpDown(GtkWidget* spin, std::function<void(int delta)> stepBy) {
    if (!spin || !GTK_IS_SPIN_BUTTON(spin)) return;
    AnswerForUpDowns();
    auto* r = new Record;
    r->stepBy = std::move(stepBy);
    g_object_set_data_full(G_OBJECT(spin), kRecord, r, [](gpointer p) { delete static_cast<Record*>(p); });
    g_signal_connect(spin, "output", G_CALLBACK(OutputShown), nullptr);
    g_signal_connect(spin, "input", G_CALLBACK(InputShown), nullptr);
}

void SetUpDownRange(GtkWidget* spin, int lower, int upper, int shift) {
    Record* r = spin ? static_cast<Record*>(g_object_get_data(G_OBJECT(spin), kRecord)) : nullptr;
    if (!r) return;
    r->lower = lower;
    r->upper = upper;
    r->shift = shift;
    OutputShown(GTK_SPIN_BUTTON(spin), nullptr);
}
