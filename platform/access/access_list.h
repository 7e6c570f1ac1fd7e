// A list view in report style, as an assistive client reads it. The
// framework draws such a list itself, so the toolkit shows clients an empty
// panel; made readable, the list is a table: its column headers first, then
// its cells row by row, each named by the text it shows, the cells of a
// selected row selected, those of the list's current row active (and focused
// while the list holds the keyboard focus), each where it is on the screen
// and showing only while some of it is in view. The list's changes (rows
// added, replaced, removed, the selection, the focus) are told to clients as
// they happen.
#pragma once

class wxListCtrl;
class wxWindow;

// Makes the list readable from now on: `rows` is the window inside the list
// that draws the rows and takes the keyboard focus, `header` the one that
// draws the column headers. Called once, as the list is made.
void MakeListReadable(wxListCtrl* list, wxWindow* rows, wxWindow* header);

// What the list's owner changed, told after the change. Each does nothing
// for a list that was not made readable.
void ListColumnsChanged(wxListCtrl* list);
void ListRowInserted(wxListCtrl* list, int row);
void ListRowDeleted(wxListCtrl* list, int row);
void ListCleared(wxListCtrl* list);
void ListCellChanged(wxListCtrl* list, int row, int col);

// The list is being destroyed: its accessible object asks it nothing more.
void ListGoing(wxListCtrl* list);
