// The MIDI input on JACK through the JACK API (see jack_midi_in.h).
#include "platform/midi/jack_midi_in.h"

#include <jack/midiport.h>

#include "platform/jack/server_buffer_reads.h"
#include "platform/midi/midi.h"

// Each step that fails returns null; destroying `in` then closes the client already opened, so
// nothing stays open. The callback gets `in.get()`, a heap object whose address outlives the
// unique_ptr's move to the caller.
std::unique_ptr<JackMidiIn> JackMidiIn::Open(const char* client, const char* port, const std::string& source) {
    std::unique_ptr<JackMidiIn> in(new JackMidiIn);
    in->client_ = JackClient::Open(client);
    if (!in->client_) return nullptr;
    jack_client_t* c = in->client_->Handle();
    in->port_ = jack_port_register(c, port, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    // JACK accepts a process callback only before the client is activated, so it is set before
    // `jack_activate`.
    if (in->port_ == nullptr || jack_set_process_callback(c, Process, in.get()) != 0) return nullptr;
    if (jack_activate(c) != 0) return nullptr;
    if (jack_connect(c, source.c_str(), jack_port_name(in->port_)) != 0) return nullptr;
    return in;
}

JackMidiIn::~JackMidiIn() {
    if (client_) client_->Close();
}

// Runs on the client's process thread once per period and returns 0, so the client keeps running.
int JackMidiIn::Process(jack_nframes_t frames, void* self) {
    auto* in = static_cast<JackMidiIn*>(self);
    void* buffer = jack_port_get_buffer(in->port_, frames);
    const uint32_t events = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < events; ++i) {
        jack_midi_event_t e;
        // An event that cannot be read is skipped, not delivered half.
        if (jack_midi_event_get(&e, buffer, i) != 0) continue;
        // Short messages only: a longer one (system exclusive) is no message
        // of the input's.
        if (e.size == 0 || e.size > 3) continue;
        uint8_t bytes[3];
        // The bytes are copied out of the server's buffer into a local array, and only that copy
        // is delivered.
        MC_SERVER_BUFFER_READS_BEGIN();
        for (size_t b = 0; b < e.size; ++b) bytes[b] = e.buffer[b];
        MC_SERVER_BUFFER_READS_END();
        MidiBytesArrived(bytes, e.size);
    }
    return 0;
}
