// A file written under a temporary name beside the path it is for, and moved
// onto that path only once complete: a writer that fails or gives up leaves
// the path as it was (an existing file untouched, no new file) and no
// temporary behind. Portable: standard C and C++ library only.
//
// The temporary lies in the same folder as the file it replaces (so the move
// is one rename), named ".NAME.XXXXXX.tmp" after it, and is made through the
// write seam of shared/file_io.h. A link named as the path is followed: the
// file it names is replaced, the link stays. An existing file that this
// process may not write is refused as writing it in place would be, and a
// replacement takes over its permissions.
//
// Written in place instead, where there is no plain file's content to keep
// apart: where the path names a device (/dev/full), a pipe or a folder, or a
// link to nothing; and where the folder takes no new file but the existing
// file may be written (a failure then leaves it as far as it was written).
#pragma once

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
    // Closes the file and puts it in the path's place; raises CFileException
    // (naming the path) when either fails, after discarding it.
    void Commit();
    // Closes the file, dropping what was not written, and removes the
    // temporary: the path stays as it was.
    void Discard();

private:
    bool OpenInPlace(const std::string& path, CFileException* error);

    std::unique_ptr<CFile> file_;
    std::string target_;     // the file to be replaced
    std::string temporary_;  // empty when written in place
};
