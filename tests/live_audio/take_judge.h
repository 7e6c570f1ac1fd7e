// Judging a live take in time. Everything that went late in a take carries
// the span in which it happened and the time before it in which the program
// had to do its part (a LateEvent): a buffer the program counted late, a gap
// in the recording, an xrun the server reported. Everything the machine did
// carries its time too (a Hold, tests/live_audio/machine_watch.h), and so
// does what the program's own real-time threads ran on each processor.
//
// A late event is the machine's doing only when the machine held a
// processor for `limitUs` or longer within the time the program had for it:
// the stalls of one processor and the time other processes' real-time
// threads ran on it, added up for that processor alone (never across
// processors); a thread's time between two looks is spread evenly over
// them, and only the part that falls in the window counts. The take is then
// Explained and played again. So is a late event whose window begins inside
// a stall long enough to explain it, or within the event's own deadline
// after the stall's end: the program catching up after the stall.
// A late event with no such hold is the program's, whatever happened
// elsewhere in the take: ProgramLate, naming its time and the nearest stall.
// A server xrun forgives nothing by itself: the server's threads run below
// the program's, so an xrun with no stall at its time is the program's too.
//
// The program's own doing forgives nothing, and fails the take, late events
// or not. Its real-time threads keep to a load budget: half of the kernel's
// real-time period (sched_rt_period_us) on a processor. That leaves the other
// half to the server and the rest of the machine, and keeps the program clear
// of the kernel's throttling wherever the period's boundaries fall. A take in
// which the program's real-time threads ran more than the budget within a
// span of the period on one processor, or one of them wherever it ran (a
// thread that moves between processors as others preempt it runs its time on
// neither alone), is ProgramLate.
//
// The kernel's throttling is another limit: it lets the real-time threads of
// a processor run sched_rt_runtime_us of each sched_rt_period_us and then
// holds them all there, the stall watchers too, for the rest of the period;
// a runtime of -1 (or of the whole period) turns it off. Where it is on, a
// stall of a processor on which the program's own real-time threads ran the
// kernel's runtime or more in the period before it is the program's, and so
// is a take in which they ran that much, stalls or not (the kernel throttles
// or not by where the period's boundaries fall). Where a control group's
// runtime is tighter than the budget, it is this limit, not the budget, that
// charges such a stall to the program; where throttling is off, no stall is
// charged to the program by it.
//
// A stall is the program's as well when its real-time threads at the
// watchers' own priority ran half the stall or more during it (below it they
// cannot run then). A take with stalls of the machine and nothing late in it
// is Clean, and judged by what was recorded. Where the stall watchers lack
// real-time priority, a stall may be the program's own and nothing is
// forgiven (Unforgiven).
//
// JudgeTakes plays takes until one is judged: a clean one, or one whose
// fault is the program's. When every take played had its late events
// explained by the machine, none could be judged: the result is Skipped,
// with every take's figures, never a pass nor a failure of the program.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/live_audio/machine_watch.h"

// Something that went late, and when.
struct LateEvent {
    std::string what;  // "a half of the buffer played before it was written", ...
    long fromUs = 0;   // it happened between these times (steady clock)
    long toUs = 0;
    long windowUs = 0;  // how long before that the program had to do its part
};

// A take: what went late in it, what the machine did meanwhile, and what the
// server received while the test tone played.
struct Take {
    long startUs = 0;  // the device opened
    std::vector<LateEvent> late;
    std::vector<Hold> holds;  // stalls and other processes' real-time threads
    std::vector<Hold> ownRuns;  // what the program's own real-time threads ran, by processor
    long rtPeriodUs = 1000000;  // the kernel's real-time period and the time real-time threads may run in it
    long rtRuntimeUs = 950000;  // (-1: throttling is off)
    int watcherPriority = 99;   // the stall watchers' real-time priority
    bool watchersRealTime = true;
    std::string watchersWhy;  // why not, when the stall watchers lacked real-time priority
    std::string serverSaid;   // the server's log lines naming a client late
    std::vector<uint32_t> frames;
};

enum class Verdict {
    Clean,        // nothing went late: the take is judged by what was recorded
    Explained,    // every late event had the machine holding a processor before it: played again
    ProgramLate,  // something went late with no hold of the machine before it
    Unforgiven,   // something went late, and the stall watchers cannot say whose fault it was
    Skipped,      // (JudgeTakes) no take could be judged: every one was explained
};

inline std::ostream& operator<<(std::ostream& os, Verdict v) {
    const char* const names[] = {"clean", "explained", "program late", "unforgiven", "skipped"};
    return os << names[static_cast<int>(v)];
}

struct Judgement {
    Verdict verdict = Verdict::Clean;
    std::string why;
};

namespace take_judge {

inline std::string Ms(long us) { return std::to_string((us + (us < 0 ? -500 : 500)) / 1000) + " ms"; }

// A time as seconds into the take, to the millisecond.
inline std::string At(long us, long startUs) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(us - startUs) / 1e6);
    return text;
}

inline std::string Describe(const Hold& h, long startUs) {
    if (h.kind == Hold::kStall)
        return "processor " + std::to_string(h.cpu) + " stalled " + Ms(h.heldUs) + " at " + At(h.fromUs, startUs);
    return h.who + " ran " + Ms(h.heldUs) + " on processor " + std::to_string(h.cpu) + " between " +
           At(h.fromUs, startUs) + " and " + At(h.toUs, startUs);
}

inline long Overlap(long aFrom, long aTo, long bFrom, long bTo) {
    return std::max(0L, std::min(aTo, bTo) - std::max(aFrom, bFrom));
}

// The part of a hold that falls within [fromUs, toUs]: its time spread
// evenly over its span (a stall's is the whole span).
inline long Share(const Hold& h, long fromUs, long toUs) {
    const long overlap = Overlap(h.fromUs, h.toUs, fromUs, toUs);
    if (overlap == 0) return 0;
    const long span = h.toUs - h.fromUs;
    return std::min(overlap, h.heldUs * overlap / span);
}

// How long the machine held a processor within [fromUs, toUs]: the most
// that the holds of one processor add up to; and the hold that gave the
// most of it.
struct Held {
    long us = 0;
    const Hold* most = nullptr;
};
inline Held HeldWithin(const std::vector<Hold>& holds, long fromUs, long toUs) {
    std::map<int, long> byCpu;
    Held held;
    long mostUs = 0;
    for (const Hold& h : holds) {
        const long part = Share(h, fromUs, toUs);
        if (part == 0) continue;
        held.us = std::max(held.us, byCpu[h.cpu] += part);
        if (part > mostUs) {
            mostUs = part;
            held.most = &h;
        }
    }
    return held;
}

// How long the program's own real-time threads (of `priority` or above)
// ran on `cpu` within [fromUs, toUs].
inline long RanOn(const std::vector<Hold>& runs, int cpu, long fromUs, long toUs, int priority = 0) {
    long ran = 0;
    for (const Hold& r : runs)
        if (r.cpu == cpu && r.priority >= priority) ran += Share(r, fromUs, toUs);
    return ran;
}

// The most the program's own real-time threads ran within a span of the
// kernel's real-time period: on one processor, all of them (`who` empty),
// or one thread, wherever it ran (a thread that moves between processors
// as others preempt it runs its time on neither alone).
struct OwnLoad {
    int cpu = -1;
    std::string who;
    long fromUs = 0;
    long toUs = 0;
    long ranUs = 0;
};
inline OwnLoad HeaviestOwnLoad(const Take& take) {
    OwnLoad most;
    // Spans ending where a run ends, or starting where one starts.
    std::set<std::pair<int, long>> cpuEnds;
    std::set<std::pair<std::string, long>> threadEnds;
    for (const Hold& r : take.ownRuns) {
        for (const long to : {r.toUs, r.fromUs + take.rtPeriodUs}) {
            cpuEnds.insert({r.cpu, to});
            threadEnds.insert({r.who, to});
        }
    }
    for (const auto& [cpu, to] : cpuEnds) {
        const long ran = RanOn(take.ownRuns, cpu, to - take.rtPeriodUs, to);
        if (ran > most.ranUs) most = {cpu, "", to - take.rtPeriodUs, to, ran};
    }
    for (const auto& [who, to] : threadEnds) {
        long ran = 0;
        for (const Hold& r : take.ownRuns)
            if (r.who == who) ran += Share(r, to - take.rtPeriodUs, to);
        if (ran > most.ranUs) most = {-1, who, to - take.rtPeriodUs, to, ran};
    }
    return most;
}

// Whether the kernel throttles real-time threads, and what it lets them run.
inline bool Throttles(const Take& take) { return take.rtRuntimeUs >= 0 && take.rtRuntimeUs < take.rtPeriodUs; }
inline std::string Throttling(const Take& take) {
    if (take.rtRuntimeUs < 0)
        return "the kernel's real-time throttling is off (sched_rt_runtime_us " + std::to_string(take.rtRuntimeUs) +
               ")";
    if (!Throttles(take))
        return "the kernel's real-time throttling is off (sched_rt_runtime_us " + std::to_string(take.rtRuntimeUs) +
               ", the whole of sched_rt_period_us)";
    return "the kernel lets real-time threads run " + Ms(take.rtRuntimeUs) + " of each " + Ms(take.rtPeriodUs) +
           " on a processor (sched_rt_runtime_us of sched_rt_period_us) and then throttles them all, the stall "
           "watchers too (RT throttling)";
}
// Whether the kernel throttles the real-time threads of a processor on
// which the program's own ran `ranUs` of a period.
inline bool ThrottledBy(const Take& take, long ranUs) {
    return Throttles(take) && ranUs > 0 && ranUs >= take.rtRuntimeUs;
}

// The program's load budget: what its real-time threads may run of each
// real-time period on a processor.
inline long BudgetUs(const Take& take) { return take.rtPeriodUs / 2; }

// Why a stall is the program's own doing, or "" when it is the machine's.
inline std::string ProgramsStall(const Take& take, const Hold& stall) {
    const long before = RanOn(take.ownRuns, stall.cpu, stall.fromUs - take.rtPeriodUs, stall.fromUs);
    if (ThrottledBy(take, before))
        return Describe(stall, take.startUs) + " after the program's own real-time threads ran " + Ms(before) +
               " of the " + Ms(take.rtPeriodUs) + " before it there: " + Throttling(take) +
               ", so a stall there is the program's own";
    // Below the watcher's priority, a thread of the program cannot run while
    // the watcher waits for its processor: what /proc gives between two looks
    // only seems to fall into the stall. A thread at the watcher's priority
    // can, and holds it off.
    const long during = RanOn(take.ownRuns, stall.cpu, stall.fromUs, stall.toUs, take.watcherPriority);
    if (during * 2 >= stall.heldUs)
        return "the program's own real-time threads at the stall watchers' priority ran " + Ms(during) +
               " on processor " + std::to_string(stall.cpu) + " while it stalled, and held the watcher off: " +
               Describe(stall, take.startUs);
    return "";
}

// The hold of 1 ms or more nearest to [fromUs, toUs], or none.
inline const Hold* Nearest(const std::vector<Hold>& holds, long fromUs, long toUs) {
    const Hold* nearest = nullptr;
    long best = 0;
    for (const Hold& h : holds) {
        if (h.heldUs < 1000) continue;
        const long distance = h.toUs < fromUs ? fromUs - h.toUs : h.fromUs > toUs ? h.fromUs - toUs : 0;
        if (nearest == nullptr || distance < best || (distance == best && h.heldUs > nearest->heldUs)) {
            nearest = &h;
            best = distance;
        }
    }
    return nearest;
}

// Everything that went late in the take, and every hold of the machine of
// 1 ms or more, by time.
inline std::string Seen(const Take& take, const std::vector<LateEvent>& late) {
    std::string seen = "\nwhat went late in the take:";
    for (const LateEvent& e : late)
        seen += "\n  " + At(e.fromUs, take.startUs) + " to " + At(e.toUs, take.startUs) + ": " + e.what + " (had " +
                Ms(e.windowUs) + ")";
    seen += "\nwhat the machine held (1 ms or more):";
    size_t shown = 0;
    for (const Hold& h : take.holds)
        if (h.heldUs >= 1000 && ++shown <= 200) seen += "\n  " + Describe(h, take.startUs);
    if (shown == 0) seen += " nothing";
    if (shown > 200) seen += "\n  (and " + std::to_string(shown - 200) + " more)";
    return seen;
}

}  // namespace take_judge

// The span before a late event in which a hold of the machine explains it:
// the time the program had, and a millisecond either side for the watchers'
// own timing.
inline std::pair<long, long> ExplainingSpan(const LateEvent& e) {
    return {e.fromUs - e.windowUs - 1000, e.toUs + 1000};
}

inline Judgement JudgeTake(const Take& take, long limitUs) {
    using namespace take_judge;
    const std::string said = take.serverSaid.empty() ? "" : "\nthe server said:\n" + take.serverSaid;
    if (!take.watchersRealTime) {
        if (take.late.empty()) return {Verdict::Clean, ""};
        std::string what;
        for (const LateEvent& e : take.late) what += "; " + e.what + " at " + At(e.toUs, take.startUs);
        return {Verdict::Unforgiven, "nothing late is forgiven as the machine's doing: " + take.watchersWhy +
                                         ", so a stall they see may be the program's own" + what + said};
    }
    std::vector<LateEvent> late = take.late;
    std::stable_sort(late.begin(), late.end(), [](const LateEvent& a, const LateEvent& b) { return a.toUs < b.toUs; });

    // The stalls the program caused forgive nothing, and fail the take.
    std::vector<Hold> machine;
    std::string programs;
    for (const Hold& h : take.holds) {
        const std::string why = h.kind == Hold::kStall ? ProgramsStall(take, h) : "";
        if (why.empty()) machine.push_back(h);
        else if (programs.empty()) programs = why;
    }
    // So does a load of the program's real-time threads over their budget,
    // or one the kernel throttles, whether or not it did so in the take.
    const OwnLoad load = HeaviestOwnLoad(take);
    const bool overBudget = load.ranUs > BudgetUs(take);
    const bool throttled = ThrottledBy(take, load.ranUs);
    if (programs.empty() && (overBudget || throttled))
        programs = (load.who.empty() ? "the program's own real-time threads"
                                     : "the program's own real-time thread " + load.who) +
                   " ran " + Ms(load.ranUs) + " of the " + Ms(take.rtPeriodUs) + " from " +
                   At(load.fromUs, take.startUs) +
                   (load.who.empty() ? " on processor " + std::to_string(load.cpu) : "") +
                   (overBudget ? ", over the program's load budget of half the real-time period (" +
                                     Ms(BudgetUs(take)) + " of each " + Ms(take.rtPeriodUs) + " on a processor)"
                               : "") +
                   (throttled ? ", the kernel's runtime or more: " : "; ") + Throttling(take);
    if (!programs.empty()) {
        const std::string first =
            late.empty() ? "" : late.front().what + " at " + At(late.front().toUs, take.startUs) + ", and ";
        return {Verdict::ProgramLate, "the program was late: " + first + programs + said + Seen(take, late)};
    }
    if (late.empty()) return {Verdict::Clean, ""};

    std::string explained;
    for (const LateEvent& e : late) {
        const auto [from, to] = ExplainingSpan(e);
        const Held held = HeldWithin(machine, from, to);
        if (held.us >= limitUs) {
            explained += (explained.empty() ? "" : "; ") + e.what + " at " + At(e.toUs, take.startUs) + ", after " +
                         Describe(*held.most, take.startUs);
            continue;
        }
        // The aftermath of a stall long enough to explain a late event: the
        // event's window begins inside it or within the event's deadline
        // after its end.
        const long windowStart = e.fromUs - e.windowUs;
        const Hold* before = nullptr;
        for (const Hold& h : machine)
            if (h.kind == Hold::kStall && h.heldUs >= limitUs && h.fromUs <= windowStart &&
                windowStart <= h.toUs + e.windowUs && (before == nullptr || h.toUs > before->toUs))
                before = &h;
        if (before != nullptr) {
            explained += (explained.empty() ? "" : "; ") + e.what + " at " + At(e.toUs, take.startUs) +
                         ", in the aftermath of " + Describe(*before, take.startUs) +
                         (windowStart <= before->toUs ? " (its window began in the stall)"
                                                      : " (its window began " + Ms(windowStart - before->toUs) +
                                                            " after the stall ended)");
            continue;
        }
        std::string nearest = "no stall of the machine in the take (of 1 ms or more)";
        if (const Hold* n = Nearest(machine, from, to)) {
            nearest = "the nearest: " + Describe(*n, take.startUs);
            if (n->toUs < from) nearest += ", " + Ms(from - n->toUs) + " before that";
            else if (n->fromUs > to) nearest += ", " + Ms(n->fromUs - to) + " after it";
        }
        return {Verdict::ProgramLate, "the program was late: " + e.what + " at " + At(e.toUs, take.startUs) +
                                          ", and the machine held no processor for " + Ms(limitUs) +
                                          " or more in the " + Ms(e.windowUs) + " before it (held " + Ms(held.us) +
                                          "; " + nearest + ")" + said + Seen(take, late)};
    }
    return {Verdict::Explained, std::to_string(take.late.size()) + " late, each after a hold of the machine: " +
                                    explained};
}

// Which client a line of the server's log names, in words: the program's
// client (named `program` on the server) or the test's recorder (`recorder`),
// which the server runs after the program's client in each period, since it
// takes the program's output: it waits on the program, and is named late
// when the program is.
inline std::string ServerLineClient(const std::string& line, const std::string& program, const std::string& recorder) {
    const auto names = [&line](const std::string& name) {
        for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
            const size_t end = at + name.size();
            const bool startsWord = at == 0 || !std::isalnum(static_cast<unsigned char>(line[at - 1]));
            const bool endsWord = end == line.size() || !std::isalnum(static_cast<unsigned char>(line[end]));
            if (startsWord && endsWord) return true;
        }
        return false;
    };
    if (!program.empty() && names(program)) return "the client named is the program's (" + program + ")";
    if (!recorder.empty() && names(recorder))
        return "the client named is the test's recorder (" + recorder +
               "), which the server runs after the program's client in each period and which waits on it: it is "
               "late when the program is";
    return "the client named is neither the program's nor the test's recorder";
}

// What came of playing takes until one was judged: the recording of a clean
// take, or nothing; the judgement (of the last take, or Skipped with every
// take's figures); how many takes were played.
struct Played {
    std::optional<std::vector<uint32_t>> frames;
    Judgement last;
    int takes = 0;
};

// Plays up to `tries` takes with `play` (given the take's number) and judges
// each against `limitUs`; `told`, when given, hears of each explained take.
inline Played JudgeTakes(int tries, long limitUs, const std::function<Take(int)>& play,
                         const std::function<void(int, const std::string&)>& told = {}) {
    Played played;
    std::string figures;
    for (int attempt = 1; attempt <= tries; ++attempt) {
        Take take = play(attempt);
        ++played.takes;
        played.last = JudgeTake(take, limitUs);
        if (played.last.verdict == Verdict::Clean) {
            played.frames = std::move(take.frames);
            return played;
        }
        if (played.last.verdict != Verdict::Explained) return played;
        figures += "\ntake " + std::to_string(attempt) + ": " + played.last.why;
        if (told) told(attempt, played.last.why);
    }
    played.last = {Verdict::Skipped, "no take could be judged: in each of " + std::to_string(tries) +
                                         " takes the machine held a processor before everything that went "
                                         "late" + figures};
    return played;
}

// The takes of a suite, for its closing note: those of the tests of the
// program's playing, and apart from them those of tests that plant a hold
// of the program's audio thread and expect it judged the program's, so that
// a suite with nothing wrong counts no take of the program's own as its
// fault.
struct TakeTally {
    int clean = 0;        // judged by their recording
    int explained = 0;    // explained by the machine and played again
    int programLate = 0;  // judged the program's fault
    int skipped = 0;      // tests skipped, the machine having explained every take
    int planted = 0;           // planted holds played
    int plantedJudged = 0;     // of them, judged the program's
    int plantedExplained = 0;  // takes of theirs explained by the machine and played again

    void Count(const Played& played, bool plantedHold = false) {
        const int explainedTakes = played.takes - (played.last.verdict == Verdict::Skipped ? 0 : 1);
        if (plantedHold) {
            ++planted;
            plantedExplained += explainedTakes;
            if (played.last.verdict == Verdict::ProgramLate) ++plantedJudged;
            return;
        }
        explained += explainedTakes;
        if (played.last.verdict == Verdict::Clean) ++clean;
        if (played.last.verdict == Verdict::ProgramLate) ++programLate;
        if (played.last.verdict == Verdict::Skipped) ++skipped;
    }
};

inline std::string ClosingNote(const TakeTally& t) {
    std::string note = std::to_string(t.clean) + " judged by their recording, " + std::to_string(t.explained) +
                       " explained by the machine and played again, " + std::to_string(t.programLate) +
                       " judged the program's fault; " + std::to_string(t.skipped) +
                       " tests skipped as explained in every take; ";
    if (t.planted == 0) return note + "no planted hold played";
    note += std::to_string(t.plantedJudged) + (t.plantedJudged == 1 ? " planted hold" : " planted holds") +
            " judged the program's, as expected";
    if (t.plantedJudged < t.planted) note += ", " + std::to_string(t.planted - t.plantedJudged) + " not";
    if (t.plantedExplained > 0)
        note += " (after " + std::to_string(t.plantedExplained) +
                (t.plantedExplained == 1 ? " take" : " takes") + " the machine explained)";
    return note;
}
