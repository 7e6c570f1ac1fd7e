// The clipboard on the toolkit: a custom data object of type "audio/wav".
#include "platform/window/clipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace {

// The format is built once, on first use, and shared by every call that sets, gets or checks wave
// data, so all of them agree on one type name.
const wxDataFormat& WaveFormat() {
    static const wxDataFormat format("audio/wav");
    return format;
}

class ToolkitClipboard : public ClipboardBackend {
public:
    bool Open() override { return wxTheClipboard->Open(); }
    void Close() override { wxTheClipboard->Close(); }
    // Always reports success, since the toolkit's Clear gives no result to pass on.
    bool Empty() override {
        wxTheClipboard->Clear();
        return true;
    }
    bool SetWave(std::vector<uint8_t> bytes) override {
        auto* data = new wxCustomDataObject(WaveFormat());
        data->SetData(bytes.size(), bytes.data());
        return wxTheClipboard->SetData(data);  // the clipboard owns it, also on failure
    }
    // The format is checked first, so a clipboard holding only other data returns false without a
    // read; the bytes are copied out before the data object goes out of scope.
    bool GetWave(std::vector<uint8_t>& bytes) override {
        if (!wxTheClipboard->IsSupported(WaveFormat())) return false;
        wxCustomDataObject data(WaveFormat());
        if (!wxTheClipboard->GetData(data)) return false;
        const auto* p = static_cast<const uint8_t*>(data.GetData());
        bytes.assign(p, p + data.GetSize());
        return true;
    }
    bool HasWave() override { return wxTheClipboard->IsSupported(WaveFormat()); }
};

ClipboardBackend*& Installed() {
    static ClipboardBackend* backend = nullptr;
    return backend;
}

// An installed back-end takes precedence; with none, calls go to the toolkit clipboard, a static
// made on first use.
ClipboardBackend& Backend() {
    static ToolkitClipboard toolkit;
    return Installed() ? *Installed() : toolkit;
}

// Whether this layer holds the clipboard open: every call but OpenClipboard returns false while it
// is not set, and a second open while it is set fails.
bool g_open = false;

}  // namespace

// An open back-end is closed before the switch, so the new one starts closed and must be opened
// again.
void SetClipboardBackend(ClipboardBackend* backend) {
    if (g_open) Backend().Close();
    g_open = false;
    Installed() = backend;
}

bool OpenClipboard(CWnd*) {
    if (g_open || !Backend().Open()) return false;
    g_open = true;
    return true;
}

bool CloseClipboard() {
    if (!g_open) return false;
    Backend().Close();
    g_open = false;
    return true;
}

bool EmptyClipboard() { return g_open && Backend().Empty(); }

// Only CF_WAVE is taken; any other format returns false without touching the back-end.
bool SetClipboardData(unsigned format, std::vector<uint8_t> bytes) {
    return g_open && format == CF_WAVE && Backend().SetWave(std::move(bytes));
}

bool GetClipboardData(unsigned format, std::vector<uint8_t>& bytes) {
    return g_open && format == CF_WAVE && Backend().GetWave(bytes);
}

bool IsClipboardFormatAvailable(unsigned format) { return g_open && format == CF_WAVE && Backend().HasWave(); }
