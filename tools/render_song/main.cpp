// render_song: renders a song file into a WAV file as the song export does,
// from a freshly started engine with the default output settings, for tests
// and benchmarks. (The program's export starts from the engine as the session
// left it: effect sweeps, noise and output filters go on from where they stood.)
//
//   render_song [--max-blocks N] SONG OUT.wav
//
// Exits 0 when the file was written; 2 on a usage error; 1 on any other
// failure, with one line on stderr, "render_song: FILE: reason", naming the
// file at fault: the song is not a song of this program, is cut short or
// damaged, cannot be read (with the system's reason), holds no data, has no
// end, or does not end within the song-block bound (N blocks of 8,192 frames;
// by default the longest song the order list holds without a loop, past which
// the song loops for ever); or the output cannot be written (with the
// system's reason). The program's message boxes are not shown. A failure
// leaves the output as it was: an existing file untouched, no new file (the
// export writes beside it and puts the file in its place once complete).
// So does a stop by SIGINT (Ctrl+C), SIGTERM or SIGHUP: the file being
// written beside the output is removed, then the signal ends the tool as it
// would have (a signal the tool was started with ignored stays ignored).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/pattern_store.h"
#include "data/song_export.h"
#include "data/song_file.h"
#include "data/song_reset.h"
#include "data/sound_bank_ops.h"
#include "engine/tables.h"
#include "shared/file_io.h"
#include "shared/file_replacement.h"
#include "shared/app_settings.h"
#include "shared/message_box.h"
#include "shared/settings.h"
#include "shared/song.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: render_song [--max-blocks N] SONG OUT.wav\n");
    return 2;
}

// "render_song: FILE: reason", the one line of every failure; returns 1.
int Fail(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "render_song: %s: %s\n", path.c_str(), reason.c_str());
    return 1;
}

// "cannot be read: No such file or directory".
std::string FileReason(const char* what, int osError) {
    return std::string("cannot be ") + what + ": " + (osError != 0 ? std::strerror(osError) : "unknown error");
}

const char* RefusalReason(SongRefusal refusal) {
    switch (refusal) {
        case SongRefusal::kNotASong: return "not a song of this program";
        case SongRefusal::kCutShort: return "the song is cut short";
        case SongRefusal::kDamaged: return "the song is damaged";
        case SongRefusal::kNoMemory: return "the song does not fit in memory";
        case SongRefusal::kNone: break;
    }
    return "the song cannot be loaded";
}

// Keeps the error of a WAV file that failed.
class WriteWatch : public ExportProgress {
public:
    void FileFailed(const CFileException& error) override { osError = error.m_osError; }
    int osError = 0;
};

constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};

// A stop signal: the output's temporary goes, then the signal's own end (it
// waits, blocked, until the handler returns). Async-signal-safe throughout.
extern "C" void StopRender(int signal) {
    DiscardUnfinishedReplacements();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void CatchStops() {
    for (const int s : kStops) {
        struct sigaction now {};
        if (sigaction(s, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
        struct sigaction stop {};
        stop.sa_handler = StopRender;
        sigemptyset(&stop.sa_mask);
        for (const int other : kStops) sigaddset(&stop.sa_mask, other);
        sigaction(s, &stop, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    CatchStops();
    uint32_t maxBlocks = kSongBlocksOfTheSong;  // the longest song without a loop
    int arg = 1;
    if (arg + 1 < argc && std::string(argv[arg]) == "--max-blocks") {
        char* end = nullptr;
        const unsigned long n = std::strtoul(argv[arg + 1], &end, 10);
        if (end == argv[arg + 1] || *end != '\0' || n == 0 || n > kMaxSongExportBlocks) return Usage();
        maxBlocks = static_cast<uint32_t>(n);
        arg += 2;
    }
    if (argc - arg != 2) return Usage();
    const std::string songPath = argv[arg];
    const std::string wavePath = argv[arg + 1];

    BuildEngineTables();
    g_startingUp = 0;
    // The song a new document starts with, which the reader then replaces.
    ResetSong();
    ResetSoundBank();
    g_tempo = 120;
    g_tempoDisplay = 120;
    g_patternLength = 64;
    g_stepsPerBeat = 4;
    NewPattern();

    // Each failure is told by its own line below, not by the program's boxes.
    SetMessageBoxHandler([](const std::string&, unsigned, unsigned) { return IDOK; });

    CFile file;
    CFileException error;
    if (!file.Open(songPath, CFile::modeRead, &error)) return Fail(songPath, FileReason("read", error.m_osError));
    SongRefusal refusal = SongRefusal::kNone;
    try {
        CArchive ar(&file, CArchive::load);
        if (!LoadSong(ar, &refusal)) return Fail(songPath, RefusalReason(refusal));
    } catch (const CFileException& e) {
        return Fail(songPath, FileReason("read", e.m_osError));
    }
    file.Close();

    // The panel copies its tempo into the engine's at its next update.
    g_tempo = g_tempoDisplay.load();
    switch (FindSongExportProblem()) {
        case SongExportProblem::kNone: break;
        case SongExportProblem::kNoData: return Fail(songPath, "the song has no data: its order list starts with no pattern");
        case SongExportProblem::kNoEnd: return Fail(songPath, "the song never ends: its order list holds no end");
    }

    WriteWatch watch;
    const ExportResult result = ExportSong(wavePath, &watch, maxBlocks);
    switch (result) {
        case ExportResult::kDone: break;
        case ExportResult::kFileError:
            return Fail(wavePath, FileReason("written", watch.osError));
        case ExportResult::kEndless:
            return Fail(songPath, "the song never ends: its end lies behind a jump back");
        case ExportResult::kCapReached: {
            char reason[160];
            std::snprintf(reason, sizeof reason,
                          "the song had not ended after %u block%s of 8,192 frames (--max-blocks %u); no file written",
                          maxBlocks, maxBlocks == 1 ? "" : "s", maxBlocks);
            return Fail(songPath, reason);
        }
    }
    std::printf("%s: %u kilobytes, %.3f s\n", wavePath.c_str(), g_exportKilobytes.load(), g_exportElapsedMs / 1000.0);
    return 0;
}
