// Private to platform/: a list box whose rows are drawn with their tabs at
// pixel stops. A tab moves the text after it on to the next stop, counted in
// pixels from the start of the row's text, so that the pieces after the tabs
// stand in columns also in a proportional font. The rows keep their tabs as
// stored; only the drawing expands them.
#pragma once

class wxListBox;

// From now on the list draws every tab of its rows up to the next multiple
// of stopPixels. False (and the rows drawn as the toolkit draws a tab) when
// the toolkit's list cannot be reached.
bool DrawTabsAtStops(wxListBox* list, int stopPixels);
// Back to the toolkit's own drawing; for a list about to go.
void StopDrawingTabs(wxListBox* list);

