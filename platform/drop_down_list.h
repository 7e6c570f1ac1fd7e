// How a drop-down list opens: below its box, from its first entry, no taller
// than its template lets it be.
#pragma once

class wxChoice;

// From now on the list of `box` opens below the box, its left edge on the
// box's (above the box instead where only there it fits whole; cut to the
// room on the screen, scrolling, where it fits nowhere), as wide as the box
// at least. It shows all its entries, or, when they are more, as many as the
// template's open height `openHeight` (box and list, in pixels) holds below
// the box, a line of the dialog font an entry, and scrolls. The toolkit would
// otherwise lay the list over the box so that the chosen entry covers it,
// which makes a long list as tall as the screen with blank space above its
// first entry.
void OpenListBelowBox(wxChoice* box, int openHeight);
