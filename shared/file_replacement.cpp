#include "shared/file_replacement.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Six hex digits that differ between the temporaries of one process and,
// by the clock, between processes.
std::string Suffix() {
    static std::atomic<uint32_t> counter{0};
    const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const uint64_t mixed = (now ^ (now >> 24)) * 0x9E3779B97F4A7C15ull + counter.fetch_add(1) * 0x632BE5ABull;
    char text[8];
    std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(mixed >> 40) & 0xFFFFFFu);
    return text;
}

CFileException ErrorOf(int error, const std::string& path) {
    return CFileException(error == 0 ? static_cast<int>(CFileException::generic) : CFileException::CauseFromErrno(error),
                          error, path);
}

}  // namespace

FileReplacement::~FileReplacement() { Discard(); }

bool FileReplacement::OpenInPlace(const std::string& path, CFileException* error) {
    temporary_.clear();
    file_ = CreateWriteFile(path, error);
    return file_ != nullptr;
}

bool FileReplacement::Open(const std::string& path, CFileException* error) {
    Discard();
    target_ = path;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);  // through a link
    const bool exists = fs::exists(status);
    if (exists && !fs::is_regular_file(status)) return OpenInPlace(path, error);
    if (!exists && fs::is_symlink(fs::symlink_status(path, ec))) return OpenInPlace(path, error);
    if (exists) {
        // Refused where writing it in place would be refused.
        errno = 0;
        std::FILE* probe = std::fopen(path.c_str(), "r+b");
        if (probe == nullptr) {
            if (error != nullptr) *error = ErrorOf(errno, path);
            return false;
        }
        std::fclose(probe);
        const fs::path real = fs::canonical(path, ec);
        if (!ec) target_ = real.string();
    }
    const fs::path target(target_);
    const std::string stem = "." + target.filename().string() + ".";
    for (int attempt = 0; attempt < 100 && temporary_.empty(); ++attempt) {
        const std::string candidate = (target.parent_path() / (stem + Suffix() + ".tmp")).string();
        errno = 0;
        std::FILE* made = std::fopen(candidate.c_str(), "wbx");  // only where no file has the name
        if (made != nullptr) {
            std::fclose(made);
            temporary_ = candidate;
            break;
        }
        const int e = errno;
        if (e == EEXIST) continue;
        if (exists && CFileException::CauseFromErrno(e) == CFileException::accessDenied)
            return OpenInPlace(path, error);  // a folder that takes no new file
        if (error != nullptr) *error = ErrorOf(e, path);
        return false;
    }
    if (temporary_.empty()) {
        if (error != nullptr) *error = ErrorOf(EEXIST, path);
        return false;
    }
    file_ = CreateWriteFile(temporary_, error);
    if (file_ == nullptr) {
        fs::remove(temporary_, ec);
        temporary_.clear();
        if (error != nullptr) error->m_fileName = path;
        return false;
    }
    return true;
}

void FileReplacement::Commit() {
    if (file_ == nullptr) throw ErrorOf(EBADF, target_);
    try {
        file_->Close();
    } catch (...) {
        Discard();
        throw;
    }
    file_.reset();
    if (temporary_.empty()) return;
    std::error_code ec;
    const fs::file_status status = fs::status(target_, ec);
    if (fs::is_regular_file(status)) fs::permissions(temporary_, status.permissions(), fs::perm_options::replace, ec);
    fs::rename(temporary_, target_, ec);
    if (ec) {
        const int e = ec.value();
        Discard();
        throw ErrorOf(e, target_);
    }
    temporary_.clear();
}

void FileReplacement::Discard() {
    if (file_ != nullptr) {
        file_->Abort();
        file_.reset();
    }
    if (!temporary_.empty()) {
        std::error_code ec;
        fs::remove(temporary_, ec);
        temporary_.clear();
    }
}
