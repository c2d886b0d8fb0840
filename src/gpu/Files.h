#pragma once

#include <cstddef>
#include <optional>
#include <string>

// File access every loader and writer shares: loaders take only regular files
// (opening a named pipe would block for ever), and writers replace a file
// whole or not at all.

enum class FileState {
    Readable,    // a regular file, or a symlink to one, that opens for reading
    Missing,     // nothing there (or a dangling symlink)
    Unreadable,  // a folder, a pipe or device, a symlink loop, no permission
};

struct FileCheck {
    FileState State = FileState::Missing;
    std::string Reason;  // strerror text, or "not a regular file"; empty when readable
};

// Opens `path` without blocking and looks at what it is.
FileCheck CheckRegularFile(const std::string& path);

// True when `path` is readable. An unreadable file is reported as
// "cannot read <path>: <reason>" on stderr; a missing one is left to the
// loader's own message.
bool ReadableOrReported(const std::string& path);

// Replaces `path` with `size` bytes: written to a temporary file in the same
// folder, flushed to disk, then renamed over `path`. On failure the temporary
// file is removed, `path` is untouched, and the result is the reason
// (strerror text). The temporary file is also removed when the process is
// ended by SIGINT or SIGTERM while it exists (see RemoveTemporaryFiles).
std::optional<std::string> ReplaceFile(const std::string& path, const unsigned char* data, std::size_t size);

// Whether a file could be created in the folder `path` would be written to:
// a probe file beside it is created and removed again; `path` itself is not
// touched. The result is the reason when it cannot.
std::optional<std::string> CheckWritable(const std::string& path);

// Removes the temporary files ReplaceFile has open at the moment. Safe to
// call from a signal handler.
void RemoveTemporaryFiles();
