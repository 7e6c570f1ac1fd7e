// Controls named by the labels beside them, as a screen reader names a
// control from the label before it.
#pragma once

typedef struct _GtkWidget GtkWidget;

// Names `control` (an up-down, slider, field, list or drop-down list) by
// `label` (a label, or a group box, placed before it), as a screen reader
// names a control from the label before it: the control is labelled by the
// label, which labels it, and its name is the label's text, also after the
// label's text changes. The widget a client reads is named: a field's or a
// list's inside its scrolled window, a slider's scale. A control that has a
// name of its own keeps it.
void NameByLabel(GtkWidget* control, GtkWidget* label);

// Names `control` by `name`, in place of its label's text: a control that
// the label before it would not tell apart from another (a dialog's lists of
// one label, each of its own unit). It stays labelled by its label.
void NameAs(GtkWidget* control, const char* name);
