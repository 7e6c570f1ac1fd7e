// Reading a recording against the sound that should have been played: where
// it starts, and every place where it departs from that sound.
//
// The recording is silence, then the sound (`tone`, whose first two frames
// are silent too). From the first frame that is not silence on, each frame
// is compared with the sound. Where they differ (a dropout of silence, a
// half played again with its old content, a jump) the reading is a gap, and
// the comparison finds its place again: the first point from which 64 frames
// of the recording match 64 frames of the sound, anywhere in it, nearest to
// where the sound would have gone on. Gaps closer than `mergeFrames` are one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

struct ToneReading {
    static constexpr size_t kNone = static_cast<size_t>(-1);
    size_t onset = kNone;  // the first frame of the recording that is not silence
    size_t compared = 0;   // frames of the sound compared (at most `compare`)
    // The gaps, as spans of recording frames [first, last).
    std::vector<std::pair<size_t, size_t>> gaps;
};

class ToneReader {
public:
    static constexpr size_t kMatch = 64;  // frames that must match to find the sound again

    explicit ToneReader(std::vector<uint32_t> tone) : tone_(std::move(tone)) {
        for (size_t k = 0; k + kMatch <= tone_.size(); ++k) at_[Key(tone_.data() + k)].push_back(k);
    }

    // Reads `rec` against the first `compare` frames of the sound after its
    // two silent ones.
    ToneReading Read(const std::vector<uint32_t>& rec, size_t compare, size_t mergeFrames = 2048) const {
        ToneReading reading;
        size_t r = 0;
        while (r < rec.size() && rec[r] == 0) ++r;
        if (r == rec.size()) return reading;
        reading.onset = r;
        const size_t end = std::min(tone_.size(), compare + 2);
        size_t k = 2;
        while (k < end && r < rec.size()) {
            if (rec[r] == tone_[k]) {
                ++r;
                ++k;
                continue;
            }
            const size_t from = r;
            const auto found = FindAgain(rec, r, k, end);
            const size_t to = found ? std::max(found->first, from + 1) : rec.size();
            if (!reading.gaps.empty() && from - reading.gaps.back().second < mergeFrames)
                reading.gaps.back().second = to;
            else
                reading.gaps.emplace_back(from, to);
            if (!found) break;
            k = found->second + (found->first < to ? to - found->first : 0);
            r = to;
        }
        reading.compared = k - 2;
        return reading;
    }

private:
    static uint64_t Key(const uint32_t* w) {
        return (uint64_t{w[0]} * 0x9E3779B97F4A7C15ull) ^ (uint64_t{w[1]} << 32 | w[2]) ^ (uint64_t{w[3]} * 31);
    }

    // From recording frame `r` on, the first frame at which kMatch frames
    // match the sound, and where in the sound: the place nearest to where
    // the sound would have gone on, `k` at `r`.
    std::optional<std::pair<size_t, size_t>> FindAgain(const std::vector<uint32_t>& rec, size_t r, size_t k,
                                                       size_t end) const {
        for (size_t r2 = r; r2 + kMatch <= rec.size(); ++r2) {
            const auto candidates = at_.find(Key(rec.data() + r2));
            if (candidates == at_.end()) continue;
            const long expected = static_cast<long>(k + (r2 - r));
            std::optional<size_t> best;
            for (const size_t k2 : candidates->second) {
                if (k2 + kMatch > end || (r2 == r && k2 == k)) continue;
                if (!std::equal(rec.begin() + static_cast<long>(r2), rec.begin() + static_cast<long>(r2 + kMatch),
                                tone_.begin() + static_cast<long>(k2)))
                    continue;
                if (!best || std::labs(static_cast<long>(k2) - expected) < std::labs(static_cast<long>(*best) - expected))
                    best = k2;
            }
            if (best) return std::make_pair(r2, *best);
        }
        return std::nullopt;
    }

    std::vector<uint32_t> tone_;
    std::unordered_map<uint64_t, std::vector<size_t>> at_;
};
