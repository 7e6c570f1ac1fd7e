// The help page as the accessibility bridge reads it, in process: pages laid
// out by the framework's own HTML window come out as blocks in reading order
// (headings with their levels, list items, links with their spans and
// targets), and a block's text is cut into characters, words, sentences and
// lines where a reader expects.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/html/htmlwin.h>

#include <string>
#include <vector>

#include "platform/access/help_page_reader.h"

namespace {

using a11y::PageBlock;

// The blocks of `html` as the framework lays it out in a window 600 px wide.
std::vector<PageBlock> Read(const wxString& html) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "page", wxDefaultPosition, wxSize(640, 480));
    auto* window = new wxHtmlWindow(frame, wxID_ANY, wxDefaultPosition, wxSize(600, 400));
    window->SetPage(html);
    std::vector<PageBlock> blocks = a11y::ReadPage(window->GetInternalRepresentation());
    frame->Destroy();
    return blocks;
}

// A block as "heading 2: text" or "paragraph: text".
std::string Line(const PageBlock& b) {
    std::string kind = b.kind == PageBlock::kHeading ? "heading " + std::to_string(b.level) : "paragraph";
    return kind + ": " + wxString(b.text).ToStdString();
}

std::vector<std::string> Lines(const std::vector<PageBlock>& blocks) {
    std::vector<std::string> lines;
    for (const PageBlock& b : blocks) lines.push_back(Line(b));
    return lines;
}

TEST(PageTextTest, BlocksComeInReadingOrderWithHeadingsAndListItems) {
    struct Case {
        const char* what;
        const char* html;
        std::vector<std::string> blocks;
    };
    const Case cases[] = {
        {"headings of three levels between paragraphs",
         "<h1>Getting started</h1><p>Open a song.</p><h2>Playing</h2><p>Press Play.</p><h3>Stopping</h3>",
         {"heading 1: Getting started", "paragraph: Open a song.", "heading 2: Playing", "paragraph: Press Play.",
          "heading 3: Stopping"}},
        {"a bold word inside a paragraph makes no heading",
         "<p>Press <b>Play</b> to start.</p>", {"paragraph: Press Play to start."}},
        {"each item of a list a block",
         "<p>Steps:</p><ul><li>Open the file.</li><li>Press Play.</li></ul>",
         {"paragraph: Steps:", "paragraph: Open the file.", "paragraph: Press Play."}},
        {"a numbered item joined to its number",
         "<ol><li>Open the file.</li><li>Press Play.</li></ol>",
         {"paragraph: 1. Open the file.", "paragraph: 2. Press Play."}},
        {"an empty page", "<p> </p>", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(Read(c.html)), c.blocks) << c.what;
}

TEST(PageTextTest, LinksAreSpansOfTheirBlocksText) {
    const std::vector<PageBlock> blocks =
        Read("<p>See <a href=\"mixer.htm\">the mixer page</a> and <a href=\"keys.htm#play\" target=\"side\">keys</a>.</p>");
    ASSERT_EQ(Lines(blocks), std::vector<std::string>{"paragraph: See the mixer page and keys."});
    const PageBlock& b = blocks[0];
    ASSERT_EQ(b.links.size(), 2u) << "the words of one link make one link, two links two";
    struct Expected {
        const wchar_t* text;
        const wchar_t* href;
        const wchar_t* target;
    };
    const Expected expected[] = {{L"the mixer page", L"mixer.htm", L""}, {L"keys", L"keys.htm#play", L"side"}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a11y::Slice(b.text, b.links[i].start, b.links[i].end), expected[i].text)
            << "the link's span is not its words (without the blank after them)";
        EXPECT_EQ(b.links[i].href, expected[i].href);
        EXPECT_EQ(b.links[i].target, expected[i].target);
    }
}

// "Hi there. How are you? Fine", drawn on two lines: "Hi there. How" above
// "are you? Fine".
const std::wstring kText = L"Hi there. How are you? Fine";
const std::vector<a11y::Run> kRuns = {
    {0, 2, {0, 0, 20, 10}},   {3, 9, {25, 0, 50, 10}},  {10, 13, {80, 0, 30, 10}},
    {14, 17, {0, 12, 30, 10}}, {18, 22, {35, 12, 40, 10}}, {23, 27, {80, 12, 40, 10}},
};

const char* const kUnitNames[] = {"the character", "the word", "the sentence", "the line", "the block"};

TEST(PageTextTest, TextUnitsEndWhereAReaderExpects) {
    using a11y::TextUnit;
    struct Case {
        TextUnit unit;
        int offset;
        const wchar_t* text;  // the unit at the offset
    };
    const Case cases[] = {
        {TextUnit::kChar, 4, L"h"},
        {TextUnit::kChar, 27, L""},  // at the end: none
        // A word with the blanks and punctuation after it.
        {TextUnit::kWord, 0, L"Hi "},
        {TextUnit::kWord, 5, L"there. "},
        {TextUnit::kWord, 25, L"Fine"},
        // A sentence ends after its mark and the blanks after it.
        {TextUnit::kSentence, 4, L"Hi there. "},
        {TextUnit::kSentence, 12, L"How are you? "},
        {TextUnit::kSentence, 23, L"Fine"},
        // A line: the words drawn on it, and the blank that ends it.
        {TextUnit::kLine, 4, L"Hi there. How "},
        {TextUnit::kLine, 15, L"are you? Fine"},
        {TextUnit::kBlock, 12, L"Hi there. How are you? Fine"},
    };
    for (const Case& c : cases) {
        const a11y::Span span = a11y::UnitAt(kText, kRuns, c.offset, c.unit);
        EXPECT_EQ(a11y::Slice(kText, span.start, span.end), c.text)
            << kUnitNames[int(c.unit)] << " at offset " << c.offset << " is " << span.start << ".." << span.end;
    }
}

TEST(PageTextTest, AFullStopInsideANumberEndsNoSentence) {
    const std::wstring text = L"Set it to 3.5 beats. Then play.";
    const a11y::Span span = a11y::UnitAt(text, {}, 0, a11y::TextUnit::kSentence);
    EXPECT_EQ(a11y::Slice(text, span.start, span.end), L"Set it to 3.5 beats. ")
        << "the first sentence does not end after its full stop and the blank, or ends inside the number";
}

}  // namespace
