#include "gpu/Files.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Log.h"

namespace {

// Names of the temporary files being written, for the signal handler. A slot
// is published by setting Used after its name is complete, and withdrawn
// before the name changes again.
struct TemporarySlot {
    std::atomic<bool> Used{false};
    char Name[4096] = {};
};
std::array<TemporarySlot, 4> TemporarySlots;

TemporarySlot* Publish(const std::string& name) {
    if (name.size() >= sizeof TemporarySlots[0].Name) return nullptr;
    for (TemporarySlot& slot : TemporarySlots) {
        if (slot.Used.load()) continue;
        std::memcpy(slot.Name, name.c_str(), name.size() + 1);
        slot.Used.store(true);
        return &slot;
    }
    return nullptr;
}

void Withdraw(TemporarySlot* slot) {
    if (slot) slot->Used.store(false);
}

}  // namespace

FileCheck CheckRegularFile(const std::string& path) {
    // O_NONBLOCK: opening a pipe with no writer returns at once instead of waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        return {error == ENOENT ? FileState::Missing : FileState::Unreadable, std::strerror(error)};
    }
    struct stat status {};
    FileCheck check{FileState::Readable, ""};
    if (::fstat(fd, &status) != 0)
        check = {FileState::Unreadable, std::strerror(errno)};
    else if (S_ISDIR(status.st_mode))
        check = {FileState::Unreadable, std::strerror(EISDIR)};
    else if (!S_ISREG(status.st_mode))
        check = {FileState::Unreadable, "not a regular file"};
    ::close(fd);
    return check;
}

bool ReadableOrReported(const std::string& path) {
    const FileCheck check = CheckRegularFile(path);
    if (check.State == FileState::Unreadable) Log::Err() << "cannot read " << path << ": " << check.Reason << std::endl;
    return check.State == FileState::Readable;
}

namespace {

// Where a write to `path` lands: symlinks followed to the file they name,
// which may not exist yet. The folder of the result is where the temporary
// file goes, so the rename replaces the file and leaves the link a link.
std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) return current;
        target.resize(static_cast<std::size_t>(length));
        if (target.empty() || target[0] == '/') {
            current = target;
        } else {
            const std::size_t slash = current.rfind('/');
            current = slash == std::string::npos ? target : current.substr(0, slash + 1) + target;
        }
    }
    return current;  // a loop: the write fails with its own reason
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What is at `path` now, links followed: 0 when nothing is, else st_mode's
// file type bits. `error` is the errno when the path cannot be looked at
// (a symlink loop, a folder without search permission), else 0.
mode_t TypeAt(const std::string& path, struct stat* status, int& error) {
    error = 0;
    if (::stat(path.c_str(), status) == 0) return status->st_mode & S_IFMT;
    if (errno != ENOENT) error = errno;
    return 0;
}

// The regular file a write to `given` replaces. A link to an existing file is
// resolved by the system (links under /proc name open files, not paths
// readlink can follow); a dangling link names the file it would create.
std::string WrittenFile(const std::string& given, mode_t type) {
    struct stat status {};
    if (::lstat(given.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return given;
    if (type != S_IFREG) return FollowLinks(given);
    char* real = ::realpath(given.c_str(), nullptr);
    if (!real) return FollowLinks(given);
    std::string resolved = real;
    std::free(real);
    return resolved;
}

bool Writable(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

// Writes everything to `fd`; 0 or the errno of the failure.
int WriteAll(int fd, const unsigned char* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written < 0) {
            if (errno != EINTR) return errno;
        } else {
            done += static_cast<std::size_t>(written);
        }
    }
    return 0;
}

// A device or a pipe is written in place, as a shell's redirection would:
// renaming over it would destroy the node.
std::optional<std::string> WriteInPlace(const std::string& path, const unsigned char* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::string(std::strerror(errno));
    int error = WriteAll(fd, data, size);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return std::string(std::strerror(error));
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReplaceFile(const std::string& given, const unsigned char* data, std::size_t size) {
    struct stat existing {};
    int error = 0;
    const mode_t type = TypeAt(given, &existing, error);
    if (error != 0) return std::string(std::strerror(error));
    if (type == S_IFDIR) return std::string(std::strerror(EISDIR));
    if (type != 0 && type != S_IFREG) return WriteInPlace(given, data, size);
    const std::string path = WrittenFile(given, type);
    // A file the user may not write is refused, as opening it would be.
    if (type == S_IFREG && !Writable(path)) return std::string(std::strerror(errno));
    RemoveStaleTemporaryFiles(FolderOf(path));
    // Same folder, so the rename cannot cross file systems; the process id
    // keeps two programs writing at once apart.
    const std::string temporary = TemporaryName(path, ::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::string(std::strerror(errno));
    TemporarySlot* slot = Publish(temporary);
    error = WriteAll(fd, data, size);
    // The replaced file keeps its permissions.
    if (error == 0 && type == S_IFREG && ::fchmod(fd, existing.st_mode & 07777) != 0) error = errno;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    Withdraw(slot);
    if (error != 0) return std::string(std::strerror(error));
    return std::nullopt;
}

std::optional<std::string> CheckWritable(const std::string& given) {
    struct stat existing {};
    int error = 0;
    const mode_t type = TypeAt(given, &existing, error);
    if (error != 0) return std::string(std::strerror(error));
    if (type == S_IFDIR) return std::string(std::strerror(EISDIR));
    // A device or pipe is only asked: opening a pipe would block, or end
    // what its reader sees.
    if (type != 0 && type != S_IFREG) {
        if (!Writable(given)) return std::string(std::strerror(errno));
        return std::nullopt;
    }
    const std::string path = WrittenFile(given, type);
    if (type == S_IFREG && !Writable(path)) return std::string(std::strerror(errno));
    const std::string probe = path + ".probe" + std::to_string(static_cast<long>(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return std::string(std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

std::string TemporaryName(const std::string& path, long pid) { return path + ".tmp" + std::to_string(pid); }

int RemoveStaleTemporaryFiles(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        const std::size_t mark = name.rfind(".tmp");
        if (mark == std::string::npos || mark == 0 || mark + 4 == name.size()) continue;
        const std::string digits = name.substr(mark + 4);
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long pid = std::stol(digits);
        // ESRCH: no such process. EPERM means it lives under another user.
        if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string file = folder + "/" + name;
        struct stat status {};
        if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (::unlink(file.c_str()) == 0) ++removed;
    }
    ::closedir(listing);
    return removed;
}

void RemoveTemporaryFiles() {
    for (TemporarySlot& slot : TemporarySlots)
        if (slot.Used.load()) ::unlink(slot.Name);
}
