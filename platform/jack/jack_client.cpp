// The program's JACK clients (see jack_client.h).
#include "platform/jack/jack_client.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The open clients of the program, under their lock (never destroyed: a
// client may close as the process ends).
std::mutex g_mutex;
std::vector<JackClient*>& Clients() {
    static auto* clients = new std::vector<JackClient*>;
    return *clients;
}
std::atomic<uint64_t> g_losses{0};

}  // namespace

std::unique_ptr<JackClient> JackClient::Open(const char* name, jack_status_t* status) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (JackClient* c : Clients())
        if (c->ServerGone()) c->CloseLocked();
    jack_status_t own{};
    jack_status_t& said = status != nullptr ? *status : own;
    // A server that answered but did not take the client is asked again: on
    // a busy machine the client's listening thread may start too late, or
    // answer a notification after the library's two seconds. A server that
    // is not there is not asked again.
    constexpr int kTries = 4;
    jack_client_t* handle = nullptr;
    for (int attempt = 1;; ++attempt) {
        handle = jack_client_open(name, JackNoStartServer, &said);
        const bool refused = handle == nullptr && (said & JackServerError) != 0 && (said & JackServerFailed) == 0;
        if (!refused || attempt == kTries) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (handle == nullptr) return nullptr;
    std::unique_ptr<JackClient> client(new JackClient);
    client->client_ = handle;
    jack_on_info_shutdown(handle, ServerEnded, client.get());
    Clients().push_back(client.get());
    return client;
}

JackClient::~JackClient() {
    std::lock_guard<std::mutex> lock(g_mutex);
    CloseLocked();
    auto& all = Clients();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void JackClient::Close() {
    std::lock_guard<std::mutex> lock(g_mutex);
    CloseLocked();
}

void JackClient::CloseLocked() {
    if (client_ == nullptr) return;
    if (!ServerGone()) jack_deactivate(client_);
    jack_client_close(client_);
    client_ = nullptr;
}

void JackClient::CloseThoseWhoseServerWent() {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (JackClient* c : Clients())
        if (c->ServerGone()) c->CloseLocked();
}

uint64_t JackClient::ServerLosses() { return g_losses.load(std::memory_order_relaxed); }

void JackClient::ServerEnded(jack_status_t, const char*, void* self) {
    static_cast<JackClient*>(self)->gone_.store(true, std::memory_order_release);
    g_losses.fetch_add(1, std::memory_order_relaxed);
}
