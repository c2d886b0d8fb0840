#include "gpu/Files.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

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

std::optional<std::string> ReplaceFile(const std::string& path, const unsigned char* data, std::size_t size) {
    // Same folder, so the rename cannot cross file systems; the process id
    // keeps two programs writing at once apart.
    const std::string temporary = path + ".tmp" + std::to_string(static_cast<long>(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::string(std::strerror(errno));
    TemporarySlot* slot = Publish(temporary);
    int error = 0;
    for (std::size_t done = 0; done < size && error == 0;) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written < 0) {
            if (errno != EINTR) error = errno;
        } else {
            done += static_cast<std::size_t>(written);
        }
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    Withdraw(slot);
    if (error != 0) return std::string(std::strerror(error));
    return std::nullopt;
}

std::optional<std::string> CheckWritable(const std::string& path) {
    const std::string probe = path + ".probe" + std::to_string(static_cast<long>(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return std::string(std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    // An existing folder (or other non-file) at `path` would make the rename fail.
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return std::string(std::strerror(EISDIR));
    return std::nullopt;
}

void RemoveTemporaryFiles() {
    for (TemporarySlot& slot : TemporarySlots)
        if (slot.Used.load()) ::unlink(slot.Name);
}
