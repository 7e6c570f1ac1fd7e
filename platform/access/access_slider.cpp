// The sliders' accessible values (see access_slider.h): the toolkit's scale's
// table of value functions, taken over through the bridge's registry of
// hooks, reading the slider's position as the number the user reads where
// the slider has a reading, and as the toolkit's own elsewhere.
#include "platform/access/access_slider.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/access/access_hooks.h"
#include "platform/access/access_value_slots.h"

namespace {

constexpr char kReading[] = "mc-slider-reading";

struct Reading {
    int offset = 0;
    bool reversed = false;
    double Shown(double position) const { return reversed ? offset - position : offset + position; }
    double Position(double shown) const { return reversed ? offset - shown : shown - offset; }
};

using namespace a11y::value_slots;

void SliderCurrent(AtkValue* value, GValue* out);
void SliderMinimum(AtkValue* value, GValue* out);
void SliderMaximum(AtkValue* value, GValue* out);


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

void SliderCurrent(AtkValue* value, GValue* out) {
    SliderGValue(value, out, Toolkits(value, kCurrent, SliderCurrent));
}
void SliderMinimum(AtkValue* value, GValue* out) {
    const Reading* r = ReadingOf(value);
    SliderGValue(value, out,
                 r && r->reversed ? Toolkits(value, kMaximum, SliderMaximum) : Toolkits(value, kMinimum, SliderMinimum));
}
void SliderMaximum(AtkValue* value, GValue* out) {
    const Reading* r = ReadingOf(value);
    SliderGValue(value, out,
                 r && r->reversed ? Toolkits(value, kMinimum, SliderMinimum) : Toolkits(value, kMaximum, SliderMaximum));
}

void SliderValueAndText(AtkValue* value, gdouble* current, gchar** text) {
    if (auto toolkits = Toolkits(value, kValueAndText, SliderValueAndText)) toolkits(value, current, text);
    if (const Reading* r = ReadingOf(value); r && current) *current = r->Shown(*current);
}

AtkRange* SliderRange(AtkValue* value) {
    auto toolkits = Toolkits(value, kRange, SliderRange);
    AtkRange* range = toolkits ? toolkits(value) : nullptr;
    const Reading* r = ReadingOf(value);
    if (!range || !r) return range;
    const double a = r->Shown(atk_range_get_lower_limit(range)), b = r->Shown(atk_range_get_upper_limit(range));
    atk_range_free(range);
    return atk_range_new(std::min(a, b), std::max(a, b), nullptr);
}

void SliderSetValue(AtkValue* value, gdouble wanted) {
    const Reading* r = ReadingOf(value);
    if (auto toolkits = Toolkits(value, kSetValue, SliderSetValue)) toolkits(value, r ? r->Position(wanted) : wanted);
}

gboolean SliderSetCurrent(AtkValue* value, const GValue* wanted) {
    const Reading* r = ReadingOf(value);
    auto toolkits = Toolkits(value, kSetCurrent, SliderSetCurrent);
    if (!toolkits) return FALSE;
    if (!r || !wanted || !G_VALUE_HOLDS(wanted, G_TYPE_DOUBLE)) return toolkits(value, wanted);
    GValue position = G_VALUE_INIT;
    g_value_init(&position, G_TYPE_DOUBLE);
    g_value_set_double(&position, r->Position(g_value_get_double(wanted)));
    const gboolean done = toolkits(value, &position);
    g_value_unset(&position);
    return done;
}

// Once: the scale's accessible answers through the functions above (its
// table of value functions is the range's, which other kinds of range share).
void AnswerForSliders() {
    static bool done = false;
    if (done) return;
    done = true;
    HookValues(GTK_TYPE_SCALE_ACCESSIBLE, SliderCurrent, SliderMinimum, SliderMaximum, SliderValueAndText, SliderRange,
               SliderSetValue, SliderSetCurrent);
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
