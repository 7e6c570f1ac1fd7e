// The up-downs' accessible values: the toolkit's spin button's table of value
// functions, taken over through the bridge's registry of hooks, answered from
// the dialog's record where the spin button has one and by the toolkit's own
// functions elsewhere. Such a spin button's own text (the toolkit's field
// inside it, which the dialog hides, and which a client reads as the
// up-down's text) is the number the user reads too.
#include "platform/access/access_up_down.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/access/access_hooks.h"
#include "platform/access/access_value_slots.h"

namespace {

constexpr char kRecord[] = "mc-up-down";

struct Record {
    int lower = 0, upper = 0, shift = 0;
    std::function<void(int)> stepBy;
};


using namespace a11y::value_slots;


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
    else if (auto toolkits = Toolkits(value, kCurrent, CurrentValue)) toolkits(value, out);
}

void MinimumValue(AtkValue* value, GValue* out) {
    if (Record* r = RecordOf(value)) SetGValue(out, Lower(*r));
    else if (auto toolkits = Toolkits(value, kMinimum, MinimumValue)) toolkits(value, out);
}

void MaximumValue(AtkValue* value, GValue* out) {
    if (Record* r = RecordOf(value)) SetGValue(out, Upper(*r));
    else if (auto toolkits = Toolkits(value, kMaximum, MaximumValue)) toolkits(value, out);
}

void ValueAndText(AtkValue* value, gdouble* current, gchar** text) {
    Record* r = RecordOf(value);
    if (!r) {
        if (auto toolkits = Toolkits(value, kValueAndText, ValueAndText)) toolkits(value, current, text);
        return;
    }
    if (current) *current = Shown(value, *r);
    // No text, as the toolkit's own spin buttons give none: the number is
    // the value. (The bridge to the clients keeps a text it is given.)
    if (text) *text = nullptr;
}

AtkRange* Range(AtkValue* value) {
    if (Record* r = RecordOf(value)) return atk_range_new(Lower(*r), Upper(*r), nullptr);
    auto toolkits = Toolkits(value, kRange, Range);
    return toolkits ? toolkits(value) : nullptr;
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
// it shows, as the user's steps are. An up-down the user cannot use (its
// dialog disabled while a window opened from it runs, or it greyed itself)
// takes none, as it takes no click.
bool StepTo(AtkValue* value, Record& r, double wanted) {
    if (!std::isfinite(wanted) || !r.stepBy) return false;
    if (!gtk_widget_is_sensitive(gtk_accessible_get_widget(GTK_ACCESSIBLE(value)))) return false;
    const double to = std::clamp(std::round(wanted), Lower(r), Upper(r));
    const long delta = std::lround(to - Shown(value, r));
    if (delta != 0) r.stepBy(int(std::clamp<long>(delta, INT_MIN, INT_MAX)));
    return true;
}

void SetValue(AtkValue* value, gdouble wanted) {
    if (Record* r = RecordOf(value)) StepTo(value, *r, wanted);
    else if (auto toolkits = Toolkits(value, kSetValue, SetValue)) toolkits(value, wanted);
}

gboolean SetCurrentValue(AtkValue* value, const GValue* wanted) {
    Record* r = RecordOf(value);
    if (!r) {
        auto toolkits = Toolkits(value, kSetCurrent, SetCurrentValue);
        return toolkits ? toolkits(value, wanted) : FALSE;
    }
    if (!wanted || !G_VALUE_HOLDS(wanted, G_TYPE_DOUBLE)) return FALSE;
    return StepTo(value, *r, g_value_get_double(wanted));
}

// Once: the spin button's accessible answers through the functions above.
void AnswerForUpDowns() {
    static bool done = false;
    if (done) return;
    done = true;
    HookValues(GTK_TYPE_SPIN_BUTTON_ACCESSIBLE, CurrentValue, MinimumValue, MaximumValue, ValueAndText, Range, SetValue,
               SetCurrentValue);
}

}  // namespace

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
