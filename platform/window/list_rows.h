// Private to platform/: a list box's rows as the toolkit lays them out, so
// that the list can show whole rows only.
#pragma once

class wxListBox;

// The height of one row in pixels; 0 while the toolkit has not laid the rows
// out (before the list is first shown, or while it has no row).
int ListRowHeight(wxListBox* list);
// How much taller the list is than the part of it that shows rows (its
// frame), in pixels; -1 before the list is first shown.
int ListFrameHeight(wxListBox* list);
