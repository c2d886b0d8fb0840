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

// Replaces `path` with `size` bytes, by the kind of thing the path names:
// - nothing, or a regular file: written to a temporary file in the same
//   folder (TemporaryName), flushed to disk, then renamed over `path`, so
//   the file is replaced whole or not at all; a replaced file keeps its
//   permissions. A file the user may not write is refused ("Permission
//   denied"), as opening it would be.
// - a symlink: followed; the file it names is replaced in that file's own
//   folder and the link stays a link.
// - a device or a pipe: written in place (opened for writing, as a shell's
//   redirection would), never renamed over, so /dev/null discards, a pipe
//   carries the bytes and a full device fails with its reason.
// - a folder: refused ("Is a directory").
// On failure the temporary file is removed, `path` is untouched, and the
// result is the reason (strerror text). The temporary file is also removed
// when the process is ended by SIGINT or SIGTERM while it exists (see
// RemoveTemporaryFiles); one left by a process ended otherwise is removed
// by the next write into its folder (RemoveStaleTemporaryFiles).
std::optional<std::string> ReplaceFile(const std::string& path, const unsigned char* data, std::size_t size);

// Whether ReplaceFile(path, ...) could succeed, asked before the work that
// makes the bytes: the same refusals, and for a file a probe file created
// and removed again in the folder it would be written to. `path` itself is
// not touched (a pipe is not opened). The result is the reason when not.
std::optional<std::string> CheckWritable(const std::string& path);

// The name ReplaceFile writes `path` under first, for the process `pid`.
std::string TemporaryName(const std::string& path, long pid);

// Removes the files "<name>.tmp<pid>" in `folder` whose process no longer
// exists, left by a writer that was killed; a live process's file (another
// instance writing now) is kept. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& folder);

// Removes the temporary files ReplaceFile has open at the moment. Safe to
// call from a signal handler.
void RemoveTemporaryFiles();
