// A JACK client with two audio input ports that records what reaches them, on
// the server the environment names (JACK_DEFAULT_SERVER), for a test to hear
// the program's output with; and the figures by which a recording holds the
// engine's test tone (a 440 Hz sine, amplitude 5,120, on both channels).
//
// A client of the test's own whose server has gone must be closed before the
// process opens another client (platform/jack/jack_client.h says why): Close()
// does that at once.
#pragma once

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/jack/server_buffer_reads.h"

class ToneRecorder {
public:
    static constexpr size_t kMaxFrames = 44100 * 4;

    // A client named `name`; not Running() when no server answers.
    explicit ToneRecorder(const std::string& name) {
        client_ = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (client_ == nullptr) return;
        in_[0] = jack_port_register(client_, "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        in_[1] = jack_port_register(client_, "in_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, Process, this);
        jack_activate(client_);
        name_ = jack_get_client_name(client_);
    }
    ~ToneRecorder() { Close(); }
    ToneRecorder(const ToneRecorder&) = delete;
    ToneRecorder& operator=(const ToneRecorder&) = delete;

    bool Running() const { return client_ != nullptr; }
    void Close() {
        if (client_ != nullptr) jack_client_close(client_);
        client_ = nullptr;
    }

    // Connects the output ports `left` and `right` (full names) to the inputs.
    bool ConnectFrom(const std::string& left, const std::string& right) {
        if (client_ == nullptr) return false;
        const int l = jack_connect(client_, left.c_str(), jack_port_name(in_[0]));
        const int r = jack_connect(client_, right.c_str(), jack_port_name(in_[1]));
        return (l == 0 || l == EEXIST) && (r == 0 || r == EEXIST);
    }
    // The output ports of client `client` on the server, sorted by name.
    std::vector<std::string> OutputPortsOf(const std::string& client) const {
        std::vector<std::string> names;
        if (client_ == nullptr) return names;
        const char** ports = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        const std::string prefix = client + ":";
        for (size_t i = 0; ports != nullptr && ports[i] != nullptr; ++i)
            if (std::string(ports[i]).rfind(prefix, 0) == 0) names.emplace_back(ports[i]);
        jack_free(ports);
        std::sort(names.begin(), names.end());
        return names;
    }
    // What the port `port` (full name) is connected to, sorted.
    std::vector<std::string> ConnectionsOf(const std::string& port) const {
        std::vector<std::string> to;
        jack_port_t* p = client_ != nullptr ? jack_port_by_name(client_, port.c_str()) : nullptr;
        const char** other = p != nullptr ? jack_port_get_all_connections(client_, p) : nullptr;
        for (size_t i = 0; other != nullptr && other[i] != nullptr; ++i) to.emplace_back(other[i]);
        jack_free(other);
        std::sort(to.begin(), to.end());
        return to;
    }

    // Records from now on, from the first frame that is not silence, up to
    // kMaxFrames frames (left in the low half of each word).
    void Record() {
        recording_.store(false, std::memory_order_release);
        count_.store(0, std::memory_order_release);
        recording_.store(true, std::memory_order_release);
    }
    size_t Count() const { return count_.load(std::memory_order_acquire); }
    std::vector<uint32_t> Frames() const {
        return std::vector<uint32_t>(frames_.begin(), frames_.begin() + static_cast<long>(Count()));
    }

private:
    static int Process(jack_nframes_t n, void* arg) {
        auto* r = static_cast<ToneRecorder*>(arg);
        if (!r->recording_.load(std::memory_order_acquire)) return 0;
        const auto* l = static_cast<const float*>(jack_port_get_buffer(r->in_[0], n));
        const auto* rt = static_cast<const float*>(jack_port_get_buffer(r->in_[1], n));
        size_t c = r->count_.load(std::memory_order_relaxed);
        MC_SERVER_BUFFER_READS_BEGIN();
        for (jack_nframes_t i = 0; i < n && c < kMaxFrames; ++i) {
            const auto left = static_cast<int16_t>(std::lrintf(l[i] * 32768.0f));
            const auto right = static_cast<int16_t>(std::lrintf(rt[i] * 32768.0f));
            const uint32_t w = static_cast<uint16_t>(left) | (static_cast<uint32_t>(static_cast<uint16_t>(right)) << 16);
            if (c == 0 && w == 0) continue;  // the silence before the sound
            r->frames_[c++] = w;
        }
        MC_SERVER_BUFFER_READS_END();
        r->count_.store(c, std::memory_order_release);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* in_[2] = {nullptr, nullptr};
    std::string name_;
    std::vector<uint32_t> frames_ = std::vector<uint32_t>(kMaxFrames);
    std::atomic<size_t> count_{0};
    std::atomic<bool> recording_{false};
};

// Whether a recording holds the engine's test tone, steady after its fade-in,
// for a tenth of a second at least: both channels the same, the left one
// peaking at the tone's amplitude (5,120, give or take the rounding of its
// sine) and crossing zero upwards 44 times (440 Hz). The tenths looked at
// begin every hundredth of a second, the last first (what the device played
// before the tone, and a period a busy machine let run dry, are passed over).
// Empty when it does, else what the last tenth holds instead.
inline std::string DepartureFromTheTestTone(const std::vector<uint32_t>& rec) {
    constexpr size_t kTenth = 4410, kStep = 441;
    if (rec.size() < kTenth + 1) return "only " + std::to_string(rec.size()) + " frames of sound were recorded";
    std::string last;
    for (size_t end = rec.size();; end -= kStep) {
        int peak = 0, crossings = 0;
        bool sameChannels = true;
        for (size_t i = end - kTenth; i < end; ++i) {
            const auto left = static_cast<int16_t>(rec[i] & 0xFFFF), before = static_cast<int16_t>(rec[i - 1] & 0xFFFF);
            sameChannels = sameChannels && (rec[i] >> 16) == (rec[i] & 0xFFFF);
            peak = std::max(peak, std::abs(static_cast<int>(left)));
            if (before < 0 && left >= 0) ++crossings;
        }
        if (sameChannels && peak >= 5110 && peak <= 5120 && std::abs(crossings - 44) <= 1) return "";
        if (last.empty())
            last = "a sound peaking at " + std::to_string(peak) + ", crossing zero upwards " +
                   std::to_string(crossings) + " times in its last tenth of a second" +
                   (sameChannels ? "" : ", the channels differing");
        if (end < kTenth + 1 + kStep) break;
    }
    return last;
}
