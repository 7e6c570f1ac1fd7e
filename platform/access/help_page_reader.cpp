// Reading the laid-out help page into blocks, and the units of a block's
// text (see help_page_reader.h).
#include "platform/access/help_page_reader.h"

#include <wx/html/htmlcell.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace a11y {
namespace {

// The font cell's font, which the framework keeps to itself.
class FontOf : public wxHtmlFontCell {
public:
    // Taking the protected member's address through this derived class gives a member pointer that
    // reads the font of any wxHtmlFontCell.
    static const wxFont& Of(const wxHtmlFontCell* cell) { return cell->*(&FontOf::m_Font); }
};

class PageReader {
public:
    // Blocks are trimmed only after the whole walk. A run or link that reached into the cut blanks
    // is clamped to the new length, and blocks left with no text are dropped along with their
    // runs.
    std::vector<PageBlock> Read(const wxHtmlContainerCell* root) {
        if (root) Walk(root, root);
        for (PageBlock& b : blocks_) {
            // No trailing blanks.
            while (!b.text.empty() && iswspace(b.text.back())) b.text.pop_back();
            const int n = int(b.text.size());
            for (Run& r : b.runs) r.end = std::min(r.end, n), r.start = std::min(r.start, r.end);
            for (LinkSpan& l : b.links) {
                l.end = std::min(l.end, n);
                while (l.end > l.start && iswspace(b.text[size_t(l.end - 1)])) --l.end;
            }
        }
        std::erase_if(blocks_, [](const PageBlock& b) { return b.text.empty(); });
        return std::move(blocks_);
    }

private:
    // Depth-first, in cell order, so a font cell changes the font of every word after it until the
    // next font cell.
    void Walk(const wxHtmlCell* container, const wxHtmlCell* root) {
        for (const wxHtmlCell* c = container->GetFirstChild(); c; c = c->GetNext()) {
            if (!c->IsTerminalCell()) {
                Walk(c, root);
                continue;
            }
            if (auto* font = dynamic_cast<const wxHtmlFontCell*>(c)) {
                font_ = FontOf::Of(font);
                if (!body_.IsOk()) body_ = font_;
                continue;
            }
            // Only word cells add text. Other terminal cells, such as images, are skipped.
            if (!dynamic_cast<const wxHtmlWordCell*>(c)) continue;
            const std::wstring word = c->ConvertToText(nullptr).ToStdWstring();
            if (word.empty()) continue;
            const wxPoint at = c->GetAbsPos(root);
            const Box box{at.x, at.y, c->GetWidth(), c->GetHeight()};
            // Each new container starts a block, unless its first word shares height with the last
            // word and begins at or right of that word's right edge. For example, a number at
            // x=10, width 12, followed by a word at x=30 on the same line joins the number's
            // block.
            if (blocks_.empty() || c->GetParent() != parent_) {
                const bool joins = !blocks_.empty() && OnOneLine(box, last_) && box.x >= last_.x + last_.width;
                if (!joins) StartBlock();
                else if (!iswspace(blocks_.back().text.back()))
                    blocks_.back().text += L' ';
                parent_ = c->GetParent();
            }
            PageBlock& b = blocks_.back();
            // The joining blank is already appended, so it lies outside this run and this link.
            const int start = int(b.text.size());
            b.text += word;
            b.runs.push_back({start, int(b.text.size()), box});
            last_ = box;
            if (const wxHtmlLinkInfo* link = c->GetLink()) {
                const std::wstring href = link->GetHref().ToStdWstring();
                // A link is extended only when nothing was added between the previous link and
                // this word. The joining blank breaks the link in two.
                const bool continues = !b.links.empty() && b.links.back().href == href && b.links.back().end == start;
                if (continues) b.links.back().end = int(b.text.size());
                else b.links.push_back({start, int(b.text.size()), href, link->GetTarget().ToStdWstring()});
            }
        }
    }

    void StartBlock() {
        PageBlock b;
        // The heading test uses the font current when the block starts; body_ is the first font
        // the walk met.
        if (font_.IsOk() && body_.IsOk() && font_.GetWeight() >= wxFONTWEIGHT_BOLD &&
            font_.GetFractionalPointSize() > body_.GetFractionalPointSize()) {
            b.kind = PageBlock::kHeading;
            // HTML's sizes 7, 6 and 5 (levels 1, 2 and 3) are drawn at about
            // 2, 1.73 and 1.44 times the size of the text (size 3).
            const double ratio = font_.GetFractionalPointSize() / body_.GetFractionalPointSize();
            const double sizes[] = {2.0, 1.73, 1.44, 1.2};
            b.level = 1;
            // Picks the nearest ratio. A ratio of 1.5 lies 0.5, 0.23, 0.06 and 0.3 from the four
            // sizes, so it gives level 3.
            for (int i = 0; i < 4; ++i)
                if (std::fabs(ratio - sizes[i]) < std::fabs(ratio - sizes[b.level - 1])) b.level = i + 1;
        }
        blocks_.push_back(std::move(b));
    }

    // font_ is the current font; parent_ and last_ are the container and box of the last word
    // added.
    std::vector<PageBlock> blocks_;
    wxFont font_, body_;
    const wxHtmlCell* parent_ = nullptr;
    Box last_;
};

// A blank or a punctuation mark ends a word.
bool WordChar(wchar_t c) { return !iswspace(c) && !iswpunct(c); }

}  // namespace

bool PageBlock::SaysTheSame(const PageBlock& o) const {
    // Runs and link targets are not compared.
    if (text != o.text || kind != o.kind || level != o.level || links.size() != o.links.size()) return false;
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i].start != o.links[i].start || links[i].end != o.links[i].end || links[i].href != o.links[i].href)
            return false;
    return true;
}

// A fresh reader each call, so no font or block carries over from another page.
std::vector<PageBlock> ReadPage(const wxHtmlContainerCell* root) { return PageReader().Read(root); }

bool OnOneLine(const Box& a, const Box& b) { return a.y < b.y + b.height && b.y < a.y + a.height; }

std::wstring Slice(const std::wstring& text, int start, int end) {
    const int n = int(text.size());
    if (end < 0 || end > n) end = n;
    start = std::clamp(start, 0, n);
    return start < end ? text.substr(size_t(start), size_t(end - start)) : std::wstring();
}

Span UnitAt(const std::wstring& text, const std::vector<Run>& runs, int offset, TextUnit unit) {
    const int n = int(text.size());
    offset = std::clamp(offset, 0, n);
    int start = offset, end = offset;
    switch (unit) {
    case TextUnit::kChar:
        // At the end of the text this gives the empty span {n, n}.
        end = std::min(offset + 1, n);
        break;
    // For "Hi, there" at offset 1 or 2, the span is 0 to 4: "Hi" plus ", ".
    case TextUnit::kWord:
        while (start > 0 && WordChar(text[size_t(start - 1)])) --start;
        while (end < n && WordChar(text[size_t(end)])) ++end;
        while (end < n && !WordChar(text[size_t(end)])) ++end;
        break;
    case TextUnit::kSentence: {
        auto ends = [&](int i) {
            // i is a sentence end when the character before it is '.', '!' or '?' and i is the end
            // of the text or a blank.
            return i > 0 && std::wcschr(L".!?", text[size_t(i - 1)]) && (i == n || iswspace(text[size_t(i)]));
        };
        while (start > 0 && !ends(start)) --start;
        while (start < n && iswspace(text[size_t(start)]) && start < offset) ++start;
        while (end < n && !ends(end)) ++end;
        while (end < n && iswspace(text[size_t(end)])) ++end;
        break;
    }
    case TextUnit::kLine: {
        // The words drawn on the line of the word at offset.
        const Run* at = nullptr;
        // The last run holding offset wins, and an empty run counts as one character wide.
        for (const Run& r : runs)
            if (r.start <= offset && offset < std::max(r.end, r.start + 1)) at = &r;
        // An offset past every run, such as n, takes the last run's line.
        if (!at && !runs.empty()) at = &runs.back();
        if (!at) return {0, n};
        // Starts from an inverted span, so the min and max over the runs on that line decide both
        // ends.
        start = n, end = 0;
        for (const Run& r : runs)
            if (OnOneLine(r.box, at->box)) start = std::min(start, r.start), end = std::max(end, r.end);
        // The blanks up to the next line belong to this one.
        while (end < n && iswspace(text[size_t(end)])) ++end;
        break;
    }
    case TextUnit::kBlock:
        return {0, n};
    }
    return {start, end};
}

bool CharBox(const std::vector<Run>& runs, int offset, Box& box) {
    for (const Run& r : runs) {
        if (offset < r.start || offset >= r.end) continue;
        const int count = r.end - r.start;
        // Integer shares tile the word's width: for width 30 and 3 characters, offset 1 spans 10
        // to 20.
        const int left = r.box.width * (offset - r.start) / count;
        const int right = r.box.width * (offset - r.start + 1) / count;
        box = {r.box.x + left, r.box.y, right - left, r.box.height};
        return true;
    }
    return false;
}

}  // namespace a11y
