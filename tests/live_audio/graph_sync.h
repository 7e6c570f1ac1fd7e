// A test client's means to look at the server's connections when they are
// settled, and to make them unsettled on purpose.
//
// A client's view of the connections (jack_port_get_all_connections,
// jack_port_connected_to) is the graph the server runs: a connection made or
// cut changes it only at the start of a later cycle, one that comes after
// every client has finished the cycle before. Looking right after a change,
// JACK waits for that once, a period and a tenth, and then reads what is
// there: from a server running late (a client still busy, the machine's
// processors taken away) the look shows the graph from before the change, or
// one port from before and the next from after it.
//
// Settle() makes the look safe: the client connects (or cuts) a pair of MIDI
// ports of its own and waits until its view shows that. The server takes the
// changes in in the order they were made, so the view then holds every change
// made before, by any client. The ports are MIDI ones, which no audio device
// lists.
//
// A GraphHold makes the look unsafe for as long as it lives: the client's
// process call waits, the cycle does not finish, and the server keeps showing
// every client the graph as it was when the hold began (for up to its client
// time-out, half a second, after which it moves on without the client). What
// a program does with the connections meanwhile meets a view that lags, as on
// a busy machine, every time.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/eventually.h"

class GraphSync {
public:
    // Registers the marker ports on `client` (before it is activated).
    void Register(jack_client_t* client) {
        client_ = client;
        markOut_ = jack_port_register(client, "mark_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        markIn_ = jack_port_register(client, "mark_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    }

    // Called first in the client's process callback: waits while a hold
    // lasts (two seconds at most, so that no test can stop the server's
    // clients for good).
    void InProcess() {
        if (!hold_.load(std::memory_order_acquire)) return;
        held_.store(true, std::memory_order_release);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (hold_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        held_.store(false, std::memory_order_release);
    }

    // Returns once the client's view holds every change made before the
    // call; false when the server took the marker's change in not even in
    // ten seconds (it runs no cycles).
    bool Settle() {
        const std::string in = jack_port_name(markIn_);
        const int r = marked_ ? jack_disconnect(client_, jack_port_name(markOut_), in.c_str())
                              : jack_connect(client_, jack_port_name(markOut_), in.c_str());
        if (r != 0) return false;
        marked_ = !marked_;
        return Eventually([&] { return (jack_port_connected_to(markOut_, in.c_str()) != 0) == marked_; },
                          std::chrono::seconds(10));
    }

private:
    friend class GraphHold;
    jack_client_t* client_ = nullptr;
    jack_port_t* markOut_ = nullptr;
    jack_port_t* markIn_ = nullptr;
    bool marked_ = false;  // the test thread's
    std::atomic<bool> hold_{false};
    std::atomic<bool> held_{false};
};

// Holds the server's graph from its making (once the client's process call
// waits) to its end; Held() is false when the client was not called in ten
// seconds.
class GraphHold {
public:
    explicit GraphHold(GraphSync& sync) : sync_(sync) {
        sync_.hold_.store(true, std::memory_order_release);
        held_ = Eventually([&] { return sync_.held_.load(std::memory_order_acquire); }, std::chrono::seconds(10));
    }
    ~GraphHold() { sync_.hold_.store(false, std::memory_order_release); }
    GraphHold(const GraphHold&) = delete;
    GraphHold& operator=(const GraphHold&) = delete;
    bool Held() const { return held_; }

private:
    GraphSync& sync_;
    bool held_ = false;
};
