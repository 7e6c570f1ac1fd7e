// A help page's text as a reader takes it, and the words the pages build
// their sentences from: shared by the tests that hold a page against what
// the program has or does.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace help_page {

inline std::string ReadPage(const std::string& page) {
    std::ifstream in(std::string(MC_SOURCE_DIR) + "/res/help/" + page, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whitespace runs become one space; &amp; &quot; &lt; &gt; their characters.
inline std::string PlainText(const std::string& html) {
    std::string out;
    for (size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
            continue;
        }
        bool entity = false;
        for (const auto& [name, ch] : {std::pair{"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}})
            if (html.compare(i, std::string(name).size(), name) == 0) {
                out += ch;
                i += std::string(name).size() - 1;
                entity = true;
                break;
            }
        if (!entity) out += c;
    }
    return out;
}

// A caption as the user reads it: "&&" is an ampersand, a single '&' marks the
// mnemonic, a tab starts the shortcut text.
inline std::string Caption(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// "A", "A and B", "A, B and C".
inline std::string Listed(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

inline std::string NumberWord(size_t n) {
    static const char* const kWords[] = {"no",    "one",  "two", "three",  "four",  "five",  "six",
                                         "seven", "eight", "nine", "ten", "eleven", "twelve"};
    return n < std::size(kWords) ? kWords[n] : std::to_string(n);
}

}  // namespace help_page
