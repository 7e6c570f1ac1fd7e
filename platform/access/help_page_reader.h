// The help page as a reader takes it, in plain terms: the laid-out page's
// blocks in reading order, each a heading (with its level) or a paragraph,
// with its text, the words it is drawn in (each with its box on the page),
// and its links; and the units of a block's text a client reads by (a
// character, a word, a sentence, a line, the block). Offsets count
// characters of the block's text.
//
// The page's blocks: the words of one container of the layout make a block
// (the layout breaks lines there too), and a block on the same line as the
// one before (a list item's number, then the item) is joined to it with a
// blank. A block whose first words are drawn in a bold font larger than the
// page's text is a heading, its level that of the HTML size it is drawn at
// (sizes 7, 6, 5 and 4: levels 1 to 4). Words that link to the same page one
// after another make one link. No block ends in blanks, and none is empty.
//
// The units, as the toolkit's labels give them: a word runs to the start of
// the next (its blanks and punctuation after it are its own); a sentence
// ends after a full stop, question or exclamation mark followed by a blank or
// the end, with the blanks after it; a line holds the words drawn on one line
// of the page with the blanks after them.
#pragma once

#include <string>
#include <vector>

#include "platform/access/access_places.h"

class wxHtmlContainerCell;

namespace a11y {

struct Run {
    int start = 0, end = 0;  // the word's characters in its block's text
    Box box;                 // on the page
};

struct LinkSpan {
    int start = 0, end = 0;
    std::wstring href, target;
};

struct PageBlock {
    enum Kind { kParagraph, kHeading };
    std::wstring text;
    Kind kind = kParagraph;
    int level = 0;  // a heading's, from 1
    std::vector<Run> runs;
    std::vector<LinkSpan> links;

    // The same text, kind and links (their places may differ).
    bool SaysTheSame(const PageBlock& o) const;
};

// The blocks of the page laid out under `root` (none without one).
std::vector<PageBlock> ReadPage(const wxHtmlContainerCell* root);

enum class TextUnit { kChar, kWord, kSentence, kLine, kBlock };

struct Span {
    int start = 0, end = 0;
};

// The unit of the text around `offset` (clamped to the text).
Span UnitAt(const std::wstring& text, const std::vector<Run>& runs, int offset, TextUnit unit);

// The text from start to end, clamped to it (an end below 0: to its end).
std::wstring Slice(const std::wstring& text, int start, int end);

// True when the two boxes share some height: drawn on one line.
bool OnOneLine(const Box& a, const Box& b);

// A character's box on the page: its share of its word's width; false for a
// character outside the words (a blank between them).
bool CharBox(const std::vector<Run>& runs, int offset, Box& box);

}  // namespace a11y
