// The widgets' answers of accessible objects (see access_own_objects.h): each
// kept with its widget, asked by the one hook on the widget classes'
// question.
#include "platform/access/access_own_objects.h"

#include <gtk/gtk.h>

#include "platform/access/access_hooks.h"

namespace a11y {
namespace {

constexpr char kAnswer[] = "mc-accessible-answer";
const Slot kGetAccessible = MC_CLASS_SLOT(GtkWidgetClass, get_accessible);

AtkObject* AccessibleOf(GtkWidget* widget) {
    auto answer = reinterpret_cast<AnswerFn>(g_object_get_data(G_OBJECT(widget), kAnswer));
    if (AtkObject* ours = answer ? answer(widget) : nullptr) return ours;
    auto toolkits = Before(G_OBJECT_TYPE(widget), kGetAccessible, AccessibleOf);
    return toolkits ? toolkits(widget) : nullptr;
}

}  // namespace

void AnswerFor(GtkWidget* widget, AnswerFn answer) {
    // A class derived from one taken over reaches the hook already.
    if (GTK_WIDGET_GET_CLASS(widget)->get_accessible != AccessibleOf &&
        !Hook(G_OBJECT_TYPE(widget), kGetAccessible, AccessibleOf))
        return;
    g_object_set_data(G_OBJECT(widget), kAnswer, reinterpret_cast<gpointer>(answer));
}

}  // namespace a11y
