// A write seam whose files fail on purpose: the n-th write (counting from 1),
// the n-th seek, the flush to the disk or the close raises a file exception of
// a chosen cause, or the creation itself fails, or the rename into the path's
// place or the flush of its folder fails; a gate can hold every write until
// the test opens it (a stalled disk). It notes the steps that put a file in
// its place, in their order. Used by the tests of every writer.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shared/file_io.h"

struct FileFaults {
    int createCause = CFileException::none;  // not none: the creation fails
    int failWrite = 0;                       // the write that fails, 0 none
    uint32_t partial = 0;                    // bytes of it that reach the file before it fails
    int failSeek = 0;                        // the seek that fails, 0 none
    bool failSync = false;                   // the flush to the disk
    bool failClose = false;
    int cause = CFileException::diskFull;
    int renameError = 0;                     // not 0: the rename fails with this errno value
    int folderSyncError = 0;                 // not 0: the folder's flush fails with this errno value
    std::atomic<bool> gateClosed{false};     // writes wait while set
    std::atomic<int> writes{0};
    std::atomic<int> writesWaiting{0};
    // "write N" (the last write before the step), "sync", "close",
    // "rename", "sync folder", as they came; read once the file is done.
    std::vector<std::string> steps;
};

class FaultyFile : public CFile {
public:
    explicit FaultyFile(FileFaults* faults) : faults_(faults) {}

    void Write(const void* buffer, uint32_t count) override {
        const int n = ++faults_->writes;
        if (faults_->gateClosed) {
            ++faults_->writesWaiting;
            while (faults_->gateClosed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --faults_->writesWaiting;
        }
        if (n == faults_->failWrite) {
            if (faults_->partial != 0) CFile::Write(buffer, std::min(count, faults_->partial));
            throw CFileException(faults_->cause, 0, m_path);
        }
        CFile::Write(buffer, count);
    }
    uint64_t Seek(int64_t offset, SeekPosition from) override {
        if (++seeks_ == faults_->failSeek) throw CFileException(faults_->cause, 0, m_path);
        return CFile::Seek(offset, from);
    }
    void Sync() override {
        faults_->steps.push_back("write " + std::to_string(faults_->writes));
        faults_->steps.push_back("sync");
        if (faults_->failSync) throw CFileException(faults_->cause, 0, m_path);
        CFile::Sync();
    }
    void Close() override {
        faults_->steps.push_back("close");
        if (faults_->failClose) {
            CFile::Abort();
            throw CFileException(faults_->cause, 0, m_path);
        }
        CFile::Close();
    }

private:
    FileFaults* faults_;
    int seeks_ = 0;
};

// Installs a seam of faulty files for the life of the object.
class FaultyFiles : public WriteSeam {
public:
    FaultyFiles() { SetWriteSeam(this); }
    ~FaultyFiles() override {
        faults.gateClosed = false;
        SetWriteSeam(nullptr);
    }
    FaultyFiles(const FaultyFiles&) = delete;
    FaultyFiles& operator=(const FaultyFiles&) = delete;

    std::unique_ptr<CFile> Open(std::FILE* stream, const std::string& path, CFileException* error) override {
        if (faults.createCause != CFileException::none) {
            if (error != nullptr) *error = CFileException(faults.createCause, 0, path);
            return nullptr;
        }
        auto file = std::make_unique<FaultyFile>(&faults);
        file->Attach(stream, path);
        return file;
    }
    int Rename(const std::string& from, const std::string& to) override {
        faults.steps.push_back("rename");
        return faults.renameError != 0 ? faults.renameError : WriteSeam::Rename(from, to);
    }
    int SyncFolder(const std::string& folder) override {
        faults.steps.push_back("sync folder");
        return faults.folderSyncError != 0 ? faults.folderSyncError : WriteSeam::SyncFolder(folder);
    }

    FileFaults faults;
};
