// A client of the program on a JACK server, and the end of that server.
//
// The program opens every client of its own through here (the audio output,
// the MIDI input and output, the ones that list the audio devices and the
// MIDI ports).
//
// A server that goes away (stopped, or killed) tells each client on a thread
// of the JACK library within some tens of milliseconds; the client only notes
// it there. From then on the client's calls to the server fail at once, and
// it is closed without being deactivated first: no call waits for a process
// cycle that will never come. What the JACK library does not take (measured
// with jackd2 1.9.21): a client whose server has gone, closed after another
// client of the process has opened on a server that came up since, closes
// that new client in its place, whose own close then crashes the process. A
// dead client left open harms no later one. So every opening here first
// closes the clients of the program whose server has gone (as does
// CloseThoseWhoseServerWent, for a client of the process that is not the
// program's).
//
// Opening, closing and the use of Handle() are the owner's, on one thread at
// a time; the server's end is noted on the library's thread.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <memory>

class JackClient {
public:
    // A client named `name` (JACK numbers a taken name on) on the server the
    // environment names, which is never started for it; null when no server
    // answers, with `status` (when given) saying why. A server that answers
    // but refuses the opening is asked again a few times first.
    static std::unique_ptr<JackClient> Open(const char* name, jack_status_t* status = nullptr);
    ~JackClient();
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    // The library's client; null once closed.
    jack_client_t* Handle() const { return client_; }
    // True once the client's server has gone away.
    bool ServerGone() const { return gone_.load(std::memory_order_acquire); }
    // Stops and closes the client: while its server runs, deactivated first
    // (its process thread has stopped when that returns); once its server has
    // gone, closed at once. Nothing happens to a closed client.
    void Close();

    // Closes every client of the program whose server has gone.
    static void CloseThoseWhoseServerWent();
    // How many clients of the program have seen their server go away.
    static uint64_t ServerLosses();

private:
    JackClient() = default;
    static void ServerEnded(jack_status_t code, const char* reason, void* self);
    void CloseLocked();

    jack_client_t* client_ = nullptr;
    std::atomic<bool> gone_{false};
};
