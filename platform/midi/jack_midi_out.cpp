// The MIDI output on JACK through the JACK API (see jack_midi_out.h).
#include "platform/midi/jack_midi_out.h"

#include <jack/midiport.h>

std::unique_ptr<JackMidiOut> JackMidiOut::Open(const char* client, const char* port, const std::string& target) {
    std::unique_ptr<JackMidiOut> out(new JackMidiOut);
    out->client_ = JackClient::Open(client);
    if (!out->client_) return nullptr;
    jack_client_t* c = out->client_->Handle();
    out->port_ = jack_port_register(c, port, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (out->port_ == nullptr || jack_set_process_callback(c, Process, out.get()) != 0) return nullptr;
    if (jack_activate(c) != 0) return nullptr;
    if (jack_connect(c, jack_port_name(out->port_), target.c_str()) != 0) return nullptr;
    return out;
}

// The process thread has stopped, or gone with the server, when the client is
// closed; the port goes with the client.
JackMidiOut::~JackMidiOut() {
    if (client_) client_->Close();
}

bool JackMidiOut::Send(const uint8_t* bytes, size_t count) {
    if (count == 0 || count > 3 || ServerGone()) return false;
    const uint32_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) >= kQueue) return false;
    uint32_t message = static_cast<uint32_t>(count) << 24;
    for (size_t i = 0; i < count; ++i) message |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    queue_[head % kQueue] = message;
    head_.store(head + 1, std::memory_order_release);
    return true;
}

int JackMidiOut::Process(jack_nframes_t frames, void* self) {
    auto* out = static_cast<JackMidiOut*>(self);
    void* buffer = jack_port_get_buffer(out->port_, frames);
    jack_midi_clear_buffer(buffer);
    const uint32_t head = out->head_.load(std::memory_order_acquire);
    uint32_t tail = out->tail_.load(std::memory_order_relaxed);
    // Every message at the period's start, in order; what the period's
    // buffer has no room for waits for the next one.
    for (; tail != head; ++tail) {
        const uint32_t message = out->queue_[tail % kQueue];
        const uint8_t bytes[3] = {static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8),
                                  static_cast<uint8_t>(message >> 16)};
        if (jack_midi_event_write(buffer, 0, bytes, message >> 24) != 0) break;
    }
    out->tail_.store(tail, std::memory_order_release);
    return 0;
}
