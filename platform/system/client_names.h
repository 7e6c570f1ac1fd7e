// The names under which the program's clients appear on a JACK server and on
// the ALSA sequencer. They are fixed, so that a patchbay, which reconnects by
// client and port name, finds the program's ports again at every start. JACK
// wants one name per client, and the program has one client per role: the
// audio output (which also moves its own connections when another output
// device is chosen), the MIDI input and the MIDI output, and the short-lived
// ones that list the audio devices and the MIDI ports. Only when a name is
// taken already (a second copy of the program) does JACK number it on
// ("Morvel Canopy MIDI In-01").
#pragma once

#include <string>

inline constexpr const char* kAudioClientName = "Morvel Canopy";
inline constexpr const char* kMidiInClientName = "Morvel Canopy MIDI In";
inline constexpr const char* kMidiOutClientName = "Morvel Canopy MIDI Out";
inline constexpr const char* kMidiListClientName = "Morvel Canopy MIDI List";
inline constexpr const char* kAudioListClientName = "Morvel Canopy Audio List";

// True when the port of that full name ("client:port", on the ALSA sequencer
// followed by the client and port numbers) belongs to one of these clients,
// also under a name JACK has numbered on.
bool IsOwnClientPort(const std::string& portName);
