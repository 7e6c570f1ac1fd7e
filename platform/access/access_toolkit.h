// What the toolkit's accessibility layer does wrong when an assistive client
// (a screen reader, a test tool) reads the program or acts in it, done right.
#pragma once

typedef struct _GtkWidget GtkWidget;

// From now on:
// - an assistive client's action on a row of a closed menu activates the row
//   once the client's request is answered, as the row's accelerator would,
//   instead of the toolkit's selecting it in the closed menu; rows of open
//   menus and rows that open submenus keep the toolkit's action;
// - while a dialog runs modally, which keeps the commands of the menu bars
//   from running, their items and rows are unavailable, and the action on a
//   row of a closed menu fails;
// - a radio button's relations read for the first time (or after its group
//   changed) are built anew without a complaint of the toolkit;
// - a notebook page whose content has left the notebook answers as gone,
//   without asking the notebook;
// - a window marked as a dialog (below), or that the window manager is told
//   is one, is exposed as a dialog, not a frame;
// - a closed drop-down list is focused while the button inside it holds the
//   keyboard focus;
// - the objects of a window that closed while no client was connected leave
//   the toolkit's bridge before the next client to connect is answered;
// - a cell of a tree view is showing only while some of it is in the tree
//   view's visible area, and its place is the part of it there (an empty
//   place at the area's edge), found without the toolkit's complaints;
// - a widget not on the screen, and a cell of a tree view not on the screen,
//   has an empty place where its nearest ancestor on the screen begins.
// Called once the toolkit is up, before its main loop runs; later calls do
// nothing.
void AnswerAssistiveClientsCleanly();

// Marks a top-level window of the program as a dialog, before its accessible
// object is made (when an assistive client first asks for it).
void ExposeAsDialog(GtkWidget* window);
