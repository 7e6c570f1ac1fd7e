// The sound back-end of the program: output devices that open a 2-channel
// 44,100 Hz 16-bit stream, the ALSA devices through PortAudio, followed by the
// JACK devices, which the back-end makes with the JACK API itself
// (jack_output.h).
//
// PortAudio is kept off the JACK server. Its JACK host API opens a client of
// its own at Pa_Initialize, for the life of the library, and cannot be
// stopped without Pa_Terminate; a stream of it whose server has gone cannot
// be stopped or closed at all (Pa_AbortStream and Pa_CloseStream waited for
// ever for a process callback, or the library aborted on an assertion after
// about a minute), and Pa_Terminate after the server has gone aborts the
// process on an assertion. So PortAudio is asked to open its client under a
// name longer than JACK takes (jack_client_name_size() counts the final NUL):
// the server refuses it, and PortAudio goes on without its JACK host API, as
// where no server runs. Should a PortAudio or JACK of another version take
// the name after all, PortAudio's JACK devices are not used, and PortAudio is
// left open at the program's end once a server has gone under the program.
#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/jack_output.h"
#include "platform/audio/source_slot.h"
#include "platform/jack/jack_client.h"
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
// chatter is silenced. It stays initialised until ClosePortAudio (the
// program's end). Every client of the program opens with JackNoStartServer,
// so no sound server is started on its behalf.
std::mutex g_initMutex;
enum class Init { NotYet, Ready, Failed } g_init = Init::NotYet;  // under g_initMutex
bool g_portAudioOnJack = false;  // PortAudio has a JACK client after all (under g_initMutex)
bool InitialisePortAudio() {
    std::lock_guard<std::mutex> lock(g_initMutex);
    if (g_init == Init::NotYet) {
        snd_lib_error_set_handler(QuietAlsa);
        jack_set_error_function(QuietJack);
        jack_set_info_function(QuietJack);
        // Kept for as long as PortAudio may read it.
        static std::string refused;
        refused = "Morvel Canopy audio library kept off the server";
        refused.resize(static_cast<size_t>(jack_client_name_size()), '.');
        PaJack_SetClientName(refused.c_str());
        g_init = Pa_Initialize() == paNoError ? Init::Ready : Init::Failed;
        g_portAudioOnJack = g_init == Init::Ready && Pa_HostApiTypeIdToHostApiIndex(paJACK) >= 0;
    }
    return g_init == Init::Ready;
}

// One PortAudio output stream on an ALSA device. Its callback pulls the
// attached source, or plays silence while none is attached; detaching returns
// once the callback no longer pulls the old source.
struct PaOutput {
    PaOutput() { alive.fetch_add(1, std::memory_order_relaxed); }
    ~PaOutput() { alive.fetch_sub(1, std::memory_order_relaxed); }
    // How many there are (ClosePortAudio closes PortAudio only when none is
    // left).
    static inline std::atomic<int> alive{0};

    PaStream* stream = nullptr;
    bool running = false;  // started and not aborted (owner's thread)

    void Attach(AudioSource* s) { slot.Attach(s); }
    void Detach() { slot.Detach(); }

    static int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags flags, void* user) {
        auto* self = static_cast<PaOutput*>(user);
        // The first attach comes before the start, so the set-up among what
        // the first look takes.
        AudioSource* s = self->slot.Begin();
        if (s == nullptr) {
            std::memset(output, 0, static_cast<size_t>(frames) * 4);
            return paContinue;
        }
        if (!self->raised) {  // the audio library's thread for this stream, raised once
            self->raised = true;
            RaiseCurrentThreadPriority();
        }
        if (flags & paOutputUnderflow) self->underflows.fetch_add(1, std::memory_order_relaxed);
        s->Pull(static_cast<int16_t*>(output), static_cast<uint32_t>(frames));
        self->slot.End();
        return paContinue;
    }

    // The hand-over with the audio library's thread.
    SourceSlot slot;
    std::atomic<uint64_t> underflows{0};
    bool raised = false;  // the callback's own
};

class PaStreamOut final : public AudioStream {
public:
    explicit PaStreamOut(PaOutput* out)
        : out_(out), underflowBase_(out->underflows.load(std::memory_order_relaxed)) {}
    ~PaStreamOut() override {
        Stop();
        Pa_CloseStream(out_->stream);
        delete out_;
    }
    void SetSource(AudioSource* source) { source_ = source; }
    bool Start() override {
        if (attached_) return true;
        // Everything written before the start is seen by the callback, which
        // runs on the audio library's thread.
        out_->Attach(source_);
        if (!out_->running) out_->running = Pa_StartStream(out_->stream) == paNoError;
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
        Pa_AbortStream(out_->stream);
        out_->running = false;
    }
    bool Paced() const override { return true; }
    uint64_t DeviceUnderflows() const override {
        return out_->underflows.load(std::memory_order_relaxed) - underflowBase_;
    }

private:
    PaOutput* out_;
    AudioSource* source_ = nullptr;
    bool attached_ = false;
    uint64_t underflowBase_;
};

class PortAudioBackend final : public AudioBackend {
public:
    std::vector<AudioOutputInfo> EnumerateOutputs() override {
        std::vector<AudioOutputInfo> list;
        outputs_.clear();
        defaultOutput_ = -1;
        if (!InitialisePortAudio()) return list;
        // The ALSA devices, then the JACK devices, as the audio library
        // listed them by its host APIs; the default is the default output of
        // the first host API with a default device, ALSA's or else JACK's.
        const PaDeviceIndex count = Pa_GetDeviceCount();
        const PaDeviceIndex paDefault = Pa_GetDefaultOutputDevice();
        bool alsaHasDefault = false;
        for (PaHostApiIndex a = 0; a < Pa_GetHostApiCount(); ++a) {
            const PaHostApiInfo* api = Pa_GetHostApiInfo(a);
            if (api != nullptr && api->type == paALSA)
                alsaHasDefault = api->defaultOutputDevice != paNoDevice || api->defaultInputDevice != paNoDevice;
        }
        for (PaDeviceIndex i = 0; i < count; ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info == nullptr || info->maxOutputChannels < 2) continue;
            const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
            if (api == nullptr || api->type != paALSA) continue;
            PaStreamParameters out{};
            out.device = i;
            out.channelCount = 2;
            out.sampleFormat = paInt16;
            out.suggestedLatency = info->defaultLowOutputLatency;
            if (Pa_IsFormatSupported(nullptr, &out, 44100.0) != paFormatIsSupported) continue;
            if (alsaHasDefault && i == paDefault) defaultOutput_ = static_cast<int>(list.size());
            AudioOutputInfo entry;
            entry.name = info->name;
            list.push_back(entry);
            outputs_.push_back({i, ""});
        }
        int jackDefault = -1;
        const std::vector<std::string> jack = ListJackDevices(jackDefault);
        if (!alsaHasDefault && jackDefault >= 0) defaultOutput_ = static_cast<int>(list.size()) + jackDefault;
        for (const std::string& name : jack) {
            AudioOutputInfo entry;
            entry.name = name;
            list.push_back(entry);
            outputs_.push_back({paNoDevice, name});
        }
        if (defaultOutput_ < 0 && !list.empty()) defaultOutput_ = 0;
        return list;
    }

    int DefaultOutput() override { return defaultOutput_; }

    std::unique_ptr<AudioStream> Open(int output, AudioSource* source, AudioOpenError& error) override {
        error = AudioOpenError::None;
        if (output < 0 || output >= static_cast<int>(outputs_.size())) {
            error = AudioOpenError::BadDevice;
            return nullptr;
        }
        const Output& o = outputs_[static_cast<size_t>(output)];
        std::unique_ptr<AudioStream> stream =
            o.device == paNoDevice ? OpenJackStream(o.jackDevice, source, ClientName(), error) : OpenAlsa(o.device, source, error);
        if (stream && g_openedHook != nullptr) g_openedHook(ClientName());
        return stream;
    }

private:
    static std::unique_ptr<AudioStream> OpenAlsa(PaDeviceIndex device, AudioSource* source, AudioOpenError& error) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
        if (info == nullptr) {
            error = AudioOpenError::NoDriver;
            return nullptr;
        }
        auto out = std::make_unique<PaOutput>();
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
        auto stream = std::make_unique<PaStreamOut>(out.release());
        stream->SetSource(source);
        return stream;
    }

    // Where an output of the list is: an ALSA device of the audio library, or
    // (paNoDevice) a JACK device by its client's name.
    struct Output {
        PaDeviceIndex device;
        std::string jackDevice;
    };
    std::vector<Output> outputs_;
    int defaultOutput_ = -1;
};

}  // namespace

void ClosePortAudio() {
    std::lock_guard<std::mutex> init(g_initMutex);
    // A stream handle still plays through the kept JACK output: all stays.
    if (!CloseKeptJackOutput()) return;
    // PortAudio goes once no stream of it is left; but a JACK client of its
    // own whose server has gone would make it abort the process.
    if (g_init == Init::Ready && PaOutput::alive.load(std::memory_order_relaxed) == 0 &&
        !(g_portAudioOnJack && JackClient::ServerLosses() > 0)) {
        Pa_Terminate();
        g_init = Init::NotYet;
    }
}

void SetAudioClientName(const std::string& name) { ClientName() = name; }
void SetAudioStreamOpenedHook(void (*hook)(const std::string&)) { g_openedHook = hook; }
std::unique_ptr<AudioBackend> MakePortAudioBackend() { return std::make_unique<PortAudioBackend>(); }
