// A MIDI output port on a JACK server, made with the JACK API itself: a client
// of the program's own (platform/jack/jack_client.h) with one output port,
// connected to the port it plays to. It closes safely while the server runs
// it: the client is stopped first (its process thread no longer runs once
// that returns), and only then do its port and its message queue go. So a
// closed output leaves the server at once, and none is left open at the
// program's end. (The MIDI library's JACK output frees its message queue, and
// unregisters its port, while its process thread may still run a period:
// closing one crashed now and then.) Once its server has gone, it takes no
// message, and its close waits for nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/jack/jack_client.h"

class JackMidiOut {
public:
    // A client named `client` (JACK numbers a taken name on) with one MIDI
    // output port `port`, active and connected to the server's port `target`
    // (its full name); null when any of that fails, with nothing left open.
    static std::unique_ptr<JackMidiOut> Open(const char* client, const char* port, const std::string& target);
    ~JackMidiOut();
    JackMidiOut(const JackMidiOut&) = delete;
    JackMidiOut& operator=(const JackMidiOut&) = delete;

    // Queues one short message (1 to 3 bytes) for the next period; called by
    // one thread only. False, and the message dropped, when the queue is
    // full, the message is no short one, or the server has gone.
    bool Send(const uint8_t* bytes, size_t count);
    // True once the output's server has gone away.
    bool ServerGone() const { return client_->ServerGone(); }

private:
    JackMidiOut() = default;
    static int Process(jack_nframes_t frames, void* self);

    std::unique_ptr<JackClient> client_;
    jack_port_t* port_ = nullptr;
    // The queue: the sender publishes a message by a release store of the
    // head, the process thread frees it by a release store of the tail. A
    // message is its bytes, low byte first, and their count in the top byte.
    static constexpr uint32_t kQueue = 1024;
    std::array<uint32_t, kQueue> queue_{};
    std::atomic<uint32_t> head_{0};
    std::atomic<uint32_t> tail_{0};
};
