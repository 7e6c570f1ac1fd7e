/*
 * Implements the byte-file layer. CFile wraps a C stdio stream and turns each failed call into a
 * CFileException whose cause comes from errno. CMemFile offers the same interface over a growable
 * byte vector, and CArchive buffers reads or writes in one fixed block on top of either. A
 * CArchive never owns its CFile: a storing archive not yet closed flushes into the file from its
 * destructor, so the file must outlive it. The write seam is held in an atomic pointer that always
 * falls back to the system seam.
 */
#include "shared/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

// Several codes share one return by falling through; for example EPERM and EROFS both give
// accessDenied. EDQUOT is listed only where the platform defines it.
int CFileException::CauseFromErrno(int error) {
    switch (error) {
        case 0: return none;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG: return diskFull;
        case EACCES:
        case EPERM:
        case EROFS: return accessDenied;
        case ENOENT:
        case ENOTDIR: return fileNotFound;
        default: return generic;
    }
}

// Unlike CauseFromErrno, which maps zero to none, this turns zero into generic; ThrowErrno(0,
// path) raises cause generic with m_osError 0.
void CFileException::ThrowErrno(int error, const std::string& fileName) {
    // An error without an errno still is an error.
    const int cause = error == 0 ? static_cast<int>(generic) : CauseFromErrno(error);
    throw CFileException(cause, error, fileName);
}

// ---------------------------------------------------------------------------
// CFile

CFile::CFile(const std::string& path, unsigned flags) {
    CFileException error;
    // Open fills the error object only on failure, so the thrown copy carries the cause and the
    // path.
    if (!Open(path, flags, &error)) throw error;
}

CFile::~CFile() { Abort(); }

bool CFile::Open(const std::string& path, unsigned flags, CFileException* error) {
    // Any stream held before is closed without raising, so its unwritten data goes unchecked.
    Abort();
    const bool create = (flags & modeCreate) != 0;
    // modeReadWrite wins over modeWrite. Without modeCreate a write mode uses r+b, which fails on
    // a missing file. modeWrite|modeCreate gives wb, which truncates.
    const char* mode = "rb";
    if (flags & modeReadWrite) {
        mode = create ? "w+b" : "r+b";
    } else if (flags & modeWrite) {
        mode = create ? "wb" : "r+b";
    }
    // Cleared so that a fopen failure that sets no errno reports generic rather than a stale code.
    errno = 0;
    m_file = std::fopen(path.c_str(), mode);
    if (m_file == nullptr) {
        if (error != nullptr) {
            const int e = errno;
            *error = CFileException(e == 0 ? static_cast<int>(CFileException::generic)
                                           : CFileException::CauseFromErrno(e),
                                    e, path);
        }
        return false;
    }
    m_path = path;
    return true;
}

void CFile::Attach(std::FILE* stream, const std::string& path) {
    // Any earlier stream is closed first; the attached one is closed later by Close, Abort or the
    // destructor.
    Abort();
    m_file = stream;
    m_path = path;
}

bool CFile::IsOpen() const { return m_file != nullptr; }

uint32_t CFile::Read(void* buffer, uint32_t count) {
    if (m_file == nullptr) CFileException::ThrowErrno(EBADF, m_path);
    if (count == 0) return 0;
    errno = 0;
    const size_t got = std::fread(buffer, 1, count, m_file);
    // A short count alone is the end of the file and is returned. Only the stream's error flag
    // raises, and the flag is cleared so that later calls are not seen as failing.
    if (got < count && std::ferror(m_file)) {
        const int e = errno;
        std::clearerr(m_file);
        CFileException::ThrowErrno(e, m_path);
    }
    return static_cast<uint32_t>(got);
}

void CFile::Write(const void* buffer, uint32_t count) {
    if (m_file == nullptr) CFileException::ThrowErrno(EBADF, m_path);
    if (count == 0) return;
    errno = 0;
    if (std::fwrite(buffer, 1, count, m_file) != count) {
        const int e = errno;
        std::clearerr(m_file);
        CFileException::ThrowErrno(e, m_path);
    }
}

uint64_t CFile::Seek(int64_t offset, SeekPosition from) {
    if (m_file == nullptr) CFileException::ThrowErrno(EBADF, m_path);
    // fseek takes a long, so an offset beyond its range is refused as badSeek instead of being cut
    // by the cast.
    if (offset > LONG_MAX || offset < LONG_MIN) throw CFileException(CFileException::badSeek, EINVAL, m_path);
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    errno = 0;
    if (std::fseek(m_file, static_cast<long>(offset), whence) != 0) {
        const int e = errno;
        // A failed seek always raises badSeek, whatever errno holds.
        throw CFileException(CFileException::badSeek, e, m_path);
    }
    return GetPosition();
}

uint64_t CFile::GetPosition() const {
    if (m_file == nullptr) CFileException::ThrowErrno(EBADF, m_path);
    errno = 0;
    const long pos = std::ftell(m_file);
    if (pos < 0) CFileException::ThrowErrno(errno, m_path);
    return static_cast<uint64_t>(pos);
}

uint64_t CFile::GetLength() const {
    if (m_file == nullptr) CFileException::ThrowErrno(EBADF, m_path);
    errno = 0;
    // The length is measured by seeking to the end and back, which restores the read position
    // afterwards.
    const long pos = std::ftell(m_file);
    if (pos < 0 || std::fseek(m_file, 0, SEEK_END) != 0) CFileException::ThrowErrno(errno, m_path);
    const long length = std::ftell(m_file);
    if (length < 0 || std::fseek(m_file, pos, SEEK_SET) != 0) CFileException::ThrowErrno(errno, m_path);
    return static_cast<uint64_t>(length);
}

void CFile::Flush() {
    // Flushing a closed file does nothing, unlike Read and Write, which raise EBADF.
    if (m_file == nullptr) return;
    errno = 0;
    if (std::fflush(m_file) != 0) {
        const int e = errno;
        std::clearerr(m_file);
        CFileException::ThrowErrno(e, m_path);
    }
}

void CFile::Sync() {
    if (m_file == nullptr) CFileException::ThrowErrno(EBADF, m_path);
    // stdio's buffer must reach the kernel first; otherwise fsync on the descriptor would miss
    // those bytes.
    Flush();
    errno = 0;
    if (::fsync(::fileno(m_file)) != 0) CFileException::ThrowErrno(errno, m_path);
}

void CFile::Close() {
    if (m_file == nullptr) return;
    std::FILE* f = m_file;
    // Cleared before fclose because the stream is gone even when fclose fails, so Abort and the
    // destructor do not close it a second time.
    m_file = nullptr;
    errno = 0;
    if (std::fclose(f) != 0) CFileException::ThrowErrno(errno, m_path);
}

void CFile::Abort() {
    if (m_file == nullptr) return;
    // The result is ignored; errors on this path are dropped.
    std::fclose(m_file);
    m_file = nullptr;
}

// ---------------------------------------------------------------------------
// CMemFile

uint32_t CMemFile::Read(void* buffer, uint32_t count) {
    // A position at or past the end (Seek allows one) counts as nothing left, so such a read
    // returns 0.
    const size_t left = m_pos < m_data.size() ? m_data.size() - m_pos : 0;
    const size_t n = std::min<size_t>(count, left);
    if (n != 0) std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    return static_cast<uint32_t>(n);
}

void CMemFile::Write(const void* buffer, uint32_t count) {
    if (count == 0) return;
    // Writing past the end grows the vector and zero-fills the gap. With size 4 and position 10,
    // writing 2 bytes gives size 12 with bytes 4 to 9 zero.
    if (m_pos + count > m_data.size()) m_data.resize(m_pos + count);
    std::memcpy(m_data.data() + m_pos, buffer, count);
    m_pos += count;
}

uint64_t CMemFile::Seek(int64_t offset, SeekPosition from) {
    const int64_t base = from == begin ? 0 : from == current ? static_cast<int64_t>(m_pos)
                                                             : static_cast<int64_t>(m_data.size());
    const int64_t pos = base + offset;
    // Only a negative position is refused; a position past the end is kept.
    if (pos < 0) throw CFileException(CFileException::badSeek, EINVAL);
    m_pos = static_cast<size_t>(pos);
    return m_pos;
}

// ---------------------------------------------------------------------------
// CArchive

CArchive::CArchive(CFile* file, Mode mode, uint32_t bufferSize)
    : m_file(file), m_mode(mode), m_buffer(std::max<uint32_t>(bufferSize, 16)) {}

CArchive::~CArchive() {
    // A loading or closed archive has nothing to write. Flush errors are swallowed because they
    // cannot leave a destructor, and the file itself is not flushed here, unlike in Close.
    if (m_closed || !IsStoring()) return;
    try {
        Flush();
    } catch (...) {
        // Errors of an archive that was never closed are not reported.
    }
}

bool CArchive::Fill() {
    m_cur = 0;
    // m_end is the count actually read, so 0 means the end of the file.
    m_end = m_file->Read(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()));
    return m_end != 0;
}

uint32_t CArchive::Read(void* buffer, uint32_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        if (m_cur == m_end) {
            // Large reads go straight to the file.
            if (count - done >= m_buffer.size()) {
                const uint32_t got = m_file->Read(out + done, count - done);
                done += got;
                break;
            }
            if (!Fill()) break;
        }
        const size_t n = std::min<size_t>(count - done, m_end - m_cur);
        std::memcpy(out + done, m_buffer.data() + m_cur, n);
        m_cur += n;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

void CArchive::Write(const void* buffer, uint32_t count) {
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (count != 0) {
        // The buffer is bypassed only when it is empty, so bytes reach the file in the order they
        // were written.
        if (m_end == m_buffer.size()) Flush();
        if (m_end == 0 && count >= m_buffer.size()) {
            m_file->Write(in, count);
            return;
        }
        const size_t n = std::min<size_t>(count, m_buffer.size() - m_end);
        std::memcpy(m_buffer.data() + m_end, in, n);
        m_end += n;
        in += n;
        count -= static_cast<uint32_t>(n);
    }
}

CArchive& CArchive::operator<<(uint8_t v) {
    Write(&v, 1);
    return *this;
}

CArchive& CArchive::operator<<(uint32_t v) {
    // The low byte goes first on any host: 0x01020304 is written as 04 03 02 01.
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    Write(b, 4);
    return *this;
}

// The bits are reinterpreted as they are, so -1 is written as FF FF FF FF.
CArchive& CArchive::operator<<(int32_t v) { return *this << static_cast<uint32_t>(v); }

CArchive& CArchive::operator>>(uint8_t& v) {
    if (Read(&v, 1) != 1) throw CArchiveException(CArchiveException::endOfFile);
    return *this;
}

CArchive& CArchive::operator>>(uint32_t& v) {
    uint8_t b[4];
    if (Read(b, 4) != 4) throw CArchiveException(CArchiveException::endOfFile);
    v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
        static_cast<uint32_t>(b[3]) << 24;
    return *this;
}

CArchive& CArchive::operator>>(int32_t& v) {
    uint32_t u;
    *this >> u;
    v = static_cast<int32_t>(u);
    return *this;
}

void CArchive::WriteString(const std::string& s) { Write(s.data(), static_cast<uint32_t>(s.size())); }

bool CArchive::ReadString(std::string& line, size_t maxChars) {
    line.clear();
    bool lastWasCr = false;  // a CR among the kept bytes just before the LF
    for (;;) {
        // Bytes are taken one at a time from the buffer and never straight from the file, so a
        // long line is read through repeated Fill calls.
        if (m_cur == m_end && !Fill()) return false;
        const uint8_t c = m_buffer[m_cur++];
        if (c == '\n') {
            // Only a CR that was kept is dropped: "ab\r\n" gives "ab".
            if (lastWasCr) line.pop_back();
            return true;
        }
        if (line.size() < maxChars) {
            line.push_back(static_cast<char>(c));
            lastWasCr = c == '\r';
        } else {
            // A CR dropped past maxChars does not set the flag, so no kept byte is popped for it.
            lastWasCr = false;
        }
    }
}

uint64_t CArchive::BytesLeft() const {
    const uint64_t length = m_file->GetLength();
    const uint64_t pos = m_file->GetPosition();
    // The file's position lies past everything the buffer holds, so the unread buffered bytes are
    // added. For a length of 10000, position 4096 and 1000 of 4096 buffered bytes consumed: 5904 +
    // 3096 = 9000.
    return (length > pos ? length - pos : 0) + (m_end - m_cur);
}

void CArchive::Flush() {
    if (!IsStoring() || m_end == 0) return;
    const size_t n = m_end;
    // Reset before writing, so that a Write that throws leaves nothing for the destructor to write
    // again.
    m_end = 0;
    m_file->Write(m_buffer.data(), static_cast<uint32_t>(n));
}

void CArchive::Close() {
    if (m_closed) return;
    // Marked closed before flushing, so a Flush that throws still leaves the destructor nothing to
    // do.
    m_closed = true;
    if (IsStoring()) {
        Flush();
        m_file->Flush();
    }
}

void CArchive::Abort() {
    m_closed = true;
    m_end = 0;
    m_cur = 0;
}

// ---------------------------------------------------------------------------
// The write seam

std::unique_ptr<CFile> WriteSeam::Open(std::FILE* stream, const std::string& path, CFileException*) {
    // The error argument goes unused, and this seam always returns a file.
    auto file = std::make_unique<CFile>();
    file->Attach(stream, path);
    return file;
}

int WriteSeam::Rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int WriteSeam::SyncFolder(const std::string& folder) {
    // A descriptor of the folder itself lets fsync commit its entries, such as the name a rename
    // gave.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // A file system that keeps no folder on a disk of its own takes no
    // flush of one.
    return result == EINVAL ? 0 : result;
}

namespace {
WriteSeam g_systemSeam;
// Atomic so the seam can be set from one thread while another reads it. It starts at the system
// seam, and SetWriteSeam maps null back to it.
std::atomic<WriteSeam*> g_seam{&g_systemSeam};
}  // namespace

void SetWriteSeam(WriteSeam* seam) { g_seam.store(seam != nullptr ? seam : &g_systemSeam); }

WriteSeam& GetWriteSeam() { return *g_seam.load(); }
