/*
 * Handles the pattern grid's navigation keys through shared globals. The cursor is g_editStep (the
 * step) plus g_cursorColumn counted from g_firstTrack, with seven columns per shown track and the
 * note at sub-column 6. Each cursor key first moves the cursor and then calls SelectAfterMove.
 * That call starts or extends a keyboard selection, held as half-open part and step ranges
 * (g_selFirstPart..g_selLastPart, g_selFirstStep..g_selLastStep) measured against the anchors.
 * Home, End and Tab end the extending, and F5 to F7 set or clear the selection. A false result
 * from GridNavigationKey means the key was not one of these.
 */
#include "ui/grid_keys.h"

#include <algorithm>

#include "shared/editor.h"
#include "shared/file_io.h"
#include "shared/file_replacement.h"
#include "shared/song.h"
#include "ui/pattern_cells.h"
#include "ui/pattern_undo.h"
#include "ui/transport.h"
#include "ui/view_globals.h"
#include "ui/view_keys.h"

Relaxed<uint32_t> g_selAnchorPart{0};
Relaxed<uint32_t> g_selAnchorStep{0};

namespace {

// The note column of the seventh shown track: 6 × 7 + 6.
constexpr uint32_t kLastColumn = 48;
// The highest value g_firstTrack reaches by scrolling, which puts track 25 + 48 / 7 = 31 at the
// last column.
constexpr uint32_t kLastFirstTrack = 25;
constexpr uint32_t kPartsPerTrack = 3;
// The cap of the dump: 128 bytes per step, so at most 48 steps.
constexpr uint32_t kDumpBytes = 6144;

uint32_t Sub() { return g_cursorColumn % 7; }
uint32_t CursorTrack() { return g_firstTrack + g_cursorColumn / 7; }
// The note column of the cursor's track; for example, column 10 gives 10 − 3 + 6 = 13.
uint32_t NoteColumn() { return g_cursorColumn - g_cursorColumn % 7 + 6; }
uint32_t LastStep() { return g_patternLength - 1; }
// The global index of the part under column c.
uint32_t PartAt(uint32_t c) { return kPartsPerTrack * (g_firstTrack + c / 7) + kSubColumnPart[c % 7]; }

// The command nibble at column c of the cursor's row (c on a command column).
uint8_t CommandAt(uint32_t c) {
    // GetCursorDigit reads at g_cursorColumn, so the cursor is moved there briefly and restored,
    // and the caller sees no change.
    const uint32_t saved = g_cursorColumn;
    g_cursorColumn = c;
    const uint8_t command = GetCursorDigit();
    g_cursorColumn = saved;
    return command;
}

enum class Move { kLeft, kRight, kUp, kDown };

// The keyboard selection after a move: ends the extending without Shift,
// starts or extends it with Shift.
void SelectAfterMove(Move move) {
    // Without Shift only the extending ends; the selection itself stays.
    if (g_shiftDown == 0) {
        g_selExtending = 0;
        return;
    }
    const uint32_t s = g_editStep;
    const uint32_t column = g_cursorColumn;
    if (g_selExtending == 0) {
        const uint32_t t = CursorTrack();
        switch (move) {
        case Move::kUp:
        case Move::kDown: {
            const uint32_t sub = column % 7;
            // On the note column the new range spans all three parts of the track, from 3t; on any
            // other column it spans just the part of that sub-column.
            const uint32_t first = kPartsPerTrack * t + (sub == 6 ? 0 : kSubColumnPart[sub]);
            g_selFirstPart = first;
            g_selLastPart = sub == 6 ? first + kPartsPerTrack : first + 1;
            g_selAnchorPart = first;
            // Both cases are traced after the move. Up to step 5 selects steps 5..6 with anchor 6;
            // Down to step 5 selects steps 4..5 with anchor 4.
            if (move == Move::kUp) {
                g_selFirstStep = s;
                g_selLastStep = s + 1;
                g_selAnchorStep = s + 1;
            } else {
                // The guard keeps the unsigned step from wrapping at step 0.
                const uint32_t above = s > 0 ? s - 1 : 0;
                g_selFirstStep = above;
                g_selLastStep = s;
                g_selAnchorStep = above;
            }
            break;
        }
        case Move::kRight:
        case Move::kLeft: {
            if (move == Move::kRight) {
                // Right takes the part of the column just left behind, anchored at its left edge.
                // Left takes the part under the new column, anchored at its right edge.
                const uint32_t part = PartAt(column > 0 ? column - 1 : 0);
                g_selFirstPart = part;
                g_selLastPart = part + 1;
                g_selAnchorPart = part;
            } else {
                const uint32_t part = PartAt(column);
                g_selFirstPart = part;
                g_selLastPart = part + 1;
                g_selAnchorPart = part + 1;
            }
            g_selFirstStep = s;
            g_selLastStep = s + 1;
            g_selAnchorStep = s;
            break;
        }
        }
        g_selExtending = 1;
        EditedPatternData();
        g_selPattern = g_curPattern;
        return;
    }
    switch (move) {
    case Move::kUp:
        // Up moves the last step while the cursor is at or below the anchor, and the first step
        // otherwise. With anchor 6, Up to 5 sets the first step to 5.
        if (s >= g_selAnchorStep) g_selLastStep = s;
        else g_selFirstStep = s;
        break;
    case Move::kDown:
        // Once the last step has reached the final row, it becomes s + 1. For example, with length
        // 64 and the cursor held at 63, the last step becomes 64, so the final row is included.
        if (s > g_selAnchorStep) g_selLastStep = g_selLastStep >= LastStep() ? s + 1 : s;
        else g_selFirstStep = s;
        break;
    case Move::kRight:
    case Move::kLeft: {
        // b is the part boundary just right of the column before the cursor. Left snaps the first
        // part to 0 once it is at 1 or below.
        const uint32_t b = PartAt(column > 0 ? column - 1 : 0) + 1;
        if (move == Move::kRight) {
            if (b > g_selAnchorPart) g_selLastPart = b;
            else g_selFirstPart = b;
        } else if (b >= g_selAnchorPart) {
            g_selLastPart = b;
        } else if (g_selFirstPart <= 1) {
            g_selFirstPart = 0;
        } else {
            g_selFirstPart = b;
        }
        break;
    }
    }
}

void MoveLeft() {
    const uint32_t column = g_cursorColumn;
    const uint32_t sub = column % 7;
    if (sub == 3 || sub == 6) {
        // The two columns after a command nibble are entered only when that nibble is nonzero.
        // Otherwise Left skips from sub-column 3 or 6 straight to the nibble.
        g_cursorColumn = column - 3;
        if (CommandAt(column - 3) != 0) g_cursorColumn = column - 1;
    } else if (column == 0) {
        if (g_firstTrack > 0) {
            g_firstTrack -= 1;
            g_cursorColumn = 6;
        }
    } else {
        g_cursorColumn = column - 1;
    }
}

// False when the cursor stands on the last column of all and cannot move.
bool MoveRight() {
    const uint32_t column = g_cursorColumn;
    const uint32_t sub = column % 7;
    if (sub == 0 || sub == 3) {
        // With a zero command nibble, Right skips its two following columns and goes to the next
        // group.
        g_cursorColumn = column + (CommandAt(column) == 0 ? 3 : 1);
    } else if (column >= kLastColumn) {
        if (g_firstTrack >= kLastFirstTrack) return false;
        g_firstTrack += 1;
        g_cursorColumn = kLastColumn - 6;
    } else {
        g_cursorColumn = column + 1;
    }
    return true;
}

void MoveUp() {
    if (g_editStep > 0) g_editStep -= 1;
}
void MoveDown() {
    if (g_editStep < LastStep()) g_editStep += 1;
}

// Shift + End: the note column of the last track in use.
void ToLastTrackInUse() {
    switch (TracksInUse()) {
    // Each case puts the cursor on track g_firstTrack + column / 7. For 1 that is track 0; for 4,
    // 0 + 27/7 = 3; for 8, 7; for 16, 15; for 24, 23; otherwise 31.
    case 1: g_firstTrack = 0, g_cursorColumn = 6; break;
    case 4: g_firstTrack = 0, g_cursorColumn = 27; break;
    case 8: g_firstTrack = 1, g_cursorColumn = 48; break;
    case 16: g_firstTrack = 9, g_cursorColumn = 48; break;
    case 24: g_firstTrack = 17, g_cursorColumn = 48; break;
    default: g_firstTrack = 25, g_cursorColumn = 48; break;
    }
}

void SelectWhole(uint32_t firstPart, uint32_t lastPart) {
    EditedPatternData();
    g_selPattern = g_curPattern;
    g_selFirstPart = firstPart;
    g_selLastPart = lastPart;
    g_selFirstStep = 0;
    // Steps 0..g_patternLength cover every step, because the range is half-open.
    g_selLastStep = g_patternLength;
}

}  // namespace

void WritePatternDump(const std::string& path) {
    FileReplacement target;
    // Commit still runs when there is no pattern, which leaves an empty file. A CFileException
    // discards the replacement.
    if (!target.Open(path, nullptr)) return;
    try {
        if (const uint8_t* pattern = EditedPatternData()) {
            // For example, length 32 gives 4096 bytes, and length 64 is capped at 6144.
            const uint32_t bytes = std::min<uint32_t>(kDumpBytes, 128 * g_patternLength);
            uint8_t copy[kDumpBytes];
            // Each byte is read through RelaxedLoad into the stack copy, and the file is written
            // from that copy.
            for (uint32_t i = 0; i < bytes; ++i) copy[i] = RelaxedLoad(pattern[i]);
            target.File()->Write(copy, bytes);
        }
        target.Commit();
    } catch (const CFileException&) {
        target.Discard();
    }
}

bool GridNavigationKey(UINT vk, KeyView& view) {
    const bool ctrl = g_ctrlDown != 0;
    const bool shift = g_shiftDown != 0;
    switch (vk) {
    case VK_LEFT:
        MoveLeft();
        SelectAfterMove(Move::kLeft);
        view.ShowPatternGrid();
        return true;
    case VK_RIGHT:
        // Right does nothing on the note column of the last track in use, and it touches neither
        // the cursor nor the selection.
        if (Sub() == 6 && CursorTrack() >= TracksInUse() - 1) return true;
        if (!MoveRight()) return true;
        SelectAfterMove(Move::kRight);
        view.ShowPatternGrid();
        return true;
    case VK_UP:
        MoveUp();
        SelectAfterMove(Move::kUp);
        view.ShowPatternGrid();
        return true;
    case VK_DOWN:
        MoveDown();
        SelectAfterMove(Move::kDown);
        view.ShowPatternGrid();
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        if (ctrl) {
            // Ctrl jumps to the first or last step on the note column and leaves the selection
            // extending as it was.
            g_editStep = vk == VK_PRIOR ? 0 : LastStep();
            g_cursorColumn = NoteColumn();
        } else {
            // A page is g_cursorRow single moves, each with its own selection update, so Shift
            // extends the selection row by row.
            for (int32_t i = 0; i < g_cursorRow; ++i) {
                if (vk == VK_PRIOR) MoveUp();
                else MoveDown();
                SelectAfterMove(vk == VK_PRIOR ? Move::kUp : Move::kDown);
            }
        }
        view.ShowPatternGrid();
        return true;
    case VK_HOME:
        g_editStep = 0;
        if (shift) {
            g_firstTrack = 0;
            g_cursorColumn = 0;
        } else {
            g_cursorColumn = NoteColumn();
        }
        g_selExtending = 0;
        view.ShowPatternGrid();
        return true;
    case VK_END:
        g_editStep = LastStep();
        if (shift) ToLastTrackInUse();
        else g_cursorColumn = NoteColumn();
        g_selExtending = 0;
        view.ShowPatternGrid();
        return true;
    case VK_TAB:
        if (!shift) {
            // Tab goes first to the note column of the cursor's track, then to the next track's
            // note column. At the last shown column it scrolls instead, so column 48 then holds
            // the next track. It stops at the last track in use.
            if (Sub() != 6) {
                g_cursorColumn = NoteColumn();
            } else if (CursorTrack() >= TracksInUse() - 1) {
                return true;
            } else if (g_cursorColumn < kLastColumn) {
                g_cursorColumn += 7;
            } else if (g_firstTrack < kLastFirstTrack) {
                g_firstTrack += 1;
            }
        } else {
            // Shift+Tab moves to the note column of the track to the left, scrolling when the
            // cursor is on the first shown track.
            g_cursorColumn = NoteColumn();
            if (g_cursorColumn > 6) g_cursorColumn -= 7;
            else if (g_firstTrack > 0) g_firstTrack -= 1;
        }
        g_selExtending = 0;
        view.ShowPatternGrid();
        return true;
    case VK_F1 + 4:  // F5: the whole pattern
        SelectWhole(0, kVoices * kPartsPerTrack);
        view.ShowPatternGrid();
        return true;
    case VK_F1 + 5:  // F6: the cursor's track
        SelectWhole(kPartsPerTrack * CursorTrack(), kPartsPerTrack * CursorTrack() + kPartsPerTrack);
        view.ShowPatternGrid();
        return true;
    case VK_F1 + 6:  // F7: no selection
        g_selPattern = 0;
        g_selFirstPart = 0;
        g_selLastPart = 0;
        g_selFirstStep = 0;
        g_selLastStep = 0;
        view.ShowPatternGrid();
        return true;
    case VK_F1 + 8:  // F9
        WritePatternDump(kPatternDumpFile);
        return true;
    case VK_ESCAPE:
        LeavePatternGrid();
        view.ShowPatternGrid();
        view.ShowSongOrderList();
        return true;
    case VK_SPACE:
        // The callback refreshes the top bar after the transport command.
        RunTransport(TransportCommand::kSpace, [&view] { view.UpdateTopBar(); });
        return true;
    default:
        return false;
    }
}
