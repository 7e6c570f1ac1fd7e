// Judging a live take in time. Everything that went late in a take carries
// the span in which it happened and the time before it in which the program
// had to do its part (a LateEvent): a buffer the program counted late, a gap
// in the recording, an xrun the server reported. Everything the machine did
// carries its time too (a Hold, tests/live_audio/machine_watch.h).
//
// A late event is the machine's doing only when the machine held a
// processor for `limitUs` or longer within the time the program had for it
// (the stalls of one processor added up, or the processor time of other
// processes' real-time threads): then the take is Explained and played
// again. A late event with no such hold is the program's, whatever happened
// elsewhere in the take: ProgramLate, naming its time and the nearest stall.
// A server xrun forgives nothing by itself: the server's threads run below
// the program's, so an xrun with no stall at its time is the program's too.
// A take with stalls and nothing late in it is Clean, and judged by what was
// recorded. Where the stall watchers lack real-time priority, a stall may be
// the program's own and nothing is forgiven (Unforgiven).
//
// JudgeTakes plays takes until one is judged: a clean one, or one whose
// fault is the program's. When every take played had its late events
// explained by the machine, none could be judged: the result is Skipped,
// with every take's figures, never a pass nor a failure of the program.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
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
    if (h.cpu >= 0) return "processor " + std::to_string(h.cpu) + " stalled " + Ms(h.heldUs) + " at " + At(h.fromUs, startUs);
    return h.who + " ran " + Ms(h.heldUs) + " between " + At(h.fromUs, startUs) + " and " + At(h.toUs, startUs);
}

inline long Overlap(long aFrom, long aTo, long bFrom, long bTo) {
    return std::max(0L, std::min(aTo, bTo) - std::max(aFrom, bFrom));
}

// How long the machine held a processor within [fromUs, toUs]: the most
// that the stalls of one processor add up to, or the processor time of
// other processes' real-time threads, whichever is more; and the hold that
// gave the most of it.
struct Held {
    long us = 0;
    const Hold* most = nullptr;
};
inline Held HeldWithin(const std::vector<Hold>& holds, long fromUs, long toUs) {
    std::map<int, long> byCpu;  // -1: other processes' threads
    Held held;
    long mostUs = 0;
    for (const Hold& h : holds) {
        const long part = std::min(h.heldUs, Overlap(h.fromUs, h.toUs, fromUs, toUs));
        if (part == 0) continue;
        held.us = std::max(held.us, byCpu[h.cpu] += part);
        if (part > mostUs) {
            mostUs = part;
            held.most = &h;
        }
    }
    return held;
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
    if (take.late.empty()) return {Verdict::Clean, ""};
    const std::string said = take.serverSaid.empty() ? "" : "\nthe server said:\n" + take.serverSaid;
    if (!take.watchersRealTime) {
        std::string what;
        for (const LateEvent& e : take.late) what += "; " + e.what + " at " + At(e.toUs, take.startUs);
        return {Verdict::Unforgiven, "nothing late is forgiven as the machine's doing: " + take.watchersWhy +
                                         ", so a stall they see may be the program's own" + what + said};
    }
    std::vector<LateEvent> late = take.late;
    std::stable_sort(late.begin(), late.end(), [](const LateEvent& a, const LateEvent& b) { return a.toUs < b.toUs; });
    std::string explained;
    for (const LateEvent& e : late) {
        const auto [from, to] = ExplainingSpan(e);
        const Held held = HeldWithin(take.holds, from, to);
        if (held.us < limitUs) {
            std::string nearest = "no stall of the machine in the take (of 1 ms or more)";
            if (const Hold* n = Nearest(take.holds, from, to)) {
                nearest = "the nearest: " + Describe(*n, take.startUs);
                if (n->toUs < from) nearest += ", " + Ms(from - n->toUs) + " before that";
                else if (n->fromUs > to) nearest += ", " + Ms(n->fromUs - to) + " after it";
            }
            return {Verdict::ProgramLate, "the program was late: " + e.what + " at " + At(e.toUs, take.startUs) +
                                              ", and the machine held no processor for " + Ms(limitUs) +
                                              " or more in the " + Ms(e.windowUs) + " before it (held " +
                                              Ms(held.us) + "; " + nearest + ")" + said + Seen(take, late)};
        }
        explained += (explained.empty() ? "" : "; ") + e.what + " at " + At(e.toUs, take.startUs) + ", after " +
                     Describe(*held.most, take.startUs);
    }
    return {Verdict::Explained, std::to_string(take.late.size()) + " late, each after a hold of the machine: " +
                                    explained};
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
