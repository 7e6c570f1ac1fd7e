// The thread checker's canary: runs the planted races of
// tests/tsan/planted/planted_races.cpp in child processes under this tree's
// TSAN_OPTIONS (CMakeLists.txt gives them to every test of the tree, the
// suppressions file tests/tsan.supp among them) and reads the checker's
// output. A race with one side in our code must be reported, and so must two
// locks of ours taken in both orders; a race wholly inside GLib, on the
// threads GLib starts for itself, must not. A function of ours run on one of
// those unchecked threads (through GThreadPool, g_thread_new or
// g_task_run_in_thread) must stop the program, naming the function. An
// option, a suppression or a way of settling GLib's own races that hides a
// race of ours then fails here, and so does one that lets GLib's own through.
//
// What no case here can catch: on GLib's unchecked threads, GLib's own code
// touching memory of ours with no function of ours on the thread, such as a
// pool whose function is g_strdup itself copying a text that the main thread
// rewrites. That race passes silently in this tree (it is reported when
// GLib's threads are checked, but so are GLib's own handovers); the program
// hands memory to GLib's threads only along with its ownership.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

struct ChildRun {
    std::string output;  // stdout and stderr together
    int status = -1;     // exit status, or -1 if it did not exit
};

ChildRun RunPlanted(const char* program, const std::string& name) {
    ChildRun run;
    const std::string command = std::string(program) + " " + name + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, got);
    const int status = ::pclose(pipe);
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr const char* kRaceReport = "WARNING: ThreadSanitizer: data race";
constexpr const char* kLockOrderReport = "WARNING: ThreadSanitizer: lock-order-inversion";

// The planted races, run under the tree's options. A race that must be
// reported must be that race, not another one: `sideA` and `sideB` are names
// its report shows whichever access the checker sees second (a function on
// each side, or the allocating function of the block); `report` is the
// report's heading.
struct PlantedRace {
    const char* name;
    const char* what;
    bool reported;
    const char* sideA;
    const char* sideB;
    const char* report = kRaceReport;
};

void PrintTo(const PlantedRace& race, std::ostream* out) { *out << race.name; }

const PlantedRace kPlanted[] = {
    {"thread-vs-main-loop-callback", "a thread of ours and a GLib main-loop callback of ours write one int", true,
     "WriteCountFromOurThread", "WriteCountFromMainLoopCallback"},
    {"g_new0-block-published-relaxed",
     "a thread of ours fills a g_new0 block and publishes it with a relaxed store; the main thread reads it", true,
     "ReadPublishedBlock", "g_malloc0"},
    {"glib-copies-our-text", "GLib's g_strdup on the main thread copies a text that a thread of ours writes", true,
     "WriteTitleFromOurThread", "g_strdup"},
    {"glib-pool-frees-main-thread-strings",
     "GLib alone: the main thread builds strings that GLib's pool threads free with g_free", false, nullptr, nullptr},
    {"lock-order-inversion",
     "a thread of ours takes two locks of ours in one order, the main thread later in the other (a potential "
     "deadlock)",
     true, "LockSongThenView", "LockViewThenSong", kLockOrderReport},
};

// Every case runs under this tree's options.
class TreeOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* options = std::getenv("TSAN_OPTIONS");
        ASSERT_TRUE(options != nullptr && Contains(options, std::string("suppressions=") + MC_SOURCE_DIR + "/tests/tsan.supp"))
            << "TSAN_OPTIONS does not name this tree's suppressions (" << (options ? options : "unset")
            << "): run the test through ctest, which gives every test of the tree the options in CMakeLists.txt";
    }
};

class PlantedRaceTest : public TreeOptionsTest, public ::testing::WithParamInterface<PlantedRace> {};

TEST_P(PlantedRaceTest, TheCheckerReportsRacesOfOursAndLeavesGlibsOwnAlone) {
    const PlantedRace& race = GetParam();
    const ChildRun run = RunPlanted(MC_PLANTED_RACES, race.name);
    if (race.reported) {
        EXPECT_TRUE(Contains(run.output, race.report) && Contains(run.output, race.sideA) &&
                    Contains(run.output, race.sideB))
            << "The checker did not report a race of ours (" << race.what
            << ") under this tree's TSAN_OPTIONS and tests/tsan.supp: an option or suppression now hides races "
               "of ours. The planted program printed:\n"
            << run.output;
    } else {
        EXPECT_FALSE(Contains(run.output, "ThreadSanitizer"))
            << "The checker reported a race wholly inside GLib (" << race.what
            << "): GLib's own races are no longer settled, and the windowed tests will fail on them. "
               "The planted program printed:\n"
            << run.output;
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(Contains(run.output, std::string("planted: ") + race.name + " ran")) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedRaceTest, ::testing::ValuesIn(kPlanted),
                         [](const ::testing::TestParamInfo<PlantedRace>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// Functions of ours handed to GLib to run on its threads, where the checks
// are off: each races with the main thread, and the program must stop on
// entering it, naming it, before anything is hidden.
struct OursOnGlibThread {
    const char* name;
    const char* how;
    const char* function;
};

void PrintTo(const OursOnGlibThread& planted, std::ostream* out) { *out << planted.name; }

const OursOnGlibThread kOursOnGlibThreads[] = {
    {"ours-on-glib-pool-thread", "as a GThreadPool's function", "CountOnGlibPoolThread"},
    {"ours-through-g_thread_new", "through g_thread_new", "CountOnGlibThread"},
    {"ours-as-g_task-thread-function", "as a g_task_run_in_thread function", "CountInTaskThread"},
};

class OursOnGlibThreadTest : public TreeOptionsTest, public ::testing::WithParamInterface<OursOnGlibThread> {};

TEST_P(OursOnGlibThreadTest, StopsTheProgramNamingTheFunction) {
    const OursOnGlibThread& planted = GetParam();
    const ChildRun run = RunPlanted(MC_PLANTED_RACES, planted.name);
    EXPECT_TRUE(run.status != 0 && Contains(run.output, "runs on a thread GLib started") &&
                Contains(run.output, planted.function) &&
                !Contains(run.output, std::string("planted: ") + planted.name + " ran"))
        << "A function of ours (" << planted.function << ") ran " << planted.how
        << " on a thread GLib started, whose accesses the checker leaves unchecked, and the program did not stop "
           "naming it: races of ours there now pass unseen (tests/tsan_glib_threads.cpp). Exit status "
        << run.status << "; the planted program printed:\n"
        << run.output;
}

INSTANTIATE_TEST_SUITE_P(Planted, OursOnGlibThreadTest, ::testing::ValuesIn(kOursOnGlibThreads),
                         [](const ::testing::TestParamInfo<OursOnGlibThread>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// The GLib-only case above proves something only if it is a race the checker
// sees at all: the same program built without the handling of GLib's threads
// (tests/tsan_glib_threads.cpp) must have it reported.
TEST_F(PlantedRaceTest, GlibsOwnRaceIsOneTheCheckerSeesWhenGlibsThreadsAreChecked) {
    const ChildRun run = RunPlanted(MC_PLANTED_RACES_GLIB_CHECKED, "glib-pool-frees-main-thread-strings");
    EXPECT_TRUE(Contains(run.output, kRaceReport) && Contains(run.output, "#0 free"))
        << "With GLib's threads checked, the checker no longer reports GLib's pool freeing strings the main thread "
           "built, so the case that expects it settled proves nothing. The planted program printed:\n"
        << run.output;
}

}  // namespace
