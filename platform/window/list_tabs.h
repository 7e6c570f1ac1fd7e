// Private to platform/: a list box whose rows are drawn with their tabs at
// pixel stops. A tab moves the text after it on to the next stop, counted in
// pixels from the start of the row's text, so that the pieces after the tabs
// stand in columns also in a proportional font; where the text before the
// k-th tab of some row reaches the stop the k-th tabs of the others go to,
// that column starts just past the widest such text instead, for every row.
// The rows keep their tabs as stored; only the drawing expands them.
#pragma once

class wxListBox;

// From now on the list draws the tabs of its rows at the multiples of
// stopPixels, or past the widest text before them. False (and the rows drawn as the toolkit draws a tab) when
// the toolkit's list cannot be reached.
bool DrawTabsAtStops(wxListBox* list, int stopPixels);
// Back to the toolkit's own drawing; for a list about to go.
void StopDrawingTabs(wxListBox* list);

