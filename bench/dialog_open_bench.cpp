// Opening the program's larger dialogs, as a user does from the menus: the
// window built from its template, filled by its initialisation, laid out for
// what it holds, shown and drawn, then closed and gone (its toolkit windows
// destroyed). One iteration is one whole opening and closing; the dialogs
// should all take about as long, a few tenths of a second at most.
//
// These need a display (scripts/xvfb-test.sh build/mc_bench gives one of its
// own); without one each reports "no display" and measures nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

#include "host/midi_mapper_dlg.h"
#include "host/preferences_dlg.h"
#include "platform/window/dialog.h"
#include "platform/window/framework.h"
#include "ui/effects_dlg.h"
#include "ui/sample_organizer_dlg.h"

namespace {

// The toolkit, brought up once for all of them; false without a display.
bool ToolkitUp() {
    static const bool up = [] {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') return false;
        static char name[] = "mc_bench";
        static char* argv[] = {name, nullptr};
        return GuiInitialize(1, argv);
    }();
    return up;
}

// Opens and closes one dialog per iteration; `make` runs it modally.
void OpenAndClose(benchmark::State& state, const std::function<void()>& make) {
    if (!ToolkitUp()) {
        state.SkipWithError("no display");
        return;
    }
    SetModalDialogHandler([](CDialog& dlg) {
        dlg.ShowWindow(SW_SHOW);
        dlg.UpdateWindow();
        PumpMessages(0);
        dlg.EndDialog(IDCANCEL);
    });
    for (auto _ : state) {
        make();
        PumpMessages(0);  // the closed window goes
    }
    SetModalDialogHandler({});
}

void BM_OpenMidiMapper(benchmark::State& state) {
    OpenAndClose(state, [] { CMidiMapperDlg().DoModal(); });
}
BENCHMARK(BM_OpenMidiMapper)->Unit(benchmark::kMillisecond);

void BM_OpenPreferences(benchmark::State& state) {
    OpenAndClose(state, [] { CPreferencesDlg().DoModal(); });
}
BENCHMARK(BM_OpenPreferences)->Unit(benchmark::kMillisecond);

void BM_OpenEffects(benchmark::State& state) {
    OpenAndClose(state, [] { CEffectsDlg().DoModal(); });
}
BENCHMARK(BM_OpenEffects)->Unit(benchmark::kMillisecond);

void BM_OpenSampleOrganizer(benchmark::State& state) {
    OpenAndClose(state, [] { CSampleOrganizerDlg().DoModal(); });
}
BENCHMARK(BM_OpenSampleOrganizer)->Unit(benchmark::kMillisecond);

}  // namespace
