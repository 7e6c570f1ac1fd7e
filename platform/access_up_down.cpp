// The up-downs' accessible values: the toolkit's spin button's table of value
// functions, taken over through the bridge's registry of hooks, answered from
// the dialog's record where the spin button has one and by the toolkit's own
// functions elsewhere.
#include "platform/access_up_down.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/access_hooks.h"

namespace {

constexpr char kRecord[] = "mc-up-down";

struct Record {
    int lower = 0, upper = 0, shift = 0;
    std::function<void(int)> stepBy;
};

using a11y::Before;

#define MC_VALUE_SLOT(field) MC_INTERFACE_SLOT(ATK_TYPE_VALUE, AtkValueIface, field)
const a11y::Slot kCurrent = MC_VALUE_SLOT(get_current_value);
const a11y::Slot kMinimum = MC_VALUE_SLOT(get_minimum_value);
const a11y::Slot kMaximum = MC_VALUE_SLOT(get_maximum_value);
const a11y::Slot kValueAndText = MC_VALUE_SLOT(get_value_and_text);
const a11y::Slot kRange = MC_VALUE_SLOT(get_range);
const a11y::Slot kSetValue = MC_VALUE_SLOT(set_value);
const a11y::Slot kSetCurrent = MC_VALUE_SLOT(set_current_value);
#undef MC_VALUE_SLOT

// The toolkit's function of the slot, for a spin button without a record.
template <typename Fn>
Fn Toolkits(AtkValue* value, const a11y::Slot& slot, Fn ours) {
    return Before(G_OBJECT_TYPE(value), slot, ours);
}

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
    const GType spin = GTK_TYPE_SPIN_BUTTON_ACCESSIBLE;
    a11y::Hook(spin, kCurrent, CurrentValue);
    a11y::Hook(spin, kMinimum, MinimumValue);
    a11y::Hook(spin, kMaximum, MaximumValue);
    a11y::Hook(spin, kValueAndText, ValueAndText);
    a11y::Hook(spin, kRange, Range);
    a11y::Hook(spin, kSetValue, SetValue);
    a11y::Hook(spin, kSetCurrent, SetCurrentValue);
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
