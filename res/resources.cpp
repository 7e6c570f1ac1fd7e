// The program's string table, menu, accelerators and dialog templates.
#include <map>

#include "platform/window/resources.h"
#include "res/resource_ids.h"
#include "res/skin_files.h"
#include "res/templates.h"

// Looks up a string id in a table that is built once, on the first call, and then kept for the
// life of the program. An id that is not in the table returns an empty string, not an error.
// Callers therefore cannot tell a missing id from a string that is really empty.
std::string LoadResString(UINT id) {
    // Each key appears once. The IDR_MAINFRAME entry is not one line of text: it packs several
    // fields into one string, split by '\n', and its second field is left empty. Changing that
    // entry means keeping the field count and order, because it is parsed by position, not read as
    // display text.
    static const std::map<UINT, std::string> table = {
        {AFX_IDS_APP_TITLE, "MorvelCanopy I"},
        {AFX_IDS_UNTITLED, "Untitled"},
        {IDR_MAINFRAME,
         "MorvelCanopy I\n\nMorvelCanopy I\nMorvelCanopy I Songs (*.mcs)\n.mcs\nMorvelCanopy I Song\nMorvelCanopy I Song"},
        {IDS_SECTION_AUDIO, "Audio playback and MIDI settings"},
        {IDS_SECTION_SEQUENCER, "Internal sequencer"},
        {IDS_SECTION_MISC, "Miscellaneous"},
        {IDS_RESTART_NEEDED, "This change requires Morvel Canopy to be restarted!"},
        {IDS_SECTION_WINDOWS, "Windows"},
        {IDS_SECTION_DIRS, "Directory info"},
        {IDS_TOO_MANY_VOICES,
         "WARNING!!!\n\nThis song uses more voices than it is currently enabled for output.\nSome parts of the music "
         "will be uneditable and unhearable!\nProbably it was made on a more powerful machine."},
        {IDS_NO_INSTRUMENT_FILES,
         "You cannot load instrument files directly into Morvel Canopy!\nUse the 'load' option in the Sounds menu "
         "after creating a new song!"},
        {IDS_SECTION_CONTROLLERS, "MIDI Controllers"},
        {IDS_CAPTURE_DELETED, "Capture disabled, empty output file has been deleted."},
    };
    // find is used because the table is const; operator[] would try to insert a missing key, and
    // that cannot compile on a const map.
    auto it = table.find(id);
    return it == table.end() ? std::string() : it->second;
}

// Returns the menu for an id, or nullptr. Only IDR_MAINFRAME has a menu. The menu object is a
// function-local static, so the pointer stays valid for the whole run and callers may keep it.
// Rows with command 0 and empty text mark the breaks between groups. '&' marks the mnemonic
// letter. Text after '\t' is only the shortcut label: the real key binding lives in
// FindAccelResource. If a binding changes there, this label must be changed by hand to match.
const MenuResource* FindMenuResource(UINT id) {
    // The five menus of the main window. A row whose command has no handler
    // yet shows greyed.
    static const MenuResource main{IDR_MAINFRAME,
                                   {{"&File",
                                     {{ID_FILE_NEW, "&New\tCtrl+N"},
                                      {ID_FILE_OPEN, "&Open...\tCtrl+O"},
                                      {ID_FILE_SAVE, "&Save\tCtrl+S"},
                                      {ID_FILE_SAVE_AS, "Save &As..."},
                                      {ID_FILE_PLAY_STOP, "Play / Stop"},
                                      {0, ""},
                                      {ID_FILE_SONG_INFO, "Song &information...\tCtrl+I"},
                                      {0, ""},
                                      {ID_FILE_EXPORT_WAVE, "&Export song as wave file..."},
                                      {ID_FILE_CAPTURE_OUTPUT, "&Capture output to wave file..."},
                                      {ID_FILE_START_CAPTURE, "S&tart capture\tF3"},
                                      {ID_FILE_STOP_CAPTURE, "Stop and sa&ve capture\tF4"},
                                      {0, ""},
                                      {ID_FILE_MRU_FILE1, "Recent File"},
                                      {0, ""},
                                      {ID_APP_EXIT, "E&xit\tCtrl+Q"}}},
                                    {"&Edit",
                                     {{ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
                                      {0, ""},
                                      {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
                                      {ID_EDIT_COPY, "&Copy\tCtrl+C"},
                                      {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
                                      {ID_EDIT_DUPLICATE, "&Duplicate\tCtrl+D"},
                                      {0, ""},
                                      {ID_EDIT_SELECT_ALL_PARTS, "Select &All\tCtrl+A"},
                                      {ID_EDIT_SELECT_TRACK, "Select T&rack\tCtrl+T"},
                                      {0, ""},
                                      {ID_EDIT_COPY_TWEAKING, "C&opy tweaking\tCtrl+1"},
                                      {ID_EDIT_PASTE_TWEAKING, "Past&e tweaking\tCtrl+2"},
                                      {0, ""},
                                      {ID_EDIT_FORMAT_PATTERNS, "&Format patterns..."},
                                      {ID_EDIT_STEPS_PER_BEAT, "&Set steps per beat..."}}},
                                    {"&Sounds",
                                     {{ID_SOUNDS_COPY, "&Copy sound"},
                                      {ID_SOUNDS_PASTE, "&Paste sound"},
                                      {ID_SOUNDS_UNDO, "&Undo changes"},
                                      {0, ""},
                                      {ID_SOUNDS_LOAD, "L&oad sound..."},
                                      {ID_SOUNDS_SAVE, "Sa&ve sound..."},
                                      {ID_SOUNDS_RESET, "&Reset knobs (clear)"},
                                      {ID_SOUNDS_RANDOMIZE, "R&andomize sound"},
                                      {0, ""},
                                      {ID_SOUNDS_SAMPLES, "&Samples...\tAlt+S"},
                                      {ID_SOUNDS_SAMPLE_SPLITS, "Sample sp&lits...\tAlt+L"},
                                      {ID_SOUNDS_EFFECTS, "&Effects...\tAlt+E"}}},
                                    {"&Options",
                                     {{ID_OPTIONS_PREFERENCES, "&Preferences...\tAlt+P"},
                                      {ID_OPTIONS_MIDI_MAPPER, "&MIDI mapper...\tAlt+M"},
                                      {0, ""},
                                      {ID_OPTIONS_MIDI_SYNC, "&Sync to external MIDI clock"},
                                      {0, ""},
                                      {ID_OPTIONS_ON_TOP, "&Keep Morvel Canopy on top"},
                                      {ID_OPTIONS_MIDI_RECORD, "M&IDI writes into sequencer"},
                                      {ID_OPTIONS_TRANSMIT_TWEAKS, "&Transmit knob tweakings"},
                                      {ID_OPTIONS_FOLLOW_SONG, "&Follow song position"},
                                      {ID_OPTIONS_AUTOMATION, "&Automation"},
                                      {ID_OPTIONS_OSCILLOSCOPE, "&Oscilloscope"}}},
                                    {"&Help",
                                     {{ID_HELP_CONTENTS, "&Help Contents"},
                                      {0, ""},
                                      {ID_HELP_VISIT_WEB, "Visit &www.tarrowbykinetic.example"},
                                      {0, ""},
                                      {ID_APP_ABOUT, "&About Morvel Canopy..."}}}}};
    // The static menu is built on the first call whatever id is passed. Later calls only compare
    // the id and return the same address.
    return id == IDR_MAINFRAME ? &main : nullptr;
}

// Returns the keyboard accelerator table for an id, or nullptr. As with the menu, only
// IDR_MAINFRAME has one, and it is a static that lives for the whole run. Each row gives modifier
// flags, a key and the command it sends. A command may have more than one key.
const AccelTableResource* FindAccelResource(UINT id) {
    // FVIRTKEY makes the key field a virtual-key code, not a character. So letters must be written
    // uppercase ('A', not 'a'), and digits are the top-row number keys. C adds Ctrl to that base.
    constexpr unsigned C = FVIRTKEY | FNOINVERT | FCONTROL;
    // A is the same base as C, but with Alt as the modifier instead of Ctrl.
    constexpr unsigned A = FVIRTKEY | FNOINVERT | FALT;
    // K is the base with no modifier, for keys pressed alone, such as the function keys.
    constexpr unsigned K = FVIRTKEY | FNOINVERT;
    // Rows are told apart by modifier plus key, so Ctrl+S (save) and Alt+S can both exist. Undo
    // has two bindings, Ctrl+Z and Alt+Backspace. VK_F1 + 2 and VK_F1 + 3 rely on the function-key
    // codes being consecutive. Traced: F1 + 2 is F3 and F1 + 3 is F4, which match the "F3" and
    // "F4" labels in the File menu. Some rows give their command as a bare number rather than a
    // named id; those numbers must stay equal to the ids the handlers expect.
    static const AccelTableResource main{IDR_MAINFRAME,
                                         {{C, '1', ID_EDIT_COPY_TWEAKING},
                                          {C, '2', ID_EDIT_PASTE_TWEAKING},
                                          {C, 'A', ID_EDIT_SELECT_ALL_PARTS},
                                          {C, 'C', ID_EDIT_COPY},
                                          {C, 'D', ID_EDIT_DUPLICATE},
                                          {A, 'E', 32794},
                                          {C, 'I', 32771},
                                          {A, 'L', 32795},
                                          {A, 'M', 32793},
                                          {C, 'N', ID_FILE_NEW},
                                          {C, 'O', ID_FILE_OPEN},
                                          {A, 'P', 32773},
                                          {C, 'Q', ID_APP_EXIT},
                                          {C, 'S', ID_FILE_SAVE},
                                          {A, 'S', 32791},
                                          {C, 'T', ID_EDIT_SELECT_TRACK},
                                          {C, 'V', ID_EDIT_PASTE},
                                          {A, VK_BACK, ID_EDIT_UNDO},
                                          {K, VK_F1 + 2, ID_FILE_START_CAPTURE},
                                          {K, VK_F1 + 3, ID_FILE_STOP_CAPTURE},
                                          {C, 'X', ID_EDIT_CUT},
                                          {C, 'Z', ID_EDIT_UNDO}}};
    // Any other id gets nullptr. The caller must check for that before reading the table.
    return id == IDR_MAINFRAME ? &main : nullptr;
}

namespace {

// The MIDI mapper: channels 1 to 8 in the left column, 9 to 16 in the right.
DialogResource MidiMapperTemplate() {
    using K = ControlKind;
    // The fields are id, caption, x, y, width, height, style and a control list, which starts
    // empty and is filled below. Sizes are in dialog units, not pixels. Position 0,0 leaves where
    // the dialog appears to whatever opens it.
    DialogResource d{IDD_MIDI_MAPPER, "MorvelCanopy I MIDI mapper", 0, 0, 330, 210,
                     DS_CAPTION | DS_SYSMENU | DS_MODALFRAME, {}};
    // The frame spans x 7 to 323 and y 7 to 167. That leaves a 7-unit margin inside the 330-wide
    // dialog and room for the status rows that start at y 172.
    d.controls.push_back({K::GroupBox, IDC_STATIC, "MIDI map", 7, 7, 316, 160});
    // Column 0 holds channels 1 to 8 and column 1 holds channels 9 to 16. The channel number comes
    // from the column and row, not from a separate counter.
    for (int col = 0; col < 2; ++col) {
        // Column 0 starts at x 14 and column 1 at x 170. A column's controls reach x + 156 (spin
        // at x + 146, width 10). So column 0 ends exactly where column 1 begins.
        const int x = 14 + col * 156;
        // Header over the combo boxes, which sit at x + 30. It is placed at y 18, above the first
        // row at y 30.
        d.controls.push_back({K::Static, IDC_STATIC, "Instrument", x + 30, 18, 60, 8});
        // Header over the voice-count edits, which sit at x + 112.
        d.controls.push_back({K::Static, IDC_STATIC, "Poly", x + 112, 18, 30, 8});
        // Rows are 17 units apart, so row 7 is at y 149. Its 14-high controls end at 163, inside
        // the group box bottom at 167.
        for (int row = 0; row < 8; ++row) {
            // n runs 0 to 15. It is used both for the label and as an offset from each *_1 id. So
            // IDC_MAPPER_SOUND_1, IDC_MAPPER_VOICES_1 and IDC_MAPPER_SPIN_1 must each start a run
            // of 16 consecutive ids that do not overlap each other. Traced: column 1, row 2 gives
            // n = 10, label "Chn 11" and id IDC_MAPPER_SOUND_1 + 10.
            const int n = col * 8 + row;
            // Row 0 is at y 30, twelve units below the headers. That gap keeps the header text
            // clear of the first combo box.
            const int y = 30 + row * 17;
            // The 8-high label is moved down 3 units so it lines up with the middle of the 14-high
            // combo and edit on the same row.
            d.controls.push_back({K::Static, IDC_STATIC, "Chn " + std::to_string(n + 1), x, y + 3, 28, 8});
            // The height of 100 is the size of the dropped-down list, not of the closed box on
            // screen. That is why it can be far taller than the 17-unit row spacing without
            // overlapping.
            d.controls.push_back({K::ComboBox, IDC_MAPPER_SOUND_1 + n, "", x + 30, y, 78, 100});
            // CS_NUMBER limits the edit to digits. The spin control pushed next sits directly
            // against it: 112 + 34 = 146.
            d.controls.push_back({K::Edit, IDC_MAPPER_VOICES_1 + n, "", x + 112, y, 34, 14, CS_NUMBER});
            // The spin is pushed right after its edit, so the edit is the control just before it.
            // Under the usual up-down rule, CS_AUTOBUDDY pairs with that preceding control, and
            // CS_SETBUDDYINT writes the value into it. Pushing anything between the two would pair
            // the spin with the wrong control.
            d.controls.push_back({K::Spin, IDC_MAPPER_SPIN_1 + n, "", x + 146, y, 10, 14,
                                  CS_AUTOBUDDY | CS_ALIGNRIGHT | CS_ARROWKEYS | CS_SETBUDDYINT | CS_NOTHOUSANDS});
        }
    }
    // Caption for the total shown next to it. It sits at y 172, just below the group box that ends
    // at 167.
    d.controls.push_back({K::Static, IDC_STATIC, "Voices mapped:", 14, 172, 60, 8});
    // Empty at creation; the dialog must fill in the mapped voice total itself.
    d.controls.push_back({K::Static, IDC_MAPPER_TOTAL, "", 76, 172, 40, 8});
    // Placeholder warning line, 200 units wide, that starts as a single space. Any warning text
    // has to be set while the dialog is running.
    d.controls.push_back({K::Static, IDC_MAPPER_WARNING, " ", 14, 184, 200, 8});
    // IDOK with the default-button kind makes Enter close the dialog. The button is labelled
    // "Close", not "OK".
    d.controls.push_back({K::DefPushButton, IDOK, "Close", 273, 172, 50, 14});
    // Sits to the left of Help on the same row (y 189). The 4-unit gap comes from 219 + 50 = 269
    // against 273.
    d.controls.push_back({K::PushButton, IDC_MAPPER_CONTROLLERS, "Controllers", 219, 189, 50, 14});
    // Lined up under Close at x 273, so both buttons end at the dialog's 7-unit right margin: 273
    // + 50 = 323.
    d.controls.push_back({K::PushButton, IDC_MAPPER_HELP, "Help", 273, 189, 50, 14});
    return d;
}

// The effects selector: three units' type lists, sliders and captions, and the
// connection of units 1 and 2.
DialogResource EffectsTemplate() {
    using K = ControlKind;
    // Every effect unit's list begins with these same five delay types, so combo indices 0 to 4
    // mean the same thing in all three units. Types special to one unit start at index 5. Traced:
    // index 5 is "Phaser, mono" for unit 1 but "Reverb, room" for unit 3. So an index only has
    // meaning together with its unit.
    const std::vector<std::string> delays = {"Off", "Delay, digital", "Delay, stereo", "Delay, spatial",
                                             "Delay, spatial ping-pong"};
    // Builds one unit's combo items. The shared delay types come first, then the types passed in.
    // delays is captured by reference and is only read, never changed.
    auto list = [&](std::initializer_list<const char*> more) {
        // Copies the shared list so that appending for one unit cannot add entries to another
        // unit's list.
        std::vector<std::string> items = delays;
        // Appends the unit's own types after the shared five, keeping the order given in the call.
        items.insert(items.end(), more.begin(), more.end());
        return items;
    };
    return {IDD_EFFECTS,
            "MorvelCanopy I effects selector",
            0,
            0,
            286,
            121,
            DS_CAPTION | DS_SYSMENU | DS_MODALFRAME,
            {
                {K::GroupBox, IDC_STATIC, "Fx 1", 5, 0, 275, 35},
                {K::Static, IDC_STATIC, "Type", 10, 8, 20, 8},
                {K::ComboBox, IDC_FX1_TYPE, "", 10, 17, 100, 125, 0,
                 list({"Phaser, mono", "Phaser, spatial", "Flanger, mono", "Flanger, stereo", "Chorus, mono",
                       "Chorus, stereo", "Chorus, dual-voice stereo"})},
                {K::Static, IDC_FX1_CAPTION1, "<parameter>", 114, 8, 51, 8, CS_CENTER},
                {K::Slider, IDC_FX1_PARAM1, "", 111, 16, 56, 15},
                {K::Static, IDC_FX1_CAPTION2, "<parameter>", 169, 8, 51, 8, CS_CENTER},
                {K::Slider, IDC_FX1_PARAM2, "", 167, 16, 56, 15},
                {K::Static, IDC_FX1_CAPTION3, "<parameter>", 226, 8, 51, 8, CS_CENTER},
                {K::Slider, IDC_FX1_PARAM3, "", 223, 16, 56, 15},
                {K::Static, IDC_STATIC, "Type", 10, 43, 20, 8},
                {K::ComboBox, IDC_FX2_TYPE, "", 10, 52, 100, 113, 0,
                 list({"Phaser, spatial", "Flanger, stereo", "Chorus, stereo"})},
                {K::Static, IDC_FX2_CAPTION1, "<parameter>", 114, 43, 54, 8, CS_CENTER},
                {K::Slider, IDC_FX2_PARAM1, "", 111, 51, 56, 15},
                {K::Static, IDC_FX2_CAPTION2, "<parameter>", 169, 43, 53, 8, CS_CENTER},
                {K::Slider, IDC_FX2_PARAM2, "", 167, 51, 56, 15},
                {K::Static, IDC_FX2_CAPTION3, "<parameter>", 225, 43, 53, 8, CS_CENTER},
                {K::Slider, IDC_FX2_PARAM3, "", 223, 51, 56, 15},
                {K::Static, IDC_STATIC, "Type", 10, 67, 20, 8},
                {K::ComboBox, IDC_FX3_TYPE, "", 10, 76, 100, 113, 0,
                 list({"Reverb, room", "Reverb, hall", "Reverb, plate"})},
                {K::Static, IDC_FX3_CAPTION1, "<parameter>", 114, 67, 54, 8, CS_CENTER},
                {K::Slider, IDC_FX3_PARAM1, "", 111, 75, 56, 15},
                {K::Static, IDC_FX3_CAPTION2, "<parameter>", 169, 67, 53, 8, CS_CENTER},
                {K::Slider, IDC_FX3_PARAM2, "", 167, 75, 56, 15},
                {K::Static, IDC_FX3_CAPTION3, "<parameter>", 225, 67, 53, 8, CS_CENTER},
                {K::Slider, IDC_FX3_PARAM3, "", 223, 75, 56, 15},
                {K::GroupBox, IDC_STATIC, "Fx 2", 5, 35, 275, 59},
                {K::GroupBox, IDC_STATIC, "Fx 1&&2 Connection", 5, 95, 159, 23},
                // Plain radio buttons, each checked and unchecked by the dialog;
                // here one group, which shows the same (one of them checked).
                {K::Radio, IDC_FX_PARALLEL, "&Paralell", 10, 104, 35, 10, CS_GROUP},
                {K::Radio, IDC_FX_SERIAL, "&Serial", 53, 104, 35, 10},
                {K::Static, IDC_FX_AMOUNT_CAPTION, "Amount:", 92, 104, 28, 10, CS_DISABLED},
                {K::Slider, IDC_FX_AMOUNT, "", 119, 103, 42, 12, CS_DISABLED},
                {K::DefPushButton, IDOK, "Close", 172, 101, 50, 14},
                {K::PushButton, ID_HELP, "Help", 229, 101, 50, 14},
            }};
}

}  // namespace

// Returns the dialog template for an id, or nullptr if there is none. The whole table is built on
// the first call, and that is the only time MidiMapperTemplate, EffectsTemplate,
// MidiControllersTemplate and PreferencesTemplate run. After that, each lookup returns the address
// of a value that stays in the static, unchanging map, so the pointer stays valid for the rest of
// the run.
const DialogResource* FindDialogResource(UINT id) {
    using K = ControlKind;
    // Each key is repeated as the first field of its value; keep the two equal when adding an
    // entry. Entries with an empty control list, such as the about box, the splash and the two
    // tool windows, are whole windows that must draw their own contents. In radio groups, CS_GROUP
    // on the first button starts the group. CS_GROUP on the following OK button ends it.
    static const std::map<UINT, DialogResource> table = {
        {IDD_ABOUTBOX, {IDD_ABOUTBOX, "", 0, 0, 199, 185, DS_MODALFRAME, {}}},
        {IDD_SPLASH, {IDD_SPLASH, "", 0, 0, 266, 156, DS_VISIBLE | DS_MODALFRAME | DS_TOOLWINDOW, {}}},
        {IDD_NEW_SONG,
         {IDD_NEW_SONG,
          "MorvelCanopy I - New song",
          0,
          0,
          186,
          148,
          DS_CAPTION | DS_SYSMENU | DS_MODALFRAME,
          {
              {K::GroupBox, IDC_STATIC, "Tempo", 7, 7, 172, 38},
              {K::Static, IDC_STATIC, "Initial sequencer tempo", 14, 22, 80, 8},
              {K::Edit, IDC_NEW_TEMPO, "", 98, 19, 44, 14, CS_NUMBER},
              {K::Spin, IDC_NEW_TEMPO_SPIN, "", 142, 19, 10, 14,
               CS_AUTOBUDDY | CS_ALIGNRIGHT | CS_ARROWKEYS | CS_SETBUDDYINT | CS_NOTHOUSANDS},
              {K::Static, IDC_STATIC, "BPM", 148, 22, 24, 8},
              {K::GroupBox, IDC_STATIC, "Pattern", 7, 50, 172, 72},
              {K::Static, IDC_STATIC, "Length of patterns:", 14, 62, 80, 8},
              {K::Radio, IDC_NEW_LENGTH_16, "16 steps", 14, 74, 60, 10, CS_GROUP},
              {K::Radio, IDC_NEW_LENGTH_32, "32 steps", 14, 86, 60, 10},
              {K::Radio, IDC_NEW_LENGTH_64, "64 steps", 14, 98, 60, 10},
              {K::Radio, IDC_NEW_LENGTH_128, "128 steps", 14, 110, 60, 10},
              {K::Radio, IDC_NEW_LENGTH_24, "24 steps", 96, 74, 60, 10},
              {K::Radio, IDC_NEW_LENGTH_48, "48 steps", 96, 86, 60, 10},
              {K::Radio, IDC_NEW_LENGTH_96, "96 steps", 96, 98, 60, 10},
              {K::DefPushButton, IDOK, "OK", 68, 128, 50, 14, CS_GROUP},
          }}},
        {IDD_EXPORT_WAVE,
         {IDD_EXPORT_WAVE,
          "MorvelCanopy I is busy, do not disturb!",
          0,
          0,
          200,
          70,
          DS_CAPTION | DS_MODALFRAME,
          {
              {K::Static, IDC_EXPORT_STATUS, "Initializing synthesizer engine...", 7, 7, 186, 8, CS_CENTER},
              {K::Progress, IDC_EXPORT_PROGRESS, "", 7, 20, 186, 12},
              {K::Static, IDC_EXPORT_DURATION, "", 7, 38, 186, 8, CS_CENTER},
              {K::Static, IDC_EXPORT_LENGTH, "", 7, 52, 186, 8, CS_CENTER},
          }}},
        {IDD_SELECT_COMMAND,
         {IDD_SELECT_COMMAND,
          "Select command",
          0,
          0,
          186,
          93,
          DS_CAPTION | DS_SYSMENU | DS_MODALFRAME | DS_OWNERORIGIN,
          {
              {K::ListBox, IDC_COMMAND_LIST, "", 5, 10, 175, 78, CS_NOTIFY | CS_TABSTOPS | CS_VSCROLL},
              {K::Static, IDC_STATIC, "Available commands", 7, 2, 80, 8},
          }}},
        {IDD_STEPS_PER_BEAT,
         {IDD_STEPS_PER_BEAT,
          "MorvelCanopy I",
          0,
          0,
          112,
          76,
          DS_CAPTION | DS_SYSMENU | DS_MODALFRAME,
          {
              {K::GroupBox, IDC_STATIC, "Steps per beat", 7, 7, 98, 42},
              {K::Radio, IDC_STEPS_4_6, "4/6 steps", 16, 19, 80, 10, CS_GROUP},
              {K::Radio, IDC_STEPS_8_12, "8/12 steps", 16, 33, 80, 10},
              {K::DefPushButton, IDOK, "OK", 31, 55, 50, 14, CS_GROUP},
          }}},
        {IDD_PATTERNS_FORMATTER,
         {IDD_PATTERNS_FORMATTER,
          "MorvelCanopy I patterns formatter",
          0,
          0,
          177,
          60,
          DS_CAPTION | DS_SYSMENU | DS_MODALFRAME,
          {
              {K::GroupBox, IDC_STATIC, "New length of the patterns", 6, 1, 110, 55},
              {K::Radio, IDC_FORMAT_16, "16 steps", 13, 12, 41, 10, CS_GROUP},
              {K::Radio, IDC_FORMAT_32, "32 steps", 13, 22, 41, 10},
              {K::Radio, IDC_FORMAT_64, "64 steps", 13, 32, 41, 10},
              {K::Radio, IDC_FORMAT_128, "128 steps", 13, 42, 44, 10},
              {K::Radio, IDC_FORMAT_24, "24 steps", 67, 12, 42, 10},
              {K::Radio, IDC_FORMAT_48, "48 steps", 67, 22, 41, 10},
              {K::Radio, IDC_FORMAT_96, "96 steps", 67, 32, 42, 10},
              {K::DefPushButton, IDOK, "OK", 122, 5, 50, 14, CS_GROUP},
              {K::PushButton, IDCANCEL, "Cancel", 122, 22, 50, 14},
          }}},
        {IDD_SONG_INFO,
         {IDD_SONG_INFO,
          "MorvelCanopy I",
          0,
          0,
          260,
          214,
          DS_CAPTION | DS_SYSMENU | DS_MODALFRAME,
          {
              {K::GroupBox, IDC_STATIC, "Song info", 7, 7, 246, 180},
              {K::Static, IDC_STATIC, "Title", 14, 20, 100, 8},
              {K::Edit, IDC_SONG_TITLE, "", 14, 30, 232, 14},
              {K::Static, IDC_STATIC, "Composed/arranged by", 14, 50, 100, 8},
              {K::Edit, IDC_SONG_AUTHOR, "", 14, 60, 232, 14},
              {K::Static, IDC_STATIC, "Comments, copyright/legal notes", 14, 80, 140, 8},
              {K::Edit, IDC_SONG_COMMENT, "", 14, 90, 232, 74, CS_MULTILINE},
              {K::PushButton, IDC_VISIT_PAGE, "Visit page", 14, 168, 60, 14},
              {K::CheckBox, IDC_SHOW_ON_OPEN, "Show this screen on song open", 7, 194, 140, 10},
              {K::DefPushButton, IDC_SONG_INFO_CLOSE, "Close", 203, 192, 50, 14},
          }}},
        {IDD_SAMPLE_ORGANIZER,
         {IDD_SAMPLE_ORGANIZER,
          "MorvelCanopy I sample organizer",
          0,
          0,
          300,
          200,
          DS_CAPTION | DS_SYSMENU | DS_MODALFRAME,
          {
              {K::DefPushButton, IDC_ORG_ADD, "<< Add", 225, 7, 68, 14},
              {K::PushButton, IDC_ORG_REPLACE, "Replace", 225, 25, 68, 14, CS_DISABLED},
              {K::PushButton, IDC_ORG_REMOVE, "Remove", 225, 43, 68, 14, CS_DISABLED},
              {K::PushButton, IDC_ORG_EXPORT, "Export", 225, 61, 68, 14, CS_DISABLED},
              {K::PushButton, IDC_ORG_COPY, "Copy", 225, 79, 68, 14, CS_DISABLED},
              {K::PushButton, IDC_ORG_PASTE, "Paste", 225, 97, 68, 14, CS_DISABLED},
              {K::PushButton, ID_DEFAULT_HELP, "Help", 225, 115, 68, 14},
              {K::PushButton, IDOK, "Close", 225, 133, 68, 14},
              {K::GroupBox, IDC_STATIC, "Samples stored in memory", 7, 7, 210, 150},
              {K::ListView, IDC_ORG_LIST, "", 14, 18, 196, 132, CS_SINGLESEL},
              {K::GroupBox, IDC_ORG_LOOP_GROUP, "Loopback point", 7, 160, 210, 34, CS_DISABLED},
              {K::Slider, IDC_ORG_LOOP_SLIDER, "", 14, 169, 196, 12, CS_DISABLED},
              {K::Static, IDC_ORG_LOOP_START, "Start of sample", 14, 183, 60, 8, CS_DISABLED},
              {K::Static, IDC_ORG_LOOP_END, "End of sample", 160, 183, 50, 8, CS_DISABLED},
              {K::Static, IDC_STATIC, "Total:", 225, 160, 24, 8},
              {K::Static, IDC_ORG_TOTAL, "", 250, 160, 43, 8},
              {K::Static, IDC_ORG_STATUS, "", 225, 174, 68, 8},
          }}},
        {IDD_SAMPLE_NAME,
         {IDD_SAMPLE_NAME,
          "MorvelCanopy I",
          0,
          0,
          184,
          41,
          DS_CAPTION | DS_SYSMENU | DS_MODALFRAME,
          {
              {K::Static, IDC_STATIC, "Associate a name with the newly imported sample", 7, 7, 170, 8},
              {K::Edit, IDC_SAMPLE_NAME, "", 7, 20, 170, 14},
          }}},
        {IDD_SELECT_SAMPLE,
         {IDD_SELECT_SAMPLE,
          "Select sample",
          0,
          0,
          123,
          108,
          DS_CAPTION | DS_SYSMENU | DS_MODALFRAME,
          {
              {K::GroupBox, IDC_SEL_SINGLE_GROUP, "Use single sample", 4, 2, 115, 60, CS_DISABLED},
              {K::ListBox, IDC_SEL_LIST, "", 8, 12, 107, 46, CS_NOTIFY | CS_VSCROLL},
              {K::GroupBox, IDC_SEL_SPLIT_GROUP, "Use sample split", 4, 64, 115, 24, CS_DISABLED},
              {K::Static, IDC_SEL_SPLIT_LABEL, "Split number", 8, 75, 48, 8, CS_DISABLED},
              {K::Edit, IDC_SEL_SPLIT, "", 60, 72, 50, 13},
              {K::Spin, IDC_SEL_SPLIT_SPIN, "", 100, 72, 10, 13,
               CS_AUTOBUDDY | CS_ALIGNRIGHT | CS_ARROWKEYS | CS_SETBUDDYINT},
              {K::PushButton, IDC_SEL_LOAD_WAV, "Load wav", 4, 92, 55, 14},
              {K::DefPushButton, IDOK, "Close", 64, 92, 55, 14},
          }}},
        {IDD_SPLIT_EDITOR,
         {IDD_SPLIT_EDITOR,
          "Sample split editor",
          0,
          0,
          394,
          212,
          DS_CAPTION | DS_SYSMENU | DS_MODALFRAME,
          {
              {K::Static, IDC_SPLIT_LABEL, "Split #", 7, 9, 50, 8},
              {K::Spin, IDC_SPLIT_SPIN, "", 58, 5, 10, 14, CS_ARROWKEYS},
              {K::PushButton, IDC_SPLIT_ORGANIZER, "Sample organizer", 80, 5, 70, 14},
              {K::GroupBox, IDC_STATIC, "Keyboard layout", 7, 24, 140, 182},
              {K::ListView, IDC_SPLIT_KEYS, "", 14, 34, 126, 166},
              {K::PushButton, IDC_SPLIT_ADD, "<< Add", 152, 60, 44, 14},
              {K::PushButton, IDC_SPLIT_REMOVE, "Remove", 152, 78, 44, 14},
              {K::GroupBox, IDC_STATIC, "Samples stored in memory", 201, 24, 120, 182},
              {K::ListView, IDC_SPLIT_SAMPLES, "", 208, 34, 106, 166, CS_SINGLESEL},
              {K::GroupBox, IDC_STATIC, "Transpose", 327, 24, 60, 130},
              {K::Slider, IDC_SPLIT_SLIDER, "", 333, 36, 20, 92, CS_VERTICAL | CS_AUTOTICKS},
              {K::Static, IDC_SPLIT_PLUS36, "+36", 358, 38, 20, 8},
              {K::Static, IDC_SPLIT_ZERO, "0", 358, 78, 20, 8},
              {K::Static, IDC_SPLIT_MINUS36, "-36", 358, 118, 20, 8},
              {K::Static, IDC_SPLIT_VALUE_LABEL, "Value:", 333, 136, 24, 8},
              {K::Static, IDC_SPLIT_VALUE, "0", 360, 136, 22, 8},
              {K::CheckBox, IDC_SPLIT_AUTO, "&Auto", 333, 160, 50, 10},
              {K::DefPushButton, IDOK, "Close", 327, 174, 60, 14},
              {K::PushButton, ID_DEFAULT_HELP, "Help", 327, 192, 60, 14},
          }}},
        {IDD_MIDI_MAPPER, MidiMapperTemplate()},
        // The floating tool windows: no controls, painted by their windows.
        {IDD_AUTOMATION,
         {IDD_AUTOMATION, "MorvelCanopy I", 0, 0, 177, 88, DS_VISIBLE | DS_CAPTION | DS_MODALFRAME | DS_TOOLWINDOW, {}}},
        {IDD_OSCILLOSCOPE,
         {IDD_OSCILLOSCOPE, "MorvelCanopy I", 0, 0, 186, 73, DS_VISIBLE | DS_CAPTION | DS_MODALFRAME | DS_TOOLWINDOW, {}}},
        {IDD_KNOB_TARGET,
         {IDD_KNOB_TARGET,
          "MorvelCanopy I",
          0,
          0,
          243,
          55,
          DS_CAPTION | DS_SYSMENU | DS_MODALFRAME,
          {
              {K::DefPushButton, IDOK, "OK", 188, 4, 50, 14},
              {K::PushButton, IDCANCEL, "Cancel", 188, 24, 50, 14},
              {K::GroupBox, IDC_STATIC, "Set this knob to modulate", 5, 0, 177, 50},
              {K::ComboBox, IDC_TARGET_SOUND, "", 35, 11, 141, 137},
              {K::Static, IDC_STATIC, "Sound", 11, 14, 23, 8},
              {K::ComboBox, IDC_TARGET_KNOB, "", 35, 30, 141, 132},
              {K::Static, IDC_STATIC, "Knob", 12, 33, 20, 8},
          }}},
        {IDD_SOUND_NAME,
         {IDD_SOUND_NAME,
          "Enter name",
          0,
          0,
          139,
          22,
          DS_CAPTION | DS_SYSMENU | DS_MODALFRAME | DS_OWNERORIGIN,
          {{K::Edit, IDC_SOUND_NAME, "", 5, 5, 130, 12, CS_UPPERCASE}}}},
        {IDD_EFFECTS, EffectsTemplate()},
        {IDD_VALUE_TIP,
         {IDD_VALUE_TIP,
          "",
          0,
          0,
          24,
          9,
          DS_BORDER | DS_TOOLWINDOW,
          {{K::Static, IDC_VALUE_TIP_TEXT, "Static", 0, 0, 20, 8, CS_CENTER}}}},
        {IDD_MIDI_CONTROLLERS, MidiControllersTemplate()},
        {IDD_PREFERENCES, PreferencesTemplate()},
    };
    // find is used because the map is const. A missing id gives nullptr, not an empty template.
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

// Returns raw resource bytes for an id and writes their length to *size. size must point at valid
// storage, because it is written on every call, including 0 when nothing is found.
const uint8_t* FindRawResource(UINT id, size_t* size) {
    // The lookup is handed to the skin data, with the id converted to int. No other raw-resource
    // source is checked.
    std::span<const std::uint8_t> data = FindSkinRawData(int(id));
    *size = data.size();
    // An empty span becomes nullptr. So a resource that exists but has no bytes looks the same to
    // callers as one that does not exist.
    return data.empty() ? nullptr : data.data();
}
