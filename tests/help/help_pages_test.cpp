// The help pages name what the program has: the note keys as the keyboard map
// plays them, the check boxes and menu rows by their captions, the default
// song by its file name. Each fact is taken from the program's own tables and
// looked up in the page's text (tags kept, entities decoded, line breaks and
// runs of spaces read as one space).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/synth_doc.h"
#include "platform/resources.h"
#include "res/resource_ids.h"
#include "ui/piano_keys.h"

namespace {

std::string ReadPage(const std::string& page) {
    std::ifstream in(std::string(MC_SOURCE_DIR) + "/res/help/" + page, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whitespace runs become one space; &amp; &quot; &lt; &gt; their characters.
std::string PlainText(const std::string& html) {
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
std::string Caption(const std::string& text) {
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

// The key caps of a row of the English maps, space-separated; empty entries
// (no key) are skipped.
std::string KeyRow(int layout, int entries) {
    std::string out;
    for (int i = 0; i < entries; ++i) {
        const uint8_t vk = g_noteKeyLayouts[layout][i];
        if (vk == 0) continue;
        char cap = char(vk);
        switch (vk) {
        case VK_OEM_1: cap = ';'; break;
        case VK_OEM_7: cap = '\''; break;
        case VK_OEM_COMMA: cap = ','; break;
        case VK_OEM_PERIOD: cap = '.'; break;
        case VK_OEM_2: cap = '/'; break;
        case VK_OEM_4: cap = '['; break;
        case VK_OEM_6: cap = ']'; break;
        default: break;
        }
        if (!out.empty()) out += ' ';
        out += cap;
    }
    return out;
}

std::string ControlCaption(UINT dialog, int control) {
    const DialogResource* d = FindDialogResource(dialog);
    if (d)
        for (const ControlResource& c : d->controls)
            if (c.id == control) return Caption(c.text);
    ADD_FAILURE() << "dialog " << dialog << " has no control " << control;
    return "?";
}

std::string MenuCaption(UINT command) {
    for (const MenuPopupResource& popup : FindMenuResource(IDR_MAINFRAME)->popups)
        for (const MenuItemResource& item : popup.items)
            if (item.id == command) return Caption(item.text);
    ADD_FAILURE() << "no menu row for command " << command;
    return "?";
}

struct PageFact {
    const char* page;
    std::string words;
};

std::vector<PageFact> Facts() {
    std::vector<PageFact> facts = {
        {"first_run.htm", KeyRow(0, 18)},  // one-row map, English
        {"first_run.htm", KeyRow(3, 17)},  // tracker lower row, English
        {"first_run.htm", KeyRow(6, 20)},  // tracker upper row, English
        {"first_run.htm", ControlCaption(IDD_PREFERENCES, IDC_PREF_TRACKER_KEYS)},
        {"first_run.htm", kDefaultSongFile},
        {"midi_controllers.htm", MenuCaption(ID_OPTIONS_TRANSMIT_TWEAKS)},
        {"preferences.htm", MenuCaption(ID_OPTIONS_TRANSMIT_TWEAKS)},
        {"sample_organizer.htm", ControlCaption(IDD_SAMPLE_ORGANIZER, IDC_ORG_REPLACE)},
        {"sample_organizer.htm", ControlCaption(IDD_SAMPLE_ORGANIZER, IDC_ORG_REMOVE)},
    };
    // Every check box of the Preferences dialog, by its whole caption.
    for (const ControlResource& c : FindDialogResource(IDD_PREFERENCES)->controls)
        if (c.kind == ControlKind::CheckBox) facts.push_back({"preferences.htm", Caption(c.text)});
    return facts;
}

TEST(HelpPagesTest, PagesNameWhatTheProgramHas) {
    for (const PageFact& fact : Facts()) {
        const std::string text = PlainText(ReadPage(fact.page));
        ASSERT_FALSE(text.empty()) << fact.page << " is missing";
        EXPECT_NE(text.find(fact.words), std::string::npos) << fact.page << " does not say \"" << fact.words << '"';
    }
}

}  // namespace
