// The help viewer as an assistive client (a screen reader) reads it: what the
// framework draws itself there, the page and the contents, given accessible
// objects that say what the screen shows, and its picture buttons named.
#pragma once

class wxHtmlHelpWindow;

// From now on, for the viewer's window `help` (once it has its controls):
// - the page reads as a document whose children are its blocks in reading
//   order, each a heading (with its level) or a paragraph, with its text,
//   its links (as the toolkit's labels show theirs: a link's text is part
//   of the block's text, and each link is a child of its block, whose
//   action opens its page) and where each is on the screen; the blocks are
//   made anew, and clients told, whenever the page or its layout changes;
// - the contents read as a tree of the entries shown (a collapsed entry's
//   children are not), each with its level, whether it can expand and is
//   expanded, whether it is selected; an entry's action shows its page, as
//   a click on it does, and selecting it through the tree does the same;
// - every button showing only a picture is named by its tooltip;
// - the Index and Search pages' fields and lists are named as their pages'
//   tabs, and the index's entries read, as their names and their text,
//   without the blanks that indent them.
// Objects scrolled out of view, or of a page not shown, are not showing, and
// their place lies inside the area that would show them (a page not shown:
// its window's corner); the clients are told as they come into view or leave
// it.
void ExposeHelpToAssistiveClients(wxHtmlHelpWindow* help);
