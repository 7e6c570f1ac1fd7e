// The audio back-end's output devices on a JACK server, made with the JACK
// API: each JACK client that takes audio is a device, and a stream on one is
// a client of the program's own (platform/jack/jack_client.h) with two audio
// ports, "out_0" (left) and "out_1" (right), connected to the device's first
// two input ports. Its process callback pulls the attached source (16-bit
// stereo) and hands the server the samples as floats; while no source is
// attached it plays silence.
//
// An output is kept open and running from its first open until its server
// goes away or the program ends: closing a stream only detaches its source,
// and opening a JACK device again takes the kept output back. So its ports
// keep their names, and a connection the user made to them (to a recorder,
// another program) survives the song export and a change in Preferences.
// When another JACK device is chosen, the connections follow it: the ports
// are connected to its client's input ports, then the program's own
// connections to the previous device are cut, while those the user made
// stay. Which connections are the program's own is told by the server's
// answers to the connects, never by a look at the graph: a client's view of
// the connections changes only at the start of the server's next cycle, and
// a server running late shows the graph from before the change. A second
// JACK stream opened while the kept one is in use is an ordinary one (a
// client of its own, closed with the stream).
//
// A server that goes away takes the output with it: nothing waits for its
// process callback again (the stream detaches at once, since the callback no
// longer runs), and the next open of a JACK device lets the dead output go
// and opens a new one on the server that answers then, under the same client
// and port names. Where none answers, the open fails with NoDriver.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

// The JACK devices on the server that runs now, in the order the audio
// library's JACK host API listed them (by their first audio port, a client
// "alsa_pcm" first): every client with two audio input ports or more, while
// the server runs at 44,100 Hz. `defaultDevice` is the index of the first
// client with an audio input port at all, -1 when that one is not listed.
// Empty where no server answers.
std::vector<std::string> ListJackDevices(int& defaultDevice);

// A stream on JACK device `device` for `source`; the program's client on the
// server is named `clientName`. Null, with `error`, when it cannot be opened.
std::unique_ptr<AudioStream> OpenJackStream(const std::string& device, AudioSource* source,
                                            const std::string& clientName, AudioOpenError& error);

// Closes the kept output (the program's end), unless a stream still plays
// through it: false then, and it stays.
bool CloseKeptJackOutput();
