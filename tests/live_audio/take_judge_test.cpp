// How a live take is judged in time (tests/live_audio/take_judge.h), and how
// a recording is read against the tone (tests/live_audio/tone_reading.h),
// on takes and recordings made up for the purpose.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/live_audio/take_judge.h"
#include "tests/live_audio/tone_reading.h"

namespace {

constexpr long kStartUs = 5000000;  // the take's start, on a made-up clock
constexpr long kLimitUs = 9000;

long Ms(long ms) { return kStartUs + ms * 1000; }

Hold Stall(int cpu, long fromMs, long lengthMs) { return {Ms(fromMs), Ms(fromMs + lengthMs), lengthMs * 1000, cpu, ""}; }
// Another process's real-time thread that ran `heldMs` on `cpu` between two
// looks; one of the program's own, likewise.
Hold Neighbour(int cpu, long fromMs, long toMs, long heldMs) {
    return {Ms(fromMs), Ms(toMs), heldMs * 1000, cpu, "jackd (process 77, priority 95)", Hold::kNeighbour};
}
Hold Own(int cpu, long fromMs, long toMs, long ranMs, int priority = 89, int thread = 12) {
    return {Ms(fromMs), Ms(toMs), ranMs * 1000, cpu, "pump (thread " + std::to_string(thread) + " of the program)",
            Hold::kOwn, priority};
}
LateEvent Late(const char* what, long atMs, long windowMs) { return {what, Ms(atMs), Ms(atMs), windowMs * 1000}; }

Take MakeTake(std::vector<LateEvent> late, std::vector<Hold> holds) {
    Take take;
    take.startUs = kStartUs;
    take.late = std::move(late);
    take.holds = std::move(holds);
    take.frames = {1, 2, 3};
    return take;
}

// A late event is forgiven only for a hold of the machine in the time the
// program had for it; with watchers refused real-time priority, nothing
// late is forgiven.
TEST(TakeJudgeTest, OnlyAHoldOfTheMachineBeforeALateEventExplainsIt) {
    const LateEvent half = Late("a half of the buffer played before it was written", 500, 50);
    const struct {
        const char* what;
        std::vector<LateEvent> late;
        std::vector<Hold> holds;
        Verdict verdict;       // with watchers of real-time priority
        const char* says;      // in the judgement's reasons
    } cases[] = {
        {"nothing late, no stall", {}, {}, Verdict::Clean, ""},
        {"stalls and nothing late", {}, {Stall(0, 300, 40), Stall(1, 900, 60)}, Verdict::Clean, ""},
        {"a late buffer after a stall in the time it had", {half}, {Stall(0, 470, 20)}, Verdict::Explained,
         "a half of the buffer played before it was written at 0.500 s, after processor 0 stalled 20 ms at 0.470 s"},
        {"a late buffer with a stall elsewhere in the take", {half}, {Stall(1, 100, 40)}, Verdict::ProgramLate,
         "the program was late: a half of the buffer played before it was written at 0.500 s, and the machine held "
         "no processor for 9 ms or more in the 50 ms before it (held 0 ms; the nearest: processor 1 stalled 40 ms "
         "at 0.100 s, 309 ms before that)"},
        {"a late buffer with a stall just after it", {half}, {Stall(0, 505, 40)}, Verdict::ProgramLate,
         "4 ms after it"},
        {"a late buffer and no stall in the take", {half}, {}, Verdict::ProgramLate, "no stall of the machine in the take"},
        {"a stall too short to explain it", {half}, {Stall(0, 480, 8)}, Verdict::ProgramLate, "held 8 ms"},
        {"short stalls of one processor that add up", {half}, {Stall(0, 460, 5), Stall(0, 480, 5)},
         Verdict::Explained, ""},
        {"short stalls of two processors, which do not", {half}, {Stall(0, 460, 5), Stall(1, 480, 5)},
         Verdict::ProgramLate, "held 5 ms"},
        {"a server xrun with no stall at its time", {Late("the server reported an xrun", 800, 23)},
         {Stall(0, 300, 40)}, Verdict::ProgramLate, "the program was late: the server reported an xrun at 0.800 s"},
        {"a server xrun after a stall", {Late("the server reported an xrun", 800, 23)}, {Stall(1, 770, 30)},
         Verdict::Explained, ""},
        {"a gap in the recording with no stall", {Late("the recording departs from the tone", 1200, 70)},
         {Stall(0, 1300, 30)}, Verdict::ProgramLate, "after it"},
        {"another process's real-time thread in the time it had", {half}, {Neighbour(0, 460, 500, 20)},
         Verdict::Explained,
         "after jackd (process 77, priority 95) ran 20 ms on processor 0 between 0.460 s and 0.500 s"},
        {"another process's real-time thread elsewhere", {half}, {Neighbour(0, 100, 200, 90)}, Verdict::ProgramLate,
         "jackd (process 77, priority 95) ran 90 ms"},
        // Another process's thread's time between two looks is spread over
        // them: of 12 ms in 586 ms, 1 ms falls in the 52 ms window.
        {"another process's real-time thread's time spread over the looks", {half}, {Neighbour(4, 181, 767, 12)},
         Verdict::ProgramLate, "held 1 ms"},
        {"other processes' threads on two processors, which do not add", {half},
         {Neighbour(4, 460, 500, 6), Neighbour(5, 460, 500, 6)}, Verdict::ProgramLate, "held 6 ms"},
        {"another process's thread and a stall of one processor, which add", {half},
         {Stall(4, 470, 5), Neighbour(4, 460, 500, 5)}, Verdict::Explained, ""},
        // The program catching up after a stall: the late event's window
        // begins inside the stall or within its deadline after the stall.
        {"a late buffer in the aftermath of a stall",
         {Late("a half of the buffer played before it was written", 119, 10),
          Late("a half of the buffer played before it was written", 128, 10)},
         {Stall(4, 102, 10), Stall(5, 110, 9)}, Verdict::Explained,
         "at 0.128 s, in the aftermath of processor 5 stalled 9 ms at 0.110 s"},
        {"a late buffer past the aftermath of a stall",
         {Late("a half of the buffer played before it was written", 150, 10)}, {Stall(4, 102, 10), Stall(5, 110, 9)},
         Verdict::ProgramLate, "at 0.150 s"},
        {"a late buffer after a stall too short to explain it",
         {Late("a half of the buffer played before it was written", 125, 10)}, {Stall(4, 110, 8)},
         Verdict::ProgramLate, "held 4 ms"},
        {"every late buffer explained", {half, Late("a period of the server found the pump's queue short", 900, 49)},
         {Stall(0, 470, 20), Stall(1, 880, 15)}, Verdict::Explained, "2 late, each after a hold of the machine"},
        {"one late buffer explained, a later one not",
         {Late("a period of the server found the pump's queue short", 900, 49), half}, {Stall(0, 470, 20)},
         Verdict::ProgramLate, "the pump's queue short at 0.900 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Take take = MakeTake(c.late, c.holds);
        const Judgement raised = JudgeTake(take, kLimitUs);
        EXPECT_EQ(raised.verdict, c.verdict) << raised.why;
        EXPECT_NE(raised.why.find(c.says), std::string::npos) << raised.why;
        if (c.verdict == Verdict::ProgramLate) {
            EXPECT_EQ(raised.why.rfind("the program was late: ", 0), 0u) << raised.why;
        }

        take.watchersRealTime = false;
        take.watchersWhy = "the stall watchers could not get real-time priority (a reason)";
        const Judgement notRaised = JudgeTake(take, kLimitUs);
        EXPECT_EQ(notRaised.verdict, c.late.empty() ? Verdict::Clean : Verdict::Unforgiven) << notRaised.why;
        if (!c.late.empty()) {
            EXPECT_NE(notRaised.why.find(take.watchersWhy), std::string::npos) << notRaised.why;
        }
    }
}

// The program's own doing fails the take, late events or not: a load of its
// real-time threads over their budget of half the real-time period on a
// processor; where the kernel throttles, a load as large as the runtime it
// allows (sched_rt_runtime_us, however tight), and a stall of a processor
// after they ran that much there; and a stall during which its threads at the
// watchers' priority ran half of it or more. The program's threads elsewhere,
// or running little, leave a stall the machine's, and so does throttling that
// is off (-1, or the whole period).
TEST(TakeJudgeTest, AStallTheProgramCausedForgivesNothing) {
    const LateEvent half = Late("a half of the buffer played before it was written", 990, 50);
    constexpr long kOn = 950000;  // this machine's sched_rt_runtime_us
    const char* const kBudget =
        "over the program's load budget of half the real-time period (500 ms of each 1000 ms on a processor)";
    const char* const kThrottles950 =
        "the kernel lets real-time threads run 950 ms of each 1000 ms on a processor (sched_rt_runtime_us of "
        "sched_rt_period_us) and then throttles them all, the stall watchers too (RT throttling)";
    const struct {
        const char* what;
        long runtimeUs;  // sched_rt_runtime_us, of a period of 1000 ms
        std::vector<LateEvent> late;
        std::vector<Hold> holds;
        std::vector<Hold> own;
        Verdict verdict;
        std::string says;
        const char* never;  // nor this, when given
    } cases[] = {
        {"throttled after the program's threads ran the kernel's runtime there", kOn, {half}, {Stall(4, 955, 50)},
         {Own(4, 0, 955, 950)}, Verdict::ProgramLate,
         "the program was late: a half of the buffer played before it was written at 0.990 s, and processor 4 "
         "stalled 50 ms at 0.955 s after the program's own real-time threads ran 950 ms of the 1000 ms before it "
         "there: " + std::string(kThrottles950) + ", so a stall there is the program's own",
         nullptr},
        {"throttled, with nothing late", kOn, {}, {Stall(4, 955, 50)}, {Own(4, 0, 955, 950)}, Verdict::ProgramLate,
         "the program was late: processor 4 stalled 50 ms at 0.955 s after the program's own real-time threads ran "
         "950 ms",
         nullptr},
        // Short of the runtime the kernel did not throttle the program: the
        // stall is the machine's, the load over the budget the program's.
        {"a stall after the program's threads ran most of the second there, short of the runtime", kOn, {half},
         {Stall(4, 955, 50)}, {Own(4, 0, 950, 940)}, Verdict::ProgramLate,
         "the program was late: a half of the buffer played before it was written at 0.990 s, and the program's "
         "own real-time threads ran 940 ms of the 1000 ms from -0.050 s on processor 4, " + std::string(kBudget) +
             "; " + kThrottles950,
         "stalled 50 ms at 0.955 s after"},
        {"the program's threads ran most of the second, but not on the stalled processor", kOn, {half},
         {Stall(4, 955, 50)}, {Own(5, 0, 950, 450, 89, 12), Own(4, 0, 950, 100, 89, 13)}, Verdict::Explained,
         "after processor 4 stalled 50 ms at 0.955 s", nullptr},
        {"the program's threads ran a little of the second there", kOn, {half}, {Stall(4, 955, 50)},
         {Own(4, 0, 950, 300)}, Verdict::Explained, "", nullptr},
        {"the program's threads ran over the budget, with no stall and nothing late", kOn, {}, {},
         {Own(4, 100, 1100, 600)}, Verdict::ProgramLate,
         "the program was late: the program's own real-time threads ran 600 ms of the 1000 ms from 0.100 s on "
         "processor 4, " + std::string(kBudget) + "; " + kThrottles950,
         "the kernel's runtime or more"},
        {"the program's threads ran over the budget and the runtime", kOn, {}, {}, {Own(4, 100, 1100, 960)},
         Verdict::ProgramLate,
         std::string(kBudget) + ", the kernel's runtime or more: " + kThrottles950, nullptr},
        {"two threads of the program ran almost half a second each on two processors", kOn, {}, {},
         {Own(4, 100, 1100, 450, 89, 12), Own(5, 100, 1100, 450, 89, 13)}, Verdict::Clean, "", nullptr},
        {"a thread of the program ran most of a second, moving between two processors", kOn, {}, {},
         {Own(4, 100, 400, 200), Own(5, 400, 700, 200), Own(4, 700, 1100, 250)}, Verdict::ProgramLate,
         "the program was late: the program's own real-time thread pump (thread 12 of the program) ran 650 ms of "
         "the 1000 ms from 0.100 s, " + std::string(kBudget),
         nullptr},
        // Throttling off: no stall is the program's by it; the budget holds.
        {"throttling off, a stall after the program's threads ran most of the second there", -1, {half},
         {Stall(4, 955, 50)}, {Own(4, 0, 955, 950)}, Verdict::ProgramLate,
         "the program was late: a half of the buffer played before it was written at 0.990 s, and the program's "
         "own real-time threads ran 950 ms of the 1000 ms from -0.045 s on processor 4, " + std::string(kBudget) +
             "; the kernel's real-time throttling is off (sched_rt_runtime_us -1)",
         "stalled 50 ms at 0.955 s after"},
        {"throttling off, a stall after the program's threads ran a little there", -1, {half}, {Stall(4, 955, 50)},
         {Own(4, 0, 955, 300)}, Verdict::Explained, "after processor 4 stalled 50 ms at 0.955 s", nullptr},
        {"throttling off by a runtime of the whole period", 1000000, {half}, {Stall(4, 955, 50)},
         {Own(4, 0, 955, 950)}, Verdict::ProgramLate,
         std::string(kBudget) +
             "; the kernel's real-time throttling is off (sched_rt_runtime_us 1000000, the whole of "
             "sched_rt_period_us)",
         "stalled 50 ms at 0.955 s after"},
        // A runtime tighter than the budget (a control group's): a stall the
        // program caused is the program's, though its load is within budget.
        {"a runtime tighter than half, a stall after the program's threads ran it there", 400000, {half},
         {Stall(4, 955, 50)}, {Own(4, 0, 955, 420)}, Verdict::ProgramLate,
         "the program was late: a half of the buffer played before it was written at 0.990 s, and processor 4 "
         "stalled 50 ms at 0.955 s after the program's own real-time threads ran 420 ms of the 1000 ms before it "
         "there: the kernel lets real-time threads run 400 ms of each 1000 ms on a processor (sched_rt_runtime_us "
         "of sched_rt_period_us) and then throttles them all, the stall watchers too (RT throttling), so a stall "
         "there is the program's own",
         nullptr},
        {"a runtime tighter than half, a load that reaches it", 400000, {}, {}, {Own(4, 100, 1100, 420)},
         Verdict::ProgramLate,
         "the program was late: the program's own real-time threads ran 420 ms of the 1000 ms from 0.100 s on "
         "processor 4, the kernel's runtime or more: the kernel lets real-time threads run 400 ms of each "
         "1000 ms",
         "budget"},
        {"a runtime tighter than half, a stall after the program's threads ran less there", 400000, {half},
         {Stall(4, 955, 50)}, {Own(4, 0, 955, 300)}, Verdict::Explained, "after processor 4 stalled 50 ms at 0.955 s",
         nullptr},
        {"the program's threads at the watchers' priority ran during the stall", kOn, {half}, {Stall(4, 960, 40)},
         {Own(4, 960, 1000, 35, 99)}, Verdict::ProgramLate, "priority ran 35 ms on processor 4 while it stalled",
         nullptr},
        // As /proc gives it between two looks, a thread below the watchers
        // seems to run during a stall; it cannot have.
        {"the program's threads below the watchers' priority between two looks around the stall", kOn, {half},
         {Stall(4, 960, 40)}, {Own(4, 960, 1000, 35)}, Verdict::Explained, "", nullptr},
        {"the program's threads at the watchers' priority ran a little around the stall", kOn, {half},
         {Stall(4, 960, 20)}, {Own(4, 900, 1100, 10, 99)}, Verdict::Explained, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Take take = MakeTake(c.late, c.holds);
        take.ownRuns = c.own;
        take.rtRuntimeUs = c.runtimeUs;
        const Judgement judged = JudgeTake(take, kLimitUs);
        EXPECT_EQ(judged.verdict, c.verdict) << judged.why;
        EXPECT_NE(judged.why.find(c.says), std::string::npos) << "missing: " << c.says << "\nin: " << judged.why;
        if (c.never != nullptr) {
            EXPECT_EQ(judged.why.find(c.never), std::string::npos) << "wrongly says: " << c.never << "\nin: "
                                                                   << judged.why;
        }
        // Throttling is named only as the kernel has it: its real runtime,
        // or off.
        const bool on = c.runtimeUs >= 0 && c.runtimeUs < 1000000;
        if (judged.why.find("throttl") != std::string::npos) {
            const std::string kernels =
                on ? "run " + std::to_string(c.runtimeUs / 1000) + " ms of each 1000 ms" : "throttling is off";
            EXPECT_NE(judged.why.find(kernels), std::string::npos)
                << "names the kernel's throttling otherwise than as " << kernels << ": " << judged.why;
        }
    }
}

// A line of the server's log that names a client late says which client
// that is; the recorder's, that it waits on the program.
TEST(TakeJudgeTest, TheServersLineSaysWhichClientItNames) {
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"JackEngine::XRun: client = mcout42 was not finished, state = Triggered",
         "the client named is the program's (mcout42)"},
        {"JackEngine::XRun: client = mcrec42 was not finished, state = Triggered",
         "the client named is the test's recorder (mcrec42), which the server runs after the program's client in "
         "each period and which waits on it: it is late when the program is"},
        {"JackEngine::XRun: client mcrec42 finished after current callback", "the test's recorder (mcrec42)"},
        {"JackEngine::XRun: client = mcrec421 was not finished, state = Triggered",
         "the client named is neither the program's nor the test's recorder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string who = ServerLineClient(c.line, "mcout42", "mcrec42");
        EXPECT_NE(who.find(c.says), std::string::npos) << who;
    }
}

// Takes are played until one is judged; when the machine explained every
// take, none is judged, and the result says so with every take's figures.
TEST(TakeJudgeTest, TakesArePlayedUntilOneIsJudgedOrEveryOneWasExplained) {
    const Take explained = MakeTake({Late("a half of the buffer played before it was written", 500, 50)},
                                    {Stall(0, 470, 20)});
    const Take clean = MakeTake({}, {Stall(0, 470, 20)});
    const Take late = MakeTake({Late("a half of the buffer played before it was written", 500, 50)}, {});
    const struct {
        const char* what;
        std::vector<const Take*> takes;  // as played, one after the other
        Verdict verdict;
        int played;
    } cases[] = {
        {"every take explained", {&explained, &explained, &explained}, Verdict::Skipped, 3},
        {"a clean take after an explained one", {&explained, &clean, &late}, Verdict::Clean, 2},
        {"a late take after an explained one", {&explained, &late, &clean}, Verdict::ProgramLate, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int told = 0;
        const Played played = JudgeTakes(
            3, kLimitUs, [&](int attempt) { return *c.takes[static_cast<size_t>(attempt - 1)]; },
            [&](int, const std::string&) { ++told; });
        EXPECT_EQ(played.last.verdict, c.verdict) << played.last.why;
        EXPECT_EQ(played.takes, c.played);
        EXPECT_EQ(played.frames.has_value(), c.verdict == Verdict::Clean);
        EXPECT_EQ(told, c.verdict == Verdict::Skipped ? 3 : 1);
        if (c.verdict == Verdict::Skipped) {
            for (const char* take : {"\ntake 1: 1 late", "\ntake 2: 1 late", "\ntake 3: 1 late"})
                EXPECT_NE(played.last.why.find(take), std::string::npos) << played.last.why;
            EXPECT_NE(played.last.why.find("after processor 0 stalled 20 ms at 0.470 s"), std::string::npos)
                << played.last.why;
        }
    }
}

// The closing note counts the takes of the tests of the program's playing,
// and apart from them the planted holds, judged the program's as expected:
// a suite with nothing wrong counts no fault of the program.
TEST(TakeJudgeTest, TheClosingNoteCountsPlantedHoldsApart) {
    const auto played = [](Verdict verdict, int takes) { return Played{std::nullopt, {verdict, ""}, takes}; };
    const struct {
        const char* what;
        std::vector<Played> own;      // the tests of the program's playing
        std::vector<Played> planted;  // the planted holds
        const char* note;
    } cases[] = {
        {"nothing wrong",
         {played(Verdict::Clean, 1), played(Verdict::Clean, 2), played(Verdict::Skipped, 10)},
         {played(Verdict::ProgramLate, 1)},
         "2 judged by their recording, 11 explained by the machine and played again, 0 judged the program's fault; "
         "1 tests skipped as explained in every take; 1 planted hold judged the program's, as expected"},
        {"a late take of the program's own, the planted hold after a take the machine explained",
         {played(Verdict::ProgramLate, 1), played(Verdict::Clean, 1)},
         {played(Verdict::ProgramLate, 2)},
         "1 judged by their recording, 0 explained by the machine and played again, 1 judged the program's fault; "
         "0 tests skipped as explained in every take; 1 planted hold judged the program's, as expected (after 1 "
         "take the machine explained)"},
        {"the planted hold judged clean", {played(Verdict::Clean, 1)}, {played(Verdict::Clean, 1)},
         "1 judged by their recording, 0 explained by the machine and played again, 0 judged the program's fault; "
         "0 tests skipped as explained in every take; 0 planted holds judged the program's, as expected, 1 not"},
        {"two planted holds, one explained in every take", {},
         {played(Verdict::Skipped, 3), played(Verdict::ProgramLate, 1)},
         "0 judged by their recording, 0 explained by the machine and played again, 0 judged the program's fault; "
         "0 tests skipped as explained in every take; 1 planted hold judged the program's, as expected, 1 not "
         "(after 3 takes the machine explained)"},
        {"no planted hold", {played(Verdict::Clean, 1)}, {},
         "1 judged by their recording, 0 explained by the machine and played again, 0 judged the program's fault; "
         "0 tests skipped as explained in every take; no planted hold played"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TakeTally tally;
        for (const Played& p : c.own) tally.Count(p);
        for (const Played& p : c.planted) tally.Count(p, true);
        EXPECT_EQ(ClosingNote(tally), c.note);
    }
}

// A recording read against a made-up sound whose every frame differs: the
// onset, and each place where the recording departs from the sound.
TEST(ToneReadingTest, GapsAreFoundWhereTheRecordingDepartsFromTheTone) {
    constexpr size_t kFrames = 20000;
    std::vector<uint32_t> tone(kFrames + 2, 0);
    for (size_t k = 2; k < tone.size(); ++k) tone[k] = static_cast<uint32_t>(k * 2654435761u) | 1u;
    const ToneReader reader(tone);
    const auto part = [&tone](size_t from, size_t to) {
        return std::vector<uint32_t>(tone.begin() + static_cast<long>(from), tone.begin() + static_cast<long>(to));
    };
    const auto join = [](std::vector<std::vector<uint32_t>> parts) {
        std::vector<uint32_t> all(100, 0);  // leading silence
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    using Gaps = std::vector<std::pair<size_t, size_t>>;
    const struct {
        const char* what;
        std::vector<uint32_t> rec;
        Gaps gaps;
    } cases[] = {
        {"the whole tone", join({part(2, kFrames + 2)}), {}},
        {"a dropout of silence", join({part(2, 3002), std::vector<uint32_t>(500, 0), part(3002, kFrames + 2)}),
         {{3100, 3600}}},
        {"a block played twice", join({part(2, 5002), part(4002, 5002), part(5002, kFrames + 2)}), {{5100, 5101}}},
        {"a block played with the content before it", join({part(2, 5002), part(4002, 5002), part(6002, kFrames + 2)}),
         {{5100, 6101}}},
        {"two dropouts far apart",
         join({part(2, 3002), std::vector<uint32_t>(300, 0), part(3002, 9002), std::vector<uint32_t>(200, 0),
               part(9002, kFrames + 2)}),
         {{3100, 3400}, {9400, 9600}}},
        {"noise to the end", join({part(2, 8002), std::vector<uint32_t>(kFrames, 7)}), {{8100, 8100 + kFrames}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToneReading reading = reader.Read(c.rec, kFrames);
        EXPECT_EQ(reading.onset, 100u);
        EXPECT_EQ(reading.gaps, c.gaps);
    }
    EXPECT_EQ(reader.Read(std::vector<uint32_t>(500, 0), kFrames).onset, ToneReading::kNone);
}

}  // namespace
