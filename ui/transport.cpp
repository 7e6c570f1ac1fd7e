/*
 * RunTransport turns a transport command into Stop or Start, which write the shared flags read
 * outside this file, g_playFlag and g_engineReset. The stop button always stops, the play button
 * starts only while g_playFlag is 0, and any other command toggles on g_songPlaying. Repaints go
 * through a deferred redraw for space pressed in a tool window, otherwise through the caller's
 * top-bar callback.
 */
#include "ui/transport.h"

#include "host/audio_device.h"
#include "host/synth_app.h"
#include "platform/window/wnd.h"
#include "shared/editor.h"
#include "shared/settings.h"
#include "shared/transport.h"
#include "ui/view_globals.h"

namespace {

void Repaint(TransportCommand command, const std::function<void()>& repaintTopBar) {
    // An empty callback means no repaint.
    if (command == TransportCommand::kToolWindowSpace) RequestDeferredRedraw();
    else if (repaintTopBar) repaintTopBar();
}

void Stop(TransportCommand command, const std::function<void()>& repaintTopBar) {
    g_engineReset = kResetStop;
    g_playFlag = 0;
    if (g_freeAudioDevWhenStopped) {
        g_masterMute = 1;
        g_releaseDevicePending = 1;
    }
    Repaint(command, repaintTopBar);
}

void Start(TransportCommand command, const std::function<void()>& repaintTopBar) {
    // While a device release is still pending, a start request is ignored.
    if (g_releaseDevicePending) return;
    const bool space = command == TransportCommand::kSpace || command == TransportCommand::kToolWindowSpace;
    // The toggle bit alone (bit 0) does not count.
    if (space && GetKeyState(VK_CONTROL) / 2 != 0) g_playFromCursor = 1;
    g_playFlag = 1;
    Repaint(command, repaintTopBar);
    // A menu play/stop starts from the top of the song order with playing from the cursor and
    // pattern looping off.
    if (command == TransportCommand::kMenuPlayStop) {
        g_orderTop = 0;
        g_orderCursor = 0;
        g_playFromCursor = 0;
        g_loopPattern = 0;
    } else {
        g_loopPattern = g_patternFocus != 0 ? 1 : 0;
    }
    if (g_freeAudioDevWhenStopped || !g_deviceOpen) {
        const auto& open = GetAppServices().openAudioDevice;
        if (!(open ? open() : OpenAudioDevice())) {
            g_playFlag = 0;
            // After a failed open the play button keeps its play-from-cursor request, while other
            // commands clear it.
            if (command != TransportCommand::kPlayButton) g_playFromCursor = 0;
            Repaint(command, repaintTopBar);
        }
    }
    // Written also after a failed open: it waits until a device renders again,
    // and a device that was open already still starts.
    g_engineReset = kResetStart;
}

}  // namespace

void RunTransport(TransportCommand command, const std::function<void()>& repaintTopBar) {
    switch (command) {
    case TransportCommand::kStopButton:
        Stop(command, repaintTopBar);
        return;
    case TransportCommand::kPlayButton:
        if (g_playFlag == 0) Start(command, repaintTopBar);
        return;
    default:
        if (g_songPlaying != 0) Stop(command, repaintTopBar);
        else Start(command, repaintTopBar);
    }
}
