// Turning knobs and faders with the mouse, and the value tip that shows the
// held control's value as a percentage.
//
// One pixel of vertical movement is one step: the value is the value at the
// press plus the distance the mouse has moved up from the press point (mixer
// controls measured in mixer space), clamped to the kind's limits and written
// at every move, also when it did not change. A move without the left button
// runs the release.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/afx.h"
#include "platform/window/gdi.h"
#include "ui/panel_controls.h"

class PanelView;

// Limits of a drag, indexed by control kind (only the drag kinds use them).
inline constexpr int kControlKinds = 20;
extern const int32_t g_dragMin[kControlKinds];
extern const int32_t g_dragMax[kControlKinds];

// What the tip shows: nothing while no control is held, else the held
// control's value as a percentage of its range.
enum ValueTipMode : int32_t {
    kTipHidden = 0,
    kTipBipolarKnob = 1,  // -100% .. 100%
    kTipKnob = 2,         // 0% .. 100%
    kTipPan = 3,          // -100% .. 100%
    kTipSend = 4,         // 0% .. 100%
    kTipFader = 5,        // 0% .. 100%, 100% at 56
};
extern int32_t g_valueTipMode;

// The tip mode of each control kind that a press holds under the tip.
struct ValueTipKind {
    PanelControlKind kind;
    ValueTipMode mode;
};
inline constexpr ValueTipKind kValueTipKinds[] = {
    {kCtlBipolarKnob, kTipBipolarKnob}, {kCtlKnob, kTipKnob}, {kCtlPanKnob, kTipPan},
    {kCtlSendKnob, kTipSend},           {kCtlFader, kTipFader},
};
// The tip mode of a control kind; kTipHidden for a kind that shows no tip.
constexpr ValueTipMode ValueTipModeOf(int32_t kind) {
    for (const ValueTipKind& k : kValueTipKinds)
        if (k.kind == kind) return k.mode;
    return kTipHidden;
}

// Where the tip stands is given as the top-left corner of a box of 32 x 15
// pixels just above the held control. A tip taller than the box (its font
// asks for more) keeps the box's left and bottom edges: it grows upward,
// clear of the control. The corner of a tip `tipHeight` pixels tall.
inline constexpr int kValueTipBoxHeight = 15;
CPoint ValueTipCorner(CPoint box, int tipHeight);

// The tip's text of value v in tip mode `mode` ("" for kTipHidden).
std::string PercentText(int32_t mode, int32_t v);
// The tip's text from g_valueTipMode and g_activeValue, given to the tip
// when it exists; nothing while the mode is 0.
void FormatPercentText(PanelView& view);

// One mouse move over the view (or anywhere while the press holds the capture).
void PanelMouseMove(PanelView& view, UINT flags, int32_t x, int32_t y);
