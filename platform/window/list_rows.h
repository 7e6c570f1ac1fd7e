// Private to platform/: a list box's rows as the toolkit lays them out, so
// that the list can show whole rows only, and a dialog can be sized for its
// list's whole rows before it first shows.
#pragma once

class wxListBox;

// The height of one row in pixels, as the toolkit lays the rows out (also
// before the list first shows); 0 while the list has no row.
int ListRowHeight(wxListBox* list);
// How much taller the list is than the part of it that shows rows (its
// frame), in pixels: as the toolkit last laid the list out, or before the
// list first shows, its frame's border and padding.
int ListFrameHeight(wxListBox* list);
