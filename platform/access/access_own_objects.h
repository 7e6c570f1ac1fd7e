// Accessible objects of our own for widgets the framework draws itself (the
// help viewer's page and contents, the list views): the toolkit asks a
// widget's class for the widget's accessible object, and a widget given an
// answer here is answered by it instead; every other widget of the class, and
// one whose answer gives none, gets the toolkit's own. Widgets of one class
// may each have a different answer; the class's function is taken over once,
// through the bridge's registry of hooks.
#pragma once

typedef struct _GtkWidget GtkWidget;
typedef struct _AtkObject AtkObject;

namespace a11y {

// The widget's accessible object, kept by whoever made it (not referenced for
// the caller); null for the toolkit's own.
using AnswerFn = AtkObject* (*)(GtkWidget* widget);

// From now on the widget's accessible object is the one `answer` gives. A
// widget has one answer: a later one takes the earlier's place.
void AnswerFor(GtkWidget* widget, AnswerFn answer);

}  // namespace a11y
