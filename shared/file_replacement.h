// A file written under a temporary name beside the path it is for, and put in
// the path's place only once complete: a writer that fails, gives up or is
// stopped leaves the path as it was (an existing file untouched, no new file).
// Every file the program and its tools write goes through it.
//
// The temporary is ".NAME.XXXXXX.tmp" beside the file (six hex digits),
// created exclusively (no file or link of that name may be there before) and
// written through the descriptor that created it, locked by its writer for as
// long as it writes. A temporary of the same file that no writer holds (its
// writer was killed outright) is removed at the next write of that file.
//
// Commit puts the file's data on the disk, renames the temporary onto the
// path, then puts the folder's names on the disk: after a crash the path holds
// the old file or the new one, whole. The new file takes the old one's owner,
// group and permissions. Where the process may not give it those, or where the
// old file has other names (hard links), the new content, complete and on the
// disk, is written over the old file in place, so that its owner, permissions
// and names stay (the termination signals wait meanwhile); where the folder
// takes no new file but the old file may be written, the content waits in an
// unnamed file of the temporary folder until then. A link named as the path is
// followed: the file it names is replaced (a link to nothing: made there), the
// link stays. An existing file that this process may not write is refused, as
// writing it in place would be.
//
// Written in place by design, there being no file's content to keep apart: a
// path that names a device (/dev/full), a pipe or a folder.
//
// Portable C++ with POSIX: the exclusive creation, the locks, the owner and
// the flushes to the disk.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "shared/file_io.h"

class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();  // discards a file not committed

    // Creates the file for path; false, with the cause in *error (naming
    // path), when that fails.
    bool Open(const std::string& path, CFileException* error);
    // The file to write; null before Open and after Commit or Discard.
    CFile* File() const { return file_.get(); }
    // Puts the file on the disk and in the path's place; raises
    // CFileException (naming the path) when any step fails, after
    // discarding it. A failure to put the folder's names on the disk is
    // raised with the new file in place already.
    void Commit();
    // Closes the file, dropping what was not written, and removes the
    // temporary: the path stays as it was.
    void Discard();

    // The whole new content of path, written through a replacement; false,
    // with the cause in *error (naming path), when that fails.
    static bool WriteWhole(const std::string& path, const void* data, size_t size, CFileException* error);

private:
    enum class Mode {
        kRename,     // the temporary is renamed onto the path
        kOverwrite,  // the old file is written over with the content, once complete
        kDirect,     // a device, a pipe or a folder: written as it is
    };

    bool Fail(int osError, CFileException* error);
    void OverwriteInPlace();

    std::unique_ptr<CFile> file_;
    Mode mode_ = Mode::kRename;
    std::string shown_;      // the path as given, for messages
    std::string target_;     // the file replaced, links followed
    std::string temporary_;  // the named temporary beside it; empty: none
    int staged_ = -1;        // the content's descriptor (the temporary's, or an unnamed file's)
    int slot_ = -1;          // the temporary's place among the unfinished ones; -1: none
};

// Removes the temporary of every replacement of this process that is neither
// committed nor discarded, as the process ends: the program's end calls it,
// after the capture is finished. Safe to call from a signal handler; a
// replacement whose temporary it removed fails to commit.
void DiscardUnfinishedReplacements();
