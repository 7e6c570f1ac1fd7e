// The RtMidi back-end: ports of the ALSA sequencer (when the machine has one),
// listed and opened through RtMidi, then those of JACK (while a server runs),
// listed and opened by the back-end itself (jack_midi_in.h, jack_midi_out.h).
//
// Stable names: ALSA names end in the client and port numbers the sequencer
// hands out on each run ("Synth:Synth Port 1 128:0"); they are cut off. A name
// that comes twice in one list gets " (2)", " (3)"... in listing order, counting
// only the earlier ports of exactly that name, so a port's name does not hang
// on other devices ("Synth (USB)" leaves "Synth" as it is). The input and the
// output each open a client of their own, under the program's fixed names
// (platform/system/client_names.h), and listing uses a third; the ports of these
// clients are never listed, so the output can't loop into the input. A port
// is opened by looking its stable name up afresh.
//
// The library's JACK output frees its message ring, and unregisters its port,
// while the client's process thread may still be in a period: closing one
// crashed the program now and then, and one left open dies with the program
// instead of closing. And the library's JACK clients cannot learn that their
// server has gone, nor be kept from closing out of turn once it has (see
// platform/jack/jack_client.h), nor say whether a server that refused them is
// there at all. A JACK input or output is therefore a client of the
// back-end's own, made with the JACK API, which stops its client before it
// lets go of anything the process thread uses, and learns of its server's
// end: closed, it leaves the server at once. The JACK ports are listed by a
// client of the program's own too (platform/jack/jack_client.h), in the
// order the server gives them, as the library listed them.
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <type_traits>
#include <vector>

#include <RtMidi.h>
#include <jack/jack.h>

#include "platform/jack/jack_client.h"
#include "platform/midi/jack_midi_in.h"
#include "platform/midi/jack_midi_out.h"
#include "platform/midi/midi.h"
#include "platform/system/client_names.h"

namespace {

void QuietErrors(RtMidiError::Type, const std::string&, void*) {}

std::string StableName(RtMidi::Api api, const std::string& raw) {
    if (api != RtMidi::LINUX_ALSA) return raw;
    static const std::regex numbers(R"( \d+:\d+$)");
    return std::regex_replace(raw, numbers, "");
}

// One entry of a listing: the stable name, where the port is now, and its
// name as the library gives it (unique among a JACK server's ports).
struct Port {
    std::string name;
    RtMidi::Api api;
    unsigned index;
    std::string raw;
};

template <typename Midi>
std::unique_ptr<Midi> MakeClient(RtMidi::Api api, const char* clientName) {
    // Without a sequencer device RtMidi would print its failure before throwing.
    if (api == RtMidi::LINUX_ALSA && access("/dev/snd/seq", R_OK | W_OK) != 0) return nullptr;
    try {
        auto m = std::make_unique<Midi>(api, clientName);
        m->setErrorCallback(QuietErrors, nullptr);
        return m;
    } catch (const RtMidiError&) {
        return nullptr;  // no ALSA sequencer on this machine: no ports
    }
}

// The JACK server's MIDI ports an input takes from (the others' outputs) or
// an output plays to (their inputs).
template <typename Midi>
constexpr unsigned long kJackFlow = std::is_same_v<Midi, RtMidiIn> ? JackPortIsOutput : JackPortIsInput;

template <typename Midi>
std::vector<Port> ListPorts(uint32_t& error) {
    std::vector<Port> ports;
    error = 0;
    if (auto m = MakeClient<Midi>(RtMidi::LINUX_ALSA, kMidiListClientName)) {
        const unsigned n = m->getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            std::string raw;
            try {
                raw = m->getPortName(i);
            } catch (const RtMidiError&) {
            }
            if (raw.empty()) {  // the port went away while listing
                error = kMidiListBadId;
                return ports;
            }
            if (IsOwnClientPort(raw)) continue;
            ports.push_back({StableName(RtMidi::LINUX_ALSA, raw), RtMidi::LINUX_ALSA, i, raw});
        }
    }
    if (const std::unique_ptr<JackClient> lister = JackClient::Open(kMidiListClientName)) {
        const char** names = jack_get_ports(lister->Handle(), nullptr, JACK_DEFAULT_MIDI_TYPE, kJackFlow<Midi>);
        for (unsigned i = 0; names != nullptr && names[i] != nullptr; ++i)
            if (!IsOwnClientPort(names[i])) ports.push_back({names[i], RtMidi::UNIX_JACK, i, names[i]});
        jack_free(names);
    }
    std::vector<std::string> names;
    for (const Port& p : ports) names.push_back(p.name);
    names = NumberRepeatedPortNames(names);
    for (size_t k = 0; k < ports.size(); ++k) ports[k].name = names[k];
    return ports;
}

MidiPortList Names(const std::vector<Port>& ports, uint32_t error) {
    MidiPortList list;
    list.error = error;
    for (const Port& p : ports) list.names.push_back(p.name);
    return list;
}

void Arrived(double, std::vector<unsigned char>* message, void*) {
    if (message) MidiBytesArrived(message->data(), message->size());
}

class RtMidiBackend final : public MidiBackend {
public:
    MidiPortList ListInputs() override {
        uint32_t error;
        auto ports = ListPorts<RtMidiIn>(error);
        return Names(ports, error);
    }
    MidiPortList ListOutputs() override {
        uint32_t error;
        auto ports = ListPorts<RtMidiOut>(error);
        return Names(ports, error);
    }

    MidiOpenResult OpenIn(const std::string& name) override {
        uint32_t error;
        for (const Port& p : ListPorts<RtMidiIn>(error)) {
            if (p.name != name) continue;
            if (p.api == RtMidi::UNIX_JACK) {
                jackIn_ = JackMidiIn::Open(kMidiInClientName, "MIDI IN", p.raw);
                return jackIn_ ? MidiOpenResult::Ok : MidiOpenResult::Failed;
            }
            in_ = MakeClient<RtMidiIn>(p.api, kMidiInClientName);
            if (!in_) return MidiOpenResult::Failed;
            try {
                in_->ignoreTypes(true, false, false);  // system exclusive off; clock and sensing pass
                in_->setCallback(Arrived, nullptr);
                in_->openPort(p.index, "MIDI IN");
                if (in_->isPortOpen()) return MidiOpenResult::Ok;
            } catch (const RtMidiError&) {
            }
            in_.reset();
            return MidiOpenResult::Failed;
        }
        return MidiOpenResult::Failed;
    }
    void CloseIn() override {
        jackIn_.reset();  // its client stopped, then closed
        if (!in_) return;
        try {
            in_->closePort();
            in_->cancelCallback();
        } catch (const RtMidiError&) {
        }
        in_.reset();  // the client's input thread or process callback has ended
    }

    MidiOpenResult OpenOut(const std::string& name) override {
        uint32_t error;
        for (const Port& p : ListPorts<RtMidiOut>(error)) {
            if (p.name != name) continue;
            if (p.api == RtMidi::UNIX_JACK) {
                jackOut_ = JackMidiOut::Open(kMidiOutClientName, "MIDI OUT", p.raw);
                return jackOut_ ? MidiOpenResult::Ok : MidiOpenResult::Failed;
            }
            out_ = MakeClient<RtMidiOut>(p.api, kMidiOutClientName);
            if (!out_) return MidiOpenResult::Failed;
            try {
                out_->openPort(p.index, "MIDI OUT");
                if (out_->isPortOpen()) return MidiOpenResult::Ok;
            } catch (const RtMidiError&) {
            }
            out_.reset();
            return MidiOpenResult::Failed;
        }
        return MidiOpenResult::Failed;
    }
    void CloseOut() override {
        jackOut_.reset();  // its client stopped, then closed
        if (!out_) return;
        try {
            out_->closePort();
        } catch (const RtMidiError&) {
        }
        out_.reset();
    }
    ~RtMidiBackend() override { CloseOut(); }

    bool Send(const uint8_t* bytes, size_t count) override {
        if (count == 0) return false;
        if (jackOut_) return jackOut_->Send(bytes, count);
        if (!out_) return false;
        try {
            out_->sendMessage(bytes, count);
            return true;
        } catch (const RtMidiError&) {
            return false;
        }
    }
    bool OutputLost() override { return jackOut_ && jackOut_->ServerGone(); }

private:
    std::unique_ptr<RtMidiIn> in_;           // on the ALSA sequencer
    std::unique_ptr<JackMidiIn> jackIn_;     // on a JACK server
    std::unique_ptr<RtMidiOut> out_;         // on the ALSA sequencer
    std::unique_ptr<JackMidiOut> jackOut_;  // on a JACK server
};

}  // namespace

std::vector<std::string> NumberRepeatedPortNames(const std::vector<std::string>& names) {
    std::vector<std::string> stable;
    for (size_t k = 0; k < names.size(); ++k) {
        const auto same = 1 + std::count(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(k), names[k]);
        stable.push_back(same > 1 ? names[k] + " (" + std::to_string(same) + ")" : names[k]);
    }
    return stable;
}

std::unique_ptr<MidiBackend> CreateRtMidiBackend() { return std::make_unique<RtMidiBackend>(); }
