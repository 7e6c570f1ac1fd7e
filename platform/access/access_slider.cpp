// The sliders' accessible values (see access_slider.h): the toolkit's scale's
// table of value functions, taken over through the bridge's registry of
// hooks, reading the slider's position as the number the user reads where
// the slider has a reading, and as the toolkit's own elsewhere.
#include "platform/access/access_slider.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/access/access_hooks.h"
#include "platform/access/access_value_slots.h"

namespace {

constexpr char kReading[] = "mc-slider-reading";

struct Reading {
    std::function<int(int)> shown;  // the number shown for a position

    double Shown(double position) const { return shown(int(std::lround(position))); }
    // The least and the most shown between two positions.
    std::pair<double, double> Span(double a, double b) const {
        const double sa = Shown(a), sb = Shown(b);
        return {std::min(sa, sb), std::max(sa, sb)};
    }
};

using namespace a11y::value_slots;

Reading* ReadingOf(AtkValue* value) {
    GtkWidget* slider = gtk_accessible_get_widget(GTK_ACCESSIBLE(value));
    return slider ? static_cast<Reading*>(g_object_get_data(G_OBJECT(slider), kReading)) : nullptr;
}

// The position of the slider's range that shows the number nearest to
// `wanted` (the first of those that show it).
double PositionShowing(AtkValue* value, const Reading& r, double wanted) {
    GtkWidget* slider = gtk_accessible_get_widget(GTK_ACCESSIBLE(value));
    GtkAdjustment* a = slider && GTK_IS_RANGE(slider) ? gtk_range_get_adjustment(GTK_RANGE(slider)) : nullptr;
    if (!a) return 0;
    const int lower = int(std::ceil(gtk_adjustment_get_lower(a)));
    const int upper = int(std::floor(gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a)));
    int best = lower;
    for (int p = lower; p <= upper; ++p)
        if (std::fabs(r.shown(p) - wanted) < std::fabs(r.shown(best) - wanted)) best = p;
    return best;
}

// The toolkit's reading of the slider's position, `get`, as the number shown.
void SliderGValue(AtkValue* value, GValue* out, void (*get)(AtkValue*, GValue*)) {
    if (!get) return;
    get(value, out);
    const Reading* r = ReadingOf(value);
    if (r && G_VALUE_HOLDS(out, G_TYPE_DOUBLE)) g_value_set_double(out, r->Shown(g_value_get_double(out)));
}

// The least (or the most) shown over the toolkit's range.
void SliderEnd(AtkValue* value, GValue* out, bool most);

void SliderCurrent(AtkValue* value, GValue* out) {
    SliderGValue(value, out, Toolkits(value, kCurrent, SliderCurrent));
}
void SliderMinimum(AtkValue* value, GValue* out) { SliderEnd(value, out, false); }
void SliderMaximum(AtkValue* value, GValue* out) { SliderEnd(value, out, true); }

void SliderEnd(AtkValue* value, GValue* out, bool most) {
    auto least = Toolkits(value, kMinimum, SliderMinimum), greatest = Toolkits(value, kMaximum, SliderMaximum);
    const Reading* r = ReadingOf(value);
    if (!r || !least || !greatest) {
        if (auto toolkits = most ? greatest : least) toolkits(value, out);
        return;
    }
    GValue a = G_VALUE_INIT, b = G_VALUE_INIT;
    least(value, &a);
    greatest(value, &b);
    if (G_VALUE_HOLDS(&a, G_TYPE_DOUBLE) && G_VALUE_HOLDS(&b, G_TYPE_DOUBLE)) {
        const auto [low, high] = r->Span(g_value_get_double(&a), g_value_get_double(&b));
        *out = G_VALUE_INIT;  // as the toolkit's own answers it
        g_value_init(out, G_TYPE_DOUBLE);
        g_value_set_double(out, most ? high : low);
    }
    if (G_IS_VALUE(&a)) g_value_unset(&a);
    if (G_IS_VALUE(&b)) g_value_unset(&b);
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
    const auto [low, high] = r->Span(atk_range_get_lower_limit(range), atk_range_get_upper_limit(range));
    atk_range_free(range);
    return atk_range_new(low, high, nullptr);
}

// A slider the user cannot use (its dialog disabled while a window opened
// from it runs, or it greyed itself) takes no client's value, as it takes no
// drag.
bool Usable(AtkValue* value) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(value));
    return widget != nullptr && gtk_widget_is_sensitive(widget);
}

void SliderSetValue(AtkValue* value, gdouble wanted) {
    if (!Usable(value)) return;
    const Reading* r = ReadingOf(value);
    if (auto toolkits = Toolkits(value, kSetValue, SliderSetValue))
        toolkits(value, r ? PositionShowing(value, *r, wanted) : wanted);
}

gboolean SliderSetCurrent(AtkValue* value, const GValue* wanted) {
    if (!Usable(value)) return FALSE;
    const Reading* r = ReadingOf(value);
    auto toolkits = Toolkits(value, kSetCurrent, SliderSetCurrent);
    if (!toolkits) return FALSE;
    if (!r || !wanted || !G_VALUE_HOLDS(wanted, G_TYPE_DOUBLE)) return toolkits(value, wanted);
    GValue position = G_VALUE_INIT;
    g_value_init(&position, G_TYPE_DOUBLE);
    g_value_set_double(&position, PositionShowing(value, *r, g_value_get_double(wanted)));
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

void ReadSliderAs(GtkWidget* slider, std::function<int(int position)> shown) {
    if (!slider || !shown) return;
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
    g_object_set_data_full(G_OBJECT(slider), kReading, new Reading{std::move(shown)},
                           [](gpointer p) { delete static_cast<Reading*>(p); });
}

void ReadSliderAs(GtkWidget* slider, int offset, bool reversed) {
    ReadSliderAs(slider, [offset, reversed](int position) { return reversed ? offset - position : offset + position; });
}
