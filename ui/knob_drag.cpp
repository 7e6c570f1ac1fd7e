/*
 * Holds the drag limits per control kind, turns a value into the tip's percentage text, and
 * applies mouse moves to the value that g_activeValuePtr points at. PanelMouseMove reads the drag
 * state that the press set up: the active flag, the kind, the start Y and the start value. It
 * writes the clamped value through WriteActiveValue, reports it with TransmitControlTweak, marks
 * the sound and repaints the panel. Then FormatPercentText refreshes the tip from g_valueTipMode
 * and g_activeValue.
 */
#include "ui/knob_drag.h"

#include <algorithm>
#include <cstdio>

#include "shared/app_settings.h"
#include "ui/active_value.h"
#include "ui/knob_midi_out.h"
#include "ui/panel_controls.h"
#include "ui/panel_press.h"
#include "ui/panel_state.h"
#include "ui/view_globals.h"

//                                         0  1    2  3  4  5  6  7  8  9  10   11  12
const int32_t g_dragMin[kControlKinds] = {0, -40, 0, 0, 0, 0, 0, 0, 0, 0, -20, 0, 0};
const int32_t g_dragMax[kControlKinds] = {1, 40, 80, 0, 0, 0, 0, 0, 0, 0, 20, 40, 56};

int32_t g_valueTipMode = 0;

namespace {

// "%lu%%" of a product, truncated toward zero.
std::string Percent(bool negative, double product) {
    char text[80];
    // %lu cannot print a negative number, so the sign is passed separately. The product is
    // truncated: kTipKnob with v = 3 gives 3.75, shown as "3%".
    std::snprintf(text, sizeof text, negative ? "-%lu%%" : "%lu%%", static_cast<unsigned long>(product));
    return text;
}

}  // namespace

std::string PercentText(int32_t mode, int32_t v) {
    switch (mode) {
    // Each factor brings its mode's limit to 100%: 40 × 2.5, 80 × 1.25, 20 × 5, and 56 × 1.8018 ≈
    // 100.9, which shows as "100%".
    case kTipBipolarKnob: return v >= 0 ? Percent(false, v * 2.5) : Percent(true, -double(v) * 2.5);
    case kTipKnob: return Percent(false, v * 1.25);
    case kTipPan: {
        // Pan is computed exactly in int64, so v = −7 gives −35 and is shown as "-35%".
        const int64_t exact = int64_t(v) * 5;
        char text[80];
        if (exact >= 0) std::snprintf(text, sizeof text, "%lu%%", static_cast<unsigned long>(exact));
        else std::snprintf(text, sizeof text, "-%lu%%", static_cast<unsigned long>(-exact));
        return text;
    }
    case kTipSend: return Percent(false, v * 2.5);
    case kTipFader: return Percent(false, v * 1.801801801802);
    default: return {};
    }
}

// For example, a box at (10, 40) with a tip 20 pixels tall gives (10, 35), so the bottom stays at
// 55.
CPoint ValueTipCorner(CPoint box, int tipHeight) { return {box.x, box.y + kValueTipBoxHeight - tipHeight}; }

void FormatPercentText(PanelView& view) {
    if (g_valueTipMode == kTipHidden) return;
    const std::string text = PercentText(g_valueTipMode, g_activeValue);
    if (view.ValueTipExists()) view.SetValueTipText(text);
}

void PanelMouseMove(PanelView& view, UINT flags, int32_t /*x: a drag goes by y alone*/, int32_t y) {
    // Without the left button the release runs instead, and neither the value nor the tip is
    // touched.
    if ((flags & MK_LBUTTON) == 0) {
        PanelButtonUp(view);
        return;
    }
    void* target = g_activeValuePtr;
    if (g_panelDragActive && target != nullptr) {
        const int32_t kind = g_panelDragKind;
        int32_t moved = 0;
        bool drags = true;
        switch (kind) {
        case kCtlBipolarKnob:
        case kCtlKnob: moved = g_panelDragStartY - y; break;
        case kCtlPanKnob:
        case kCtlSendKnob:
        // Mixer kinds measure y in mixer space before it is subtracted from the start.
        case kCtlFader: moved = g_panelDragStartY - MixerSpaceY(y); break;
        default: drags = false; break;
        }
        if (drags) {
            // For example, a start value of 10 at y 200 with the mouse now at y 185 gives 25,
            // before the clamp to the kind's limits.
            const int32_t v = std::clamp(g_panelDragStartValue + moved, g_dragMin[kind], g_dragMax[kind]);
            const int32_t old = ReadActiveValue(target);
            g_activeValue = v;
            WriteActiveValue(target, v);
            // The write happens on every move; the last argument only tells whether the value
            // changed.
            TransmitControlTweak(kind, target, v, v != old);
            MarkPanelSound(view);
            view.UpdatePanel();
        }
    }
    // The tip is refreshed on every move with the button held, even when no drag is active.
    FormatPercentText(view);
}
