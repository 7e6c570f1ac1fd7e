// The PortAudio back-end: ALSA and JACK output devices that open a 2-channel
// 44,100 Hz 16-bit stream. A stream on a JACK device outlives the device that
// opened it, and its connections follow the JACK device chosen next, so the
// program's ports keep their names and the user's connections (below).
#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/system/client_names.h"
#include "platform/system/threads.h"

namespace {

std::string& ClientName() {
    static std::string name = kAudioClientName;
    return name;
}
void (*g_openedHook)(const std::string&) = nullptr;

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void QuietJack(const char*) {}

// PortAudio is initialised at the first listing of the devices; its library
// chatter is silenced and no sound server is started on our behalf. It stays
// initialised until ClosePortAudio (the program's end).
std::mutex g_initMutex;
enum class Init { NotYet, Ready, Failed } g_init = Init::NotYet;  // under g_initMutex
bool InitialisePortAudio() {
    std::lock_guard<std::mutex> lock(g_initMutex);
    if (g_init == Init::NotYet) {
        snd_lib_error_set_handler(QuietAlsa);
        jack_set_error_function(QuietJack);
        jack_set_info_function(QuietJack);
        setenv("JACK_NO_START_SERVER", "1", 0);
        PaJack_SetClientName(ClientName().c_str());
        g_init = Pa_Initialize() == paNoError ? Init::Ready : Init::Failed;
    }
    return g_init == Init::Ready;
}

// One PortAudio output stream. Its callback pulls the attached source, or
// plays silence while none is attached; detaching returns once the callback no
// longer pulls the old source.
struct PaOutput {
    PaOutput() { alive.fetch_add(1, std::memory_order_relaxed); }
    ~PaOutput() { alive.fetch_sub(1, std::memory_order_relaxed); }
    // How many there are (ClosePortAudio closes PortAudio only when none is
    // left but the kept one, which it closes itself).
    static inline std::atomic<int> alive{0};

    PaStream* stream = nullptr;
    PaDeviceIndex device = paNoDevice;
    bool running = false;  // started and not aborted (owner's thread)
    bool claimed = false;  // a stream handle uses it (under g_keptMutex when kept)
    // The kept output's (under g_keptMutex): its ports, left and right (empty
    // when they could not be told, and its connections then cannot follow
    // another device), and the connections the program itself made from them
    // to the device they follow, by port names.
    std::vector<std::string> ports;
    std::vector<std::pair<std::string, std::string>> own;

    void Attach(AudioSource* s) { source.store(s, std::memory_order_seq_cst); }
    void Detach() {
        source.store(nullptr, std::memory_order_seq_cst);
        // Once the callback is seen not pulling, it sees no source until the
        // next attach (it marks itself pulling before it looks again).
        while (pulling.load(std::memory_order_seq_cst)) std::this_thread::yield();
    }

    static int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags flags, void* user) {
        auto* self = static_cast<PaOutput*>(user);
        // The first look takes what the last attach or detach published (the
        // first attach comes before the start, so the set-up among it).
        AudioSource* s = self->source.load(std::memory_order_acquire);
        if (s != nullptr) {
            // Marked pulling before the source is looked at again, so a detach
            // either waits for this pull or is seen here.
            self->pulling.store(true, std::memory_order_seq_cst);
            if (self->source.load(std::memory_order_seq_cst) != s) {
                self->pulling.store(false, std::memory_order_release);
                s = nullptr;
            }
        }
        if (s == nullptr) {
            std::memset(output, 0, static_cast<size_t>(frames) * 4);
            return paContinue;
        }
        if (!self->raised) {  // the server's thread for this client, raised once
            self->raised = true;
            RaiseCurrentThreadPriority();
        }
        if (flags & paOutputUnderflow) self->underflows.fetch_add(1, std::memory_order_relaxed);
        s->Pull(static_cast<int16_t*>(output), static_cast<uint32_t>(frames));
        // What the pull wrote is seen by the thread that detaches.
        self->pulling.store(false, std::memory_order_release);
        return paContinue;
    }

    // The hand-over with the sound server's thread: an attach publishes what
    // was set up for the source, a detach takes what the last pull wrote.
    std::atomic<AudioSource*> source{nullptr};
    std::atomic<bool> pulling{false};
    std::atomic<uint64_t> underflows{0};
    bool raised = false;  // the callback's own
};

// A JACK output is kept open and running from its first open to the end of the
// process: closing a stream unregisters its ports and stopping one cuts every
// connection they have, and the next stream's ports come back under new names
// (the JACK host API numbers them on from a counter). So a connection the user
// made to the program's ports (to a recorder, another program) would not
// survive the song export or a change in Preferences. Closing the device only
// detaches its source, and opening a JACK device again takes the kept stream
// back: the ports keep their names and their connections. When another JACK
// device is chosen, the connections follow it: the ports are connected to its
// client's input ports, and the connections the program made to the previous
// one are cut, while those that the user made stay. A second JACK stream
// opened while the kept one is in use is an ordinary one.
//
// The kept output is closed when it makes way for a new one and at the
// program's end (ClosePortAudio); each time it is stopped first, so that the
// server's thread no longer calls it when it is freed.
std::mutex g_keptMutex;
PaOutput* g_keptJack = nullptr;
// Our client without ports through which the kept output's connections are
// looked at and made (under g_keptMutex; opened with the kept output, closed
// at the program's end: null when it could not be opened).
jack_client_t* g_routing = nullptr;

// The count at the end of a port's name ("client:out_12" counts 12).
unsigned long PortCount(const std::string& name) {
    const size_t digits = name.find_last_not_of("0123456789") + 1;
    return std::strtoul(name.c_str() + digits, nullptr, 10);
}

void CloseOutput(PaOutput* out) {
    if (out->running) Pa_AbortStream(out->stream);
    Pa_CloseStream(out->stream);
    delete out;
}

// The audio ports of JACK client `client` that are inputs or outputs
// (`flags`), in the server's order (the order in which the JACK host API
// connects a new stream's channels to a device's ports).
std::vector<std::string> ClientPorts(const std::string& client, unsigned long flags) {
    std::vector<std::string> names;
    const char** ports = jack_get_ports(g_routing, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
    const std::string prefix = client + ":";
    for (size_t i = 0; ports != nullptr && ports[i] != nullptr; ++i)
        if (std::strncmp(ports[i], prefix.c_str(), prefix.size()) == 0) names.emplace_back(ports[i]);
    jack_free(ports);
    return names;
}

// The name under which the audio library's client is on the server (JACK
// numbers a taken name on).
std::string AudioClientOnServer() {
    const char* name = nullptr;
    return PaJack_GetClientName(&name) == paNoError && name != nullptr ? name : "";
}

// Lets the kept output's connections follow JACK device `device` (its client
// named `client`): each port to the client's input port of its channel, then
// the program's own connections to the previous device cut. A connection
// that was there already is the user's and stays theirs. Which connections
// are the program's own is told by the server's answers to the connects, never
// by a look at the graph: a client's view of the connections changes only at
// the start of the server's next cycle, and a server running late shows the
// graph from before the change. False, with the connections as they were,
// when the client has fewer than two input ports now or a connection cannot
// be made.
bool FollowDevice(PaOutput& out, PaDeviceIndex device, const std::string& client) {
    const std::vector<std::string> inputs = ClientPorts(client, JackPortIsInput);
    if (inputs.size() < out.ports.size()) return false;
    std::vector<std::pair<std::string, std::string>> made;
    for (size_t i = 0; i < out.ports.size(); ++i) {
        const int r = jack_connect(g_routing, out.ports[i].c_str(), inputs[i].c_str());
        if (r == 0) {
            made.emplace_back(out.ports[i], inputs[i]);
        } else if (r != EEXIST) {
            for (const auto& c : made) jack_disconnect(g_routing, c.first.c_str(), c.second.c_str());
            return false;
        }
    }
    // One the user has cut already is not there to cut.
    for (const auto& c : out.own) jack_disconnect(g_routing, c.first.c_str(), c.second.c_str());
    out.own = std::move(made);
    out.device = device;
    return true;
}

class PaStreamOut final : public AudioStream {
public:
    PaStreamOut(PaOutput* out, AudioSource* source, bool kept)
        : out_(out), source_(source), kept_(kept), underflowBase_(out->underflows.load(std::memory_order_relaxed)) {}
    ~PaStreamOut() override {
        Stop();
        if (kept_) {
            std::lock_guard<std::mutex> lock(g_keptMutex);
            out_->claimed = false;
        } else {
            CloseOutput(out_);
        }
    }
    bool Start() override {
        if (attached_) return true;
        // Everything written before the start is seen by the callback, which
        // runs on the sound server's thread.
        out_->Attach(source_);
        if (!out_->running) {
            if (kept_) {
                // The connections to the device that the stream starts with
                // are the program's own: they follow the next device. They are
                // made here, before the audio library starts the stream and
                // finds them made, so that the server's answers tell them
                // from those another program made as the ports appeared.
                std::lock_guard<std::mutex> lock(g_keptMutex);
                out_->own.clear();
                const PaDeviceInfo* info = Pa_GetDeviceInfo(out_->device);
                if (info != nullptr && !out_->ports.empty()) FollowDevice(*out_, out_->device, info->name);
                out_->running = Pa_StartStream(out_->stream) == paNoError;
                if (!out_->running) {  // a stream that did not start leaves no connection of its own
                    for (const auto& c : out_->own) jack_disconnect(g_routing, c.first.c_str(), c.second.c_str());
                    out_->own.clear();
                }
            } else {
                out_->running = Pa_StartStream(out_->stream) == paNoError;
            }
        }
        if (!out_->running) {
            out_->Detach();
            return false;
        }
        attached_ = true;
        return true;
    }
    void Stop() override {
        if (!attached_) return;
        out_->Detach();  // the last pull has returned: what it wrote is seen from here on
        attached_ = false;
        if (kept_) return;  // a kept stream plays silence on
        Pa_AbortStream(out_->stream);
        out_->running = false;
    }
    bool Paced() const override { return true; }
    uint64_t DeviceUnderflows() const override {
        return out_->underflows.load(std::memory_order_relaxed) - underflowBase_;
    }

private:
    PaOutput* out_;
    AudioSource* source_;
    bool kept_;
    bool attached_ = false;
    uint64_t underflowBase_;
};

class PortAudioBackend final : public AudioBackend {
public:
    std::vector<AudioOutputInfo> EnumerateOutputs() override {
        std::vector<AudioOutputInfo> list;
        paIndex_.clear();
        isJack_.clear();
        defaultOutput_ = -1;
        if (!InitialisePortAudio()) return list;
        const PaDeviceIndex count = Pa_GetDeviceCount();
        const PaDeviceIndex paDefault = Pa_GetDefaultOutputDevice();
        for (PaDeviceIndex i = 0; i < count; ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info == nullptr || info->maxOutputChannels < 2) continue;
            const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
            if (api == nullptr || (api->type != paALSA && api->type != paJACK)) continue;
            PaStreamParameters out{};
            out.device = i;
            out.channelCount = 2;
            out.sampleFormat = paInt16;
            out.suggestedLatency = info->defaultLowOutputLatency;
            if (Pa_IsFormatSupported(nullptr, &out, 44100.0) != paFormatIsSupported) continue;
            if (i == paDefault) defaultOutput_ = static_cast<int>(list.size());
            AudioOutputInfo entry;
            entry.name = info->name;
            list.push_back(entry);
            paIndex_.push_back(i);
            isJack_.push_back(api->type == paJACK);
        }
        if (defaultOutput_ < 0 && !list.empty()) defaultOutput_ = 0;
        return list;
    }

    int DefaultOutput() override { return defaultOutput_; }

    std::unique_ptr<AudioStream> Open(int output, AudioSource* source, AudioOpenError& error) override {
        error = AudioOpenError::None;
        if (output < 0 || output >= static_cast<int>(paIndex_.size())) {
            error = AudioOpenError::BadDevice;
            return nullptr;
        }
        const PaDeviceInfo* info = Pa_GetDeviceInfo(paIndex_[static_cast<size_t>(output)]);
        if (info == nullptr) {
            error = AudioOpenError::NoDriver;
            return nullptr;
        }
        const PaDeviceIndex device = paIndex_[static_cast<size_t>(output)];
        const bool jack = isJack_[static_cast<size_t>(output)];
        // A JACK open runs under the kept output's lock from here on, so that
        // the ports a new kept stream registers are told apart from others.
        std::unique_lock<std::mutex> lock(g_keptMutex, std::defer_lock);
        bool keep = false;
        if (jack) {
            lock.lock();
            PaOutput* kept = g_keptJack;
            // A kept stream that the server has stopped, or one on another JACK
            // device that cannot follow it, makes way for a new one.
            if (kept != nullptr && !kept->claimed &&
                ((kept->running && Pa_IsStreamActive(kept->stream) != 1) ||
                 (kept->device != device && (!kept->running || kept->ports.empty())))) {
                CloseOutput(kept);
                g_keptJack = kept = nullptr;
            }
            if (kept != nullptr && !kept->claimed) {
                if (kept->device != device && !FollowDevice(*kept, device, info->name)) {
                    error = AudioOpenError::Other;
                    return nullptr;
                }
                kept->claimed = true;
                lock.unlock();
                if (g_openedHook != nullptr) g_openedHook(ClientName());
                return std::make_unique<PaStreamOut>(kept, source, true);
            }
            keep = g_keptJack == nullptr;
            if (keep && g_routing == nullptr)
                g_routing = jack_client_open(kAudioRoutingClientName, JackNoStartServer, nullptr);
        }
        const std::string client = keep && g_routing != nullptr ? AudioClientOnServer() : "";
        std::vector<std::string> portsBefore;
        if (!client.empty()) portsBefore = ClientPorts(client, JackPortIsOutput);
        auto out = std::make_unique<PaOutput>();
        out->device = device;
        PaStreamParameters params{};
        params.device = device;
        params.channelCount = 2;
        params.sampleFormat = paInt16;
        params.suggestedLatency = info->defaultLowOutputLatency;
        const PaError e = Pa_OpenStream(&out->stream, nullptr, &params, 44100.0, paFramesPerBufferUnspecified,
                                        paClipOff | paDitherOff, &PaOutput::Callback, out.get());
        if (e != paNoError) {
            switch (e) {
                case paInvalidDevice: error = AudioOpenError::BadDevice; break;
                case paDeviceUnavailable: error = AudioOpenError::Busy; break;
                case paInsufficientMemory: error = AudioOpenError::NoMemory; break;
                case paInvalidChannelCount:
                case paInvalidSampleRate:
                case paSampleFormatNotSupported: error = AudioOpenError::BadFormat; break;
                default: error = AudioOpenError::Other; break;
            }
            return nullptr;
        }
        if (keep) {
            if (!client.empty()) {
                // The stream's ports are the ones it registered, left then
                // right: the JACK host API names them "out_" and a count.
                for (const std::string& name : ClientPorts(client, JackPortIsOutput))
                    if (std::find(portsBefore.begin(), portsBefore.end(), name) == portsBefore.end())
                        out->ports.push_back(name);
                std::sort(out->ports.begin(), out->ports.end(), [](const std::string& a, const std::string& b) {
                    return PortCount(a) < PortCount(b);
                });
                if (out->ports.size() != 2) out->ports.clear();
            }
            out->claimed = true;
            g_keptJack = out.get();
        }
        if (lock.owns_lock()) lock.unlock();
        if (g_openedHook != nullptr) g_openedHook(ClientName());
        return std::make_unique<PaStreamOut>(out.release(), source, keep);
    }

private:
    std::vector<PaDeviceIndex> paIndex_;
    std::vector<bool> isJack_;
    int defaultOutput_ = -1;
};

}  // namespace

void ClosePortAudio() {
    std::lock_guard<std::mutex> init(g_initMutex);
    {
        std::lock_guard<std::mutex> lock(g_keptMutex);
        if (g_keptJack != nullptr && g_keptJack->claimed) return;  // a stream handle still plays through it
        // Stopped before it is closed and freed: the server no longer calls
        // it once the stream is stopped.
        if (g_keptJack != nullptr) {
            CloseOutput(g_keptJack);
            g_keptJack = nullptr;
        }
        if (g_routing != nullptr) {
            jack_client_close(g_routing);
            g_routing = nullptr;
        }
    }
    // PortAudio's own client on the server goes with PortAudio; it stays
    // while a stream handle still uses an output.
    if (g_init == Init::Ready && PaOutput::alive.load(std::memory_order_relaxed) == 0) {
        Pa_Terminate();
        g_init = Init::NotYet;
    }
}

void SetAudioClientName(const std::string& name) { ClientName() = name; }
void SetAudioStreamOpenedHook(void (*hook)(const std::string&)) { g_openedHook = hook; }
std::unique_ptr<AudioBackend> MakePortAudioBackend() { return std::make_unique<PortAudioBackend>(); }
