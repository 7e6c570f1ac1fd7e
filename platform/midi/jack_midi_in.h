// A MIDI input port on a JACK server, made with the JACK API itself: a client
// of the program's own (platform/jack/jack_client.h) with one input port,
// connected from the port it listens to. Each MIDI event of a period reaches
// MidiBytesArrived (midi.h) on the client's process thread, whole. Closed, it
// delivers nothing more: its client is stopped first while the server runs;
// once the server has gone, nothing arrives and the close waits for nothing.
// (The MIDI library's JACK input keeps its client out of reach, so it could
// not learn of its server's end.)
#pragma once

#include <memory>
#include <string>

#include "platform/jack/jack_client.h"

class JackMidiIn {
public:
    // A client named `client` with one MIDI input port `port`, active and
    // connected from the server's port `source` (its full name); null when
    // any of that fails, with nothing left open.
    static std::unique_ptr<JackMidiIn> Open(const char* client, const char* port, const std::string& source);
    ~JackMidiIn();
    JackMidiIn(const JackMidiIn&) = delete;
    JackMidiIn& operator=(const JackMidiIn&) = delete;

    bool ServerGone() const { return client_->ServerGone(); }

private:
    JackMidiIn() = default;
    static int Process(jack_nframes_t frames, void* self);

    std::unique_ptr<JackClient> client_;
    jack_port_t* port_ = nullptr;
};
