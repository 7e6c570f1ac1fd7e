/*
 * Decides whether a full port name belongs to one of the program's own clients: the part before
 * the first colon, with a trailing dash-and-digits suffix dropped, must equal one of the five
 * fixed names.
 */
#include "platform/system/client_names.h"

#include <cctype>

bool IsOwnClientPort(const std::string& portName) {
    const size_t colon = portName.find(':');
    if (colon == std::string::npos) return false;
    std::string client = portName.substr(0, colon);
    // JACK's numbering of a taken name: a dash and digits.
    const size_t dash = client.rfind('-');
    // A dash needs at least one character after it, so "name-01" becomes "name", while "name-" and
    // "name-x" stay as they are.
    if (dash != std::string::npos && dash + 1 < client.size()) {
        bool digits = true;
        for (size_t i = dash + 1; i < client.size(); ++i) digits = digits && std::isdigit(static_cast<unsigned char>(client[i]));
        if (digits) client.resize(dash);
    }
    for (const char* own :
         {kAudioClientName, kMidiInClientName, kMidiOutClientName, kMidiListClientName, kAudioListClientName})
        if (client == own) return true;
    return false;
}
