// The JACK outputs of the audio back-end (see jack_output.h).
#include "platform/audio/jack_output.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/audio/source_slot.h"
#include "platform/jack/jack_client.h"
#include "platform/system/client_names.h"
#include "platform/system/threads.h"

namespace {

constexpr jack_nframes_t kRate = 44100;
// The frames pulled from the source at a time: a whole period of the server
// (JACK's periods go up to 8,192 frames), in a buffer of the output's own.
constexpr jack_nframes_t kChunkFrames = 8192;
// The ports' names: the left and the right channel.
constexpr const char* kPortNames[2] = {"out_0", "out_1"};
// The pattern of the port types that carry audio, as the audio library's
// JACK host API looked for them.
constexpr const char* kAudioType = "audio";

// The audio ports of JACK client `client` that are inputs or outputs
// (`flags`), in the server's order (the order in which a device's ports take
// the output's channels), as `lister` sees them.
std::vector<std::string> ClientPorts(jack_client_t* lister, const std::string& client, unsigned long flags) {
    std::vector<std::string> names;
    const char** ports = jack_get_ports(lister, nullptr, kAudioType, flags);
    const std::string prefix = client + ":";
    for (size_t i = 0; ports != nullptr && ports[i] != nullptr; ++i)
        if (std::strncmp(ports[i], prefix.c_str(), prefix.size()) == 0) names.emplace_back(ports[i]);
    jack_free(ports);
    return names;
}

// One output: the program's client with its two ports, and the source its
// process callback pulls.
class JackOutput {
public:
    static std::unique_ptr<JackOutput> Open(const std::string& clientName, AudioOpenError& error) {
        std::unique_ptr<JackOutput> out(new JackOutput);
        out->client_ = JackClient::Open(clientName.c_str());
        if (!out->client_) {
            error = AudioOpenError::NoDriver;  // no server answers
            return nullptr;
        }
        jack_client_t* c = out->client_->Handle();
        if (jack_get_sample_rate(c) != kRate) {
            error = AudioOpenError::BadFormat;
            return nullptr;
        }
        for (int i = 0; i < 2; ++i) {
            out->port_[i] = jack_port_register(c, kPortNames[i], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            if (out->port_[i] == nullptr) {
                error = AudioOpenError::NoMemory;
                return nullptr;
            }
            out->ports[i] = jack_port_name(out->port_[i]);
        }
        if (jack_set_process_callback(c, Process, out.get()) != 0 || jack_set_xrun_callback(c, Xrun, out.get()) != 0 ||
            jack_activate(c) != 0) {
            error = AudioOpenError::Other;
            return nullptr;
        }
        return out;
    }
    // The client goes first: its process thread no longer runs when it is
    // closed (stopped first while its server runs; gone with the server).
    ~JackOutput() {
        if (client_) client_->Close();
    }

    bool ServerGone() const { return client_->ServerGone(); }
    jack_client_t* Client() const { return client_->Handle(); }

    void Attach(AudioSource* s) { slot_.Attach(s); }
    // Returns once the callback no longer pulls the old source: at once when
    // the server has gone (its callback never runs again).
    void Detach() { slot_.Detach(); }
    uint64_t Xruns() const { return xruns_.load(std::memory_order_relaxed); }

    // Lets the connections follow JACK device `device`: each port to the
    // device's input port of its channel, then the program's own connections
    // to the previous device cut. A connection that was there already is the
    // user's and stays theirs. False, with the connections as they were, when
    // the device has fewer than two input ports now or a connection cannot be
    // made.
    bool Follow(const std::string& device) {
        jack_client_t* c = Client();
        if (c == nullptr) return false;
        const std::vector<std::string> inputs = ClientPorts(c, device, JackPortIsInput);
        if (inputs.size() < 2) return false;
        std::vector<std::pair<std::string, std::string>> made;
        for (size_t i = 0; i < 2; ++i) {
            const int r = jack_connect(c, ports[i].c_str(), inputs[i].c_str());
            if (r == 0) {
                made.emplace_back(ports[i], inputs[i]);
            } else if (r != EEXIST) {
                for (const auto& m : made) jack_disconnect(c, m.first.c_str(), m.second.c_str());
                return false;
            }
        }
        // One the user has cut already is not there to cut.
        for (const auto& m : own) jack_disconnect(c, m.first.c_str(), m.second.c_str());
        own = std::move(made);
        this->device = device;
        return true;
    }

    // The owner's (the kept output's under g_keptMutex): its ports' full
    // names, left and right; the device its connections follow and the
    // connections the program made to it; whether a stream has started on it
    // (its connections were made then) and whether a stream handle uses it.
    std::string ports[2];
    std::string device;
    std::vector<std::pair<std::string, std::string>> own;
    bool started = false;
    bool claimed = false;

private:
    JackOutput() = default;

    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackOutput*>(arg);
        float* out[2] = {static_cast<float*>(jack_port_get_buffer(self->port_[0], frames)),
                         static_cast<float*>(jack_port_get_buffer(self->port_[1], frames))};
        AudioSource* s = self->slot_.Begin();
        if (s == nullptr) {
            for (float* o : out) std::memset(o, 0, static_cast<size_t>(frames) * sizeof(float));
            return 0;
        }
        if (!self->raised_) {  // the server's thread for this client, raised once
            self->raised_ = true;
            RaiseCurrentThreadPriority();
        }
        for (jack_nframes_t done = 0; done < frames;) {
            const jack_nframes_t n = std::min(frames - done, kChunkFrames);
            s->Pull(self->pulled_, n);
            for (jack_nframes_t i = 0; i < n; ++i) {
                out[0][done + i] = static_cast<float>(self->pulled_[2 * i]) * (1.0f / 32768.0f);
                out[1][done + i] = static_cast<float>(self->pulled_[2 * i + 1]) * (1.0f / 32768.0f);
            }
            done += n;
        }
        self->slot_.End();
        return 0;
    }

    static int Xrun(void* arg) {
        static_cast<JackOutput*>(arg)->xruns_.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }

    std::unique_ptr<JackClient> client_;
    jack_port_t* port_[2] = {nullptr, nullptr};
    // The hand-over with the server's thread.
    SourceSlot slot_;
    std::atomic<uint64_t> xruns_{0};
    bool raised_ = false;  // the callback's own
    // The callback's own; a source writes a frame as one 32-bit word.
    alignas(16) int16_t pulled_[2 * kChunkFrames] = {};
};

std::mutex g_keptMutex;
std::unique_ptr<JackOutput> g_kept;  // under g_keptMutex

class JackStream final : public AudioStream {
public:
    // A stream on the kept output, or on an output of its own.
    JackStream(JackOutput* kept, AudioSource* source) : out_(kept), source_(source), xrunBase_(kept->Xruns()) {}
    JackStream(std::unique_ptr<JackOutput> own, AudioSource* source)
        : own_(std::move(own)), out_(own_.get()), source_(source), xrunBase_(out_->Xruns()) {}
    ~JackStream() override {
        Stop();
        if (own_) return;  // closed with the stream
        std::lock_guard<std::mutex> lock(g_keptMutex);
        out_->claimed = false;
    }
    bool Start() override {
        if (attached_) return true;
        if (out_->ServerGone()) return false;
        {
            // The connections to the device that the first stream starts with
            // are the program's own: they follow the next device. Where the
            // device has gone from the server, the output plays unconnected.
            std::unique_lock<std::mutex> lock(g_keptMutex, std::defer_lock);
            if (!own_) lock.lock();
            if (!out_->started) {
                out_->own.clear();
                out_->Follow(out_->device);
                out_->started = true;
            }
        }
        // Everything written before the start is seen by the callback.
        out_->Attach(source_);
        attached_ = true;
        return true;
    }
    void Stop() override {
        if (!attached_) return;
        out_->Detach();  // the last pull has returned: what it wrote is seen from here on
        attached_ = false;
    }
    bool Paced() const override { return true; }
    uint64_t DeviceUnderflows() const override { return out_->Xruns() - xrunBase_; }

private:
    std::unique_ptr<JackOutput> own_;
    JackOutput* out_;
    AudioSource* source_;
    bool attached_ = false;
    uint64_t xrunBase_;
};

}  // namespace

std::vector<std::string> ListJackDevices(int& defaultDevice) {
    defaultDevice = -1;
    std::vector<std::string> devices;
    const std::unique_ptr<JackClient> lister = JackClient::Open(kAudioListClientName);
    if (!lister) return devices;
    jack_client_t* c = lister->Handle();
    if (jack_get_sample_rate(c) != kRate) return devices;
    // The clients by their first audio port; "alsa_pcm" takes the first
    // place, and the client that had it goes last.
    std::vector<std::string> clients;
    const char** ports = jack_get_ports(c, "", kAudioType, 0);
    for (size_t i = 0; ports != nullptr && ports[i] != nullptr; ++i) {
        const std::string port = ports[i];
        const std::string client = port.substr(0, port.find(':'));
        if (std::find(clients.begin(), clients.end(), client) != clients.end()) continue;
        clients.push_back(client);
        if (client == "alsa_pcm" && clients.size() > 1) std::swap(clients.front(), clients.back());
    }
    jack_free(ports);
    bool defaultSeen = false;
    for (const std::string& client : clients) {
        const size_t inputs = ClientPorts(c, client, JackPortIsInput).size();
        const bool isDefault = !defaultSeen && inputs > 0;
        defaultSeen = defaultSeen || isDefault;
        if (inputs < 2) continue;
        if (isDefault) defaultDevice = static_cast<int>(devices.size());
        devices.push_back(client);
    }
    return devices;
}

std::unique_ptr<AudioStream> OpenJackStream(const std::string& device, AudioSource* source,
                                            const std::string& clientName, AudioOpenError& error) {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    // A kept output whose server has gone makes way: closed at once.
    if (g_kept && !g_kept->claimed && g_kept->ServerGone()) g_kept.reset();
    if (g_kept && !g_kept->claimed) {
        if (g_kept->device != device && !g_kept->Follow(device)) {
            error = AudioOpenError::Other;
            return nullptr;
        }
        g_kept->claimed = true;
        return std::make_unique<JackStream>(g_kept.get(), source);
    }
    std::unique_ptr<JackOutput> out = JackOutput::Open(clientName, error);
    if (!out) return nullptr;
    out->device = device;
    if (g_kept) return std::make_unique<JackStream>(std::move(out), source);  // the kept one is in use
    g_kept = std::move(out);
    g_kept->claimed = true;
    return std::make_unique<JackStream>(g_kept.get(), source);
}

bool CloseKeptJackOutput() {
    std::lock_guard<std::mutex> lock(g_keptMutex);
    if (g_kept && g_kept->claimed) return false;
    g_kept.reset();
    return true;
}
