/*
 * Runs the song export inside this dialog. OnInitDialog sets the bar to 0..100, closes the audio
 * device and starts a timer. The first tick kills that timer and calls ExportSong with the dialog
 * as its ExportProgress hooks, and Finish then reports the outcome, reopens the device unless it
 * is freed while stopped, and ends the dialog. While ExportSong runs, its hooks drive the bar:
 * pre-roll positions, one step per song block, then 0..5 for the tail. After each written block
 * they rewrite the duration and length texts, and PaintNowAndThen limits repaints to one per
 * kPaintInterval.
 */
#include "ui/export_wave_dlg.h"

#include <cstdio>

#include "data/ui_hooks.h"
#include "engine/master.h"
#include "host/synth_app.h"
#include "platform/window/services.h"
#include "res/resource_ids.h"
#include "shared/message_box.h"
#include "shared/mixer.h"
#include "shared/settings.h"

namespace {
// The dialog is repainted at most this often while the song renders.
constexpr auto kPaintInterval = std::chrono::milliseconds(100);
}  // namespace

CExportWaveDlg::CExportWaveDlg(CWnd* parent) : CDialog(IDD_EXPORT_WAVE, parent) {}

void CExportWaveDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_EXPORT_PROGRESS, m_progress);
}

bool CExportWaveDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_progress.SetRange32(0, 100);
    m_progress.SetPos(0);
    GetAppServices().closeAudioDevice();
    timer_ = SetTimer(kExportTimerId, kExportTimerMs);
    if (timer_ == 0) {
        // Without its timer the dialog would wait for ever with no way out.
        AfxMessageBox("Fatal Error, cannot export audio", MB_OK | MB_ICONSTOP);
        // Finish(false) skips the done status and the meter clearing, but it still reopens the
        // device and ends the dialog.
        Finish(false);
    }
    return true;
}

void CExportWaveDlg::OnTimer(UINT id) {
    // The timer is killed at once because the whole export runs inside this one tick; started_
    // keeps any further tick from starting it again.
    KillTimer(timer_);
    CDialog::OnTimer(id);
    if (started_) return;
    started_ = true;
    // The polyphony is saved here and put back after the export, so whatever the render does to
    // g_polyphony does not outlast it.
    const uint32_t polyphony = g_polyphony;
    ExportResult result;
    {
        WaitCursor wait;
        // wait_ points at the stack WaitCursor only while ExportSong runs. It is cleared before
        // the block ends, so BeforeMessage never reaches a destroyed cursor.
        wait_ = &wait;
        result = ExportSong(g_exportFileName, this);
        wait_ = nullptr;
    }
    g_polyphony = polyphony;
    // Only kFileError counts as a failure; every other result is treated as exported.
    Finish(result != ExportResult::kFileError);
}

void CExportWaveDlg::Finish(bool exported) {
    if (exported) {
        SetDlgItemText(IDC_EXPORT_STATUS, "Done...");
        // 5 is the top of the 0..5 range that TailStarted sets.
        m_progress.SetPos(5);
        RunExportPostRoll();
        // The meters are zeroed after the post-roll so that no leftover level of the render stays
        // on them.
        for (auto& sample : g_busMeterSample) sample = 0;
        g_lastOutLeft = 0;
        g_lastOutRight = 0;
        for (auto& level : g_meterLevels) level = 0;
    }
    if (!g_freeAudioDevWhenStopped) GetAppServices().openAudioDevice();
    EndDialog(IDOK);
}

std::string CExportWaveDlg::DurationText(double elapsedMs) {
    // Fractions of a millisecond are dropped. For 65201.7: minutes 1, seconds 5, ms 201, giving
    // "Wave duration: 01:05.201". For 600000 it gives "Duration: 10:00.000".
    const unsigned long t = static_cast<unsigned long>(elapsedMs);
    const unsigned long minutes = t / 60000;
    const unsigned long seconds = (t % 60000) / 1000;
    const unsigned long ms = t % 1000;
    char piece[32];
    // Below ten minutes the prefix also supplies the leading zero of the minutes.
    std::string text = minutes < 10 ? "Wave duration: 0" : "Duration: ";
    std::snprintf(piece, sizeof piece, "%lu:", minutes);
    text += piece;
    if (seconds < 10) text += "0";
    std::snprintf(piece, sizeof piece, "%lu.", seconds);
    text += piece;
    // Milliseconds are padded to three digits: 7 gives "007" and 45 gives "045".
    if (ms < 10) text += "00";
    else if (ms < 100) text += "0";
    std::snprintf(piece, sizeof piece, "%lu", ms);
    return text + piece;
}

void CExportWaveDlg::UpdateExportProgress() {
    SetDlgItemText(IDC_EXPORT_DURATION, DurationText(g_exportElapsedMs));
    char length[40];
    std::snprintf(length, sizeof length, "Wave length: %luk", static_cast<unsigned long>(g_exportKilobytes.load()));
    SetDlgItemText(IDC_EXPORT_LENGTH, length);
}

void CExportWaveDlg::PreRoll(int position) {
    m_progress.SetPos(position);
    PaintNowAndThen();
}

void CExportWaveDlg::SongStarted(uint32_t expectedBlocks) {
    // SetRange32 takes an int, so block counts above 0x7FFFFFFF are capped there.
    const int upper = expectedBlocks > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(expectedBlocks);
    m_progress.SetRange32(0, upper);
    m_progress.SetPos(0);
    // A step of 1 makes each SongBlock's StepIt advance the bar by one block.
    m_progress.SetStep(1);
    SetDlgItemText(IDC_EXPORT_STATUS, "Calculating music...");
}

void CExportWaveDlg::SongBlock() { m_progress.StepIt(); }

void CExportWaveDlg::TailStarted() {
    m_progress.SetRange32(0, 5);
    SetDlgItemText(IDC_EXPORT_STATUS, "Fading effects...");
}

void CExportWaveDlg::TailBlock(int counter) { m_progress.SetPos(counter); }

void CExportWaveDlg::BlockWritten() {
    UpdateExportProgress();
    PaintNowAndThen();
}

void CExportWaveDlg::BeforeMessage() {
    if (wait_ != nullptr) wait_->Restore();
}

void CExportWaveDlg::PaintNowAndThen() {
    const auto now = std::chrono::steady_clock::now();
    // lastPaint_ starts at the clock's epoch, so the first call paints.
    if (now - lastPaint_ < kPaintInterval) return;
    lastPaint_ = now;
    PaintPendingWindows();
}
