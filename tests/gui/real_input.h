// Real input on the test's virtual display (xdotool): a dialog shown and given
// the keyboard, keys typed, an up-down's arrow clicked where the toolkit drew
// it. Each waits for the dialog to take what it was sent.
#pragma once

#include <gtest/gtest.h>
#include <wx/window.h>

#include <cstdlib>
#include <string>

#include "platform/window/dialog.h"
#include "platform/window/framework.h"
#include "platform/window/wx_bridge.h"

// Shows a dialog that a script holds and gives it the keyboard.
inline void ShowForInput(CDialog& d) {
    d.ShowWindow(SW_SHOW);
    d.BringWindowToTop();
    PumpMessages(100);
    const std::string cmd = "xdotool search --sync --onlyvisible --name '^" + d.GetWindowText() +
                            "$' windowfocus --sync %1 >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    PumpMessages(100);
}

// Keys as xdotool names them ("Up", "ctrl+a", "1 2"), into the window with
// the keyboard.
inline void Keys(const std::string& keys) {
    ASSERT_EQ(std::system(("xdotool key --delay 40 " + keys).c_str()), 0);
    PumpMessages(200);
}

// Text typed as xdotool types it, a key for each character, `delayMs` apart.
inline void Type(const std::string& text, int delayMs = 40) {
    ASSERT_EQ(std::system(("xdotool type --delay " + std::to_string(delayMs) + " '" + text + "'").c_str()), 0);
    PumpMessages(200);
}

// A click in the middle of a dialog's control.
inline void ClickControl(CDialog& d, int id) {
    wxWindow* w = ToolkitOf(d.GetDlgItem(id));
    ASSERT_NE(w, nullptr);
    const wxRect r = w->GetScreenRect();
    const std::string cmd = "xdotool mousemove " + std::to_string(r.x + r.width / 2) + " " +
                            std::to_string(r.y + r.height / 2) + " click 1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    PumpMessages(200);
}

// A click on an up-down's up or down arrow: the toolkit draws them side by
// side (down, up) in a control wider than tall, else up above down.
inline void ClickArrow(CDialog& d, int id, bool up) {
    wxWindow* w = ToolkitOf(d.GetDlgItem(id));
    ASSERT_NE(w, nullptr);
    const wxRect r = w->GetScreenRect();
    const bool across = r.width > r.height;
    const int x = r.x + (across ? r.width * (up ? 3 : 1) / 4 : r.width / 2);
    const int y = r.y + (across ? r.height / 2 : r.height * (up ? 1 : 3) / 4);
    const std::string cmd = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    PumpMessages(300);
}
