// The replacement of a file (see file_replacement.h): the temporaries of the
// process held in a table that a signal handler may empty, the leftovers of
// killed writers found by their name and their free lock, the commit by
// rename or, keeping the old file's owner and names, by writing over it.
#include "shared/file_replacement.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------------------
// The unfinished temporaries of the process. A slot is taken (free ->
// filling), given its path and made live; the writer frees it once the
// temporary is renamed or removed. The discard takes each live slot
// (live -> removing), removes its file and marks it removed; a writer that
// finds its slot so waits for the removal to end before freeing it. Lock-free
// words and unlink only: a signal handler may discard.

enum SlotState : int { kFree, kFilling, kLive, kRemoving, kRemoved };

constexpr int kSlots = 16;
constexpr size_t kPathBytes = 4096;

struct Slot {
    std::atomic<int> state{kFree};
    char path[kPathBytes];
};
static_assert(std::atomic<int>::is_always_lock_free);

Slot g_slots[kSlots];

// The slot now holding path; -1 when none is free (the temporary is then
// left to the writer alone) or the path does not fit.
int Register(const std::string& path) {
    if (path.size() >= kPathBytes) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (g_slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
            std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
            g_slots[i].state.store(kLive, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

// False once a discard has taken the slot.
bool StillLive(int slot) { return slot < 0 || g_slots[slot].state.load(std::memory_order_acquire) == kLive; }

// Frees the slot.
void Unregister(int slot) {
    if (slot < 0) return;
    Slot& s = g_slots[slot];
    int expected = kLive;
    if (s.state.compare_exchange_strong(expected, kFree, std::memory_order_acq_rel)) return;
    while (s.state.load(std::memory_order_acquire) == kRemoving) sched_yield();
    s.state.store(kFree, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// Names and paths

// Six hex digits that differ between the temporaries of one process and, by
// the clock and the process, between processes.
std::string Suffix() {
    static std::atomic<uint32_t> counter{0};
    const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const uint64_t mixed = (now ^ (now >> 24) ^ (static_cast<uint64_t>(::getpid()) << 32)) * 0x9E3779B97F4A7C15ull +
                           counter.fetch_add(1) * 0x632BE5ABull;
    char text[8];
    std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(mixed >> 40) & 0xFFFFFFu);
    return text;
}

// True for ".NAME.XXXXXX.tmp", the name of a temporary of the file NAME.
bool IsTemporaryOf(const char* entry, const std::string& name) {
    const size_t n = name.size();
    if (std::strlen(entry) != n + 12 || entry[0] != '.' || name.compare(0, n, entry + 1, n) != 0 || entry[n + 1] != '.')
        return false;
    for (size_t i = n + 2; i < n + 8; ++i)
        if (!((entry[i] >= '0' && entry[i] <= '9') || (entry[i] >= 'a' && entry[i] <= 'f'))) return false;
    return std::strcmp(entry + n + 8, ".tmp") == 0;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a chain of links named path ends (path itself when it is no link).
std::string LinkEnd(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        char to[4096];
        const ssize_t n = ::readlink(path.c_str(), to, sizeof to - 1);
        if (n <= 0) break;
        const std::string next(to, static_cast<size_t>(n));
        path = next[0] == '/' ? next : FolderOf(path) + "/" + next;
    }
    return path;
}

CFileException ErrorOf(int error, const std::string& path) {
    return CFileException(error == 0 ? static_cast<int>(CFileException::generic) : CFileException::CauseFromErrno(error),
                          error, path);
}

void CloseQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// ---------------------------------------------------------------------------
// The temporaries

// Removes the temporaries of the file `name` in `folder` that no writer
// holds: those whose lock can be had are a killed writer's.
void RemoveLeftovers(const std::string& folder, const std::string& name) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    const int dir = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsTemporaryOf(entry->d_name, name)) continue;
        const int fd = ::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dir, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            ::unlinkat(dir, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(listing);
}

// Creates the temporary of the file `name` in `folder`: exclusively, locked,
// in the table of unfinished ones. Its descriptor, or -1 with errno set.
int CreateTemporary(const std::string& folder, const std::string& name, mode_t mode, std::string* temporary,
                    int* slot) {
    const std::string stem = (folder == "/" ? "" : folder) + "/." + name + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = stem + Suffix() + ".tmp";
        // In the table before it exists: a discard from now on removes it.
        const int taken = Register(candidate);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd < 0) {
            const int e = errno;
            Unregister(taken);
            if (e == EEXIST) continue;
            errno = e;
            return -1;
        }
        // Locked by its writer (on a file system without locks, left
        // unlocked, and no remover ever finds it free). A remover of
        // leftovers that locked it first has removed it or will: another
        // name is taken.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            Unregister(taken);
            continue;
        }
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) != 0 || ::lstat(candidate.c_str(), &named) != 0 || named.st_ino != opened.st_ino ||
            named.st_dev != opened.st_dev) {
            ::close(fd);
            Unregister(taken);
            continue;
        }
        *temporary = candidate;
        *slot = taken;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// An unnamed file of the temporary folder, gone with its last descriptor;
// -1 with errno set.
int CreateUnnamed() {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0') folder = "/tmp";
#ifdef O_TMPFILE
    const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    std::string pattern = std::string(folder) + "/.staging.XXXXXX";
    const int made = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (made >= 0) ::unlink(pattern.c_str());
    return made;
}

// Gives the temporary the old file's owner, group and permissions; false
// where the process may not.
bool TakeOwnerAndMode(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // After the owner: a change of owner drops the set-id bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0) return false;
    return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

// All of count bytes at offset; 0 or errno.
int WriteAllAt(int fd, const char* data, size_t count, off_t offset) {
    while (count != 0) {
        const ssize_t n = ::pwrite(fd, data, count, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        count -= static_cast<size_t>(n);
        offset += n;
    }
    return 0;
}

// The content of `from` written over the file `target` in place, cut to its
// length and put on the disk; 0 or errno. Room for a longer content is had
// first: a disk too full for it leaves the old file as it was.
int CopyOver(int from, const std::string& target) {
    const off_t length = ::lseek(from, 0, SEEK_END);
    if (length < 0) return errno;
    const int to = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (to < 0) return errno;
    int error = 0;
    struct stat old {};
    if (::fstat(to, &old) != 0) error = errno;
    if (error == 0 && length > old.st_size) {
        const int e = ::posix_fallocate(to, old.st_size, length - old.st_size);
        if (e != 0 && e != EINVAL && e != EOPNOTSUPP) {
            // What room was had is given back: the old file's length again.
            const int cut = ::ftruncate(to, old.st_size);
            (void)cut;
            error = e;
        }
    }
    std::vector<char> buffer(size_t{1} << 16);
    for (off_t at = 0; error == 0 && at < length;) {
        const ssize_t n =
            ::pread(from, buffer.data(), static_cast<size_t>(std::min<off_t>(length - at, off_t(buffer.size()))), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        error = WriteAllAt(to, buffer.data(), static_cast<size_t>(n), at);
        at += n;
    }
    if (error == 0 && ::ftruncate(to, length) != 0) error = errno;
    if (error == 0 && ::fsync(to) != 0) error = errno;
    if (::close(to) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

void DiscardUnfinishedReplacements() {
    for (Slot& s : g_slots) {
        int expected = kLive;
        if (!s.state.compare_exchange_strong(expected, kRemoving, std::memory_order_acq_rel)) continue;
        ::unlink(s.path);
        s.state.store(kRemoved, std::memory_order_release);
    }
}

FileReplacement::~FileReplacement() { Discard(); }

bool FileReplacement::Fail(int osError, CFileException* error) {
    Discard();
    if (error != nullptr) *error = ErrorOf(osError, shown_);
    return false;
}

bool FileReplacement::Open(const std::string& path, CFileException* error) {
    Discard();
    shown_ = path;
    target_ = path;
    mode_ = Mode::kRename;
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;  // through a link
    if (!exists) {
        if (errno != ENOENT) return Fail(errno, error);
        target_ = LinkEnd(path);  // a link to nothing: the file is made where it points
    } else if (!S_ISREG(old.st_mode)) {
        // A device, a pipe or a folder: written as it is.
        mode_ = Mode::kDirect;
        errno = 0;
        std::FILE* stream = std::fopen(path.c_str(), "wb");
        if (stream == nullptr) return Fail(errno, error);
        file_ = GetWriteSeam().Open(stream, shown_, error);
        if (file_ == nullptr) std::fclose(stream);
        return file_ != nullptr;
    } else {
        // Refused where writing it in place would be.
        const int probe = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (probe < 0) return Fail(errno, error);
        ::close(probe);
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
        // Written over in place, so that all its names see the new content.
        if (old.st_nlink > 1) mode_ = Mode::kOverwrite;
    }

    const std::string folder = FolderOf(target_), name = NameOf(target_);
    RemoveLeftovers(folder, name);
    staged_ = CreateTemporary(folder, name, exists ? 0600 : 0666, &temporary_, &slot_);
    if (staged_ < 0) {
        const int e = errno;
        if (!exists || CFileException::CauseFromErrno(e) != CFileException::accessDenied) return Fail(e, error);
        // A folder that takes no new file: the content waits elsewhere.
        staged_ = CreateUnnamed();
        if (staged_ < 0) return Fail(errno, error);
        mode_ = Mode::kOverwrite;
    }
    if (mode_ == Mode::kRename && exists && !TakeOwnerAndMode(staged_, old)) mode_ = Mode::kOverwrite;

    // The file is written through a second descriptor of the one open file
    // that created it; the first stays for the owner and the copy over.
    int writing = ::fcntl(staged_, F_DUPFD_CLOEXEC, 0);
    std::FILE* stream = writing >= 0 ? ::fdopen(writing, "wb") : nullptr;
    if (stream == nullptr) {
        const int e = errno;
        CloseQuietly(writing);
        return Fail(e, error);
    }
    file_ = GetWriteSeam().Open(stream, shown_, error);
    if (file_ == nullptr) {
        std::fclose(stream);
        const CFileException cause = error != nullptr ? *error : CFileException();
        Discard();
        if (error != nullptr) *error = cause;
        return false;
    }
    return true;
}

void FileReplacement::OverwriteInPlace() {
    // The old file is written over whole before a termination signal is
    // taken: a Ctrl+C meanwhile ends the program with the new file in place.
    sigset_t stops, before;
    sigemptyset(&stops);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    const int e = CopyOver(staged_, target_);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (e != 0) throw ErrorOf(e, shown_);
}

void FileReplacement::Commit() {
    if (file_ == nullptr) throw ErrorOf(EBADF, shown_);
    try {
        if (mode_ != Mode::kDirect) file_->Sync();  // on the disk before it takes the path's place
        file_->Close();
        file_.reset();
        // Given up with every unfinished one as the process ends.
        if (!StillLive(slot_)) throw ErrorOf(ECANCELED, shown_);
        if (mode_ == Mode::kOverwrite) OverwriteInPlace();
    } catch (...) {
        Discard();
        throw;
    }
    if (mode_ == Mode::kRename) {
        const int e = GetWriteSeam().Rename(temporary_, target_);
        if (e != 0) {
            Discard();
            throw ErrorOf(e, shown_);
        }
        temporary_.clear();
    }
    Discard();  // the temporary's descriptor and slot, the temporary itself where it was copied over
    if (mode_ == Mode::kRename) {
        const int e = GetWriteSeam().SyncFolder(FolderOf(target_));
        if (e != 0) throw ErrorOf(e, shown_);
    }
}

void FileReplacement::Discard() {
    if (file_ != nullptr) {
        file_->Abort();
        file_.reset();
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    Unregister(slot_);
    slot_ = -1;
    CloseQuietly(staged_);
}

bool FileReplacement::WriteWhole(const std::string& path, const void* data, size_t size, CFileException* error) {
    FileReplacement replacement;
    if (!replacement.Open(path, error)) return false;
    try {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t done = 0; done < size;) {
            const size_t piece = std::min<size_t>(size - done, size_t{1} << 30);
            replacement.File()->Write(bytes + done, static_cast<uint32_t>(piece));
            done += piece;
        }
        replacement.Commit();
    } catch (const CFileException& e) {
        if (error != nullptr) {
            *error = e;
            error->m_fileName = path;
        }
        return false;
    }
    return true;
}
