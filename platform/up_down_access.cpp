// The up-downs' accessible values: the toolkit's spin button's table of value
// functions, answered from the dialog's record where the spin button has one
// and by the toolkit's own functions elsewhere.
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

}  // namespace

void ReportUpDown(GtkWidget* spin, std::function<void(int delta)> stepBy) {
    if (!spin || !GTK_IS_SPIN_BUTTON(spin)) return;
    AnswerForUpDowns();
    auto* r = new Record;
    r->stepBy = std::move(stepBy);
    g_object_set_data_full(G_OBJECT(spin), kRecord, r, [](gpointer p) { delete static_cast<Record*>(p); });
}

void SetUpDownRange(GtkWidget* spin, int lower, int upper, int shift) {
    Record* r = spin ? static_cast<Record*>(g_object_get_data(G_OBJECT(spin), kRecord)) : nullptr;
    if (!r) return;
    r->lower = lower;
    r->upper = upper;
    r->shift = shift;
}
