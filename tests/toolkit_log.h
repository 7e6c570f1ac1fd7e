// The errors, critical messages and warnings the toolkit logs (GTK, GDK,
// GLib), kept in order for the windowed tests to read, each named by its level
// as GLib names it ("Gtk-CRITICAL: ..."): the test main installs the writer
// once, before the toolkit starts; everything still goes on to the default
// writer as well (which ends the process after an error, as GLib always
// does). The test main's listener fails every test during which the toolkit
// logged such a message.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

struct ToolkitLog {
    std::mutex lock;
    std::vector<std::string> messages;
};

inline ToolkitLog& GetToolkitLog() {
    static ToolkitLog log;
    return log;
}

// The messages logged so far, from number `from` on.
inline std::vector<std::string> ToolkitMessagesSince(size_t from) {
    ToolkitLog& log = GetToolkitLog();
    std::lock_guard<std::mutex> hold(log.lock);
    if (from >= log.messages.size()) return {};
    return {log.messages.begin() + std::ptrdiff_t(from), log.messages.end()};
}

inline size_t ToolkitMessageCount() {
    ToolkitLog& log = GetToolkitLog();
    std::lock_guard<std::mutex> hold(log.lock);
    return log.messages.size();
}

// The name of a level that the log keeps, the most severe of its bits; null
// for the others (messages, information, debugging).
inline const char* KeptToolkitLevel(GLogLevelFlags level) {
    if (level & G_LOG_LEVEL_ERROR) return "ERROR";
    if (level & G_LOG_LEVEL_CRITICAL) return "CRITICAL";
    if (level & G_LOG_LEVEL_WARNING) return "WARNING";
    return nullptr;
}

inline GLogWriterOutput ToolkitLogWriter(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    if (const char* kind = KeptToolkitLevel(level)) {
        std::string domain, message;
        for (gsize i = 0; i < count; ++i) {
            const GLogField& f = fields[i];
            if (f.length >= 0 || f.value == nullptr) continue;  // only text fields
            if (std::strcmp(f.key, "GLIB_DOMAIN") == 0) domain = static_cast<const char*>(f.value);
            else if (std::strcmp(f.key, "MESSAGE") == 0) message = static_cast<const char*>(f.value);
        }
        ToolkitLog& log = GetToolkitLog();
        std::lock_guard<std::mutex> hold(log.lock);
        log.messages.push_back(domain + "-" + kind + ": " + message);
    }
    return g_log_writer_default(level, fields, count, nullptr);
}

inline void InstallToolkitLogWriter() { g_log_set_writer_func(ToolkitLogWriter, nullptr, nullptr); }

// Fails the test during which the toolkit logged an error, a critical
// message or a warning, naming each message; what it logs before the first test (while the
// toolkit starts) fails the test program as a whole, and what it logs between
// two tests the test that starts next. The test main reads what is logged
// after the last test checked.
class ToolkitLogListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override { Check("before the first test"); }
    void OnTestStart(const ::testing::TestInfo&) override { Check("between two tests"); }
    void OnTestEnd(const ::testing::TestInfo&) override { Check(nullptr); }
    // How many messages it has checked.
    size_t Checked() const { return checked_; }

private:
    void Check(const char* outside) {
        const std::vector<std::string> logged = ToolkitMessagesSince(checked_);
        checked_ += logged.size();
        for (const std::string& m : logged) {
            if (outside) ADD_FAILURE() << "the toolkit logged " << outside << ": " << m;
            else ADD_FAILURE() << "the toolkit logged during the test: " << m;
        }
    }
    size_t checked_ = 0;
};
