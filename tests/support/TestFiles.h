#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

// Helpers for tests that make files by hand or run commands; no GL needed.

// Runs `command` through the shell and returns everything it wrote to its
// standard output (binary-safe, so it can carry image bytes).
inline std::string Shell(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

// The signature and IHDR chunk of a PNG declaring width x height at 8 bits
// per channel (colour type 0: grey, 2: RGB), then 64 zero bytes in place of
// image data. Decoders read the size from the header and fail on the rest.
inline std::string PngHeaderBytes(unsigned width, unsigned height, char colourType) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    auto be32 = [&](unsigned v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
    };
    be32(13);
    bytes += "IHDR";
    be32(width);
    be32(height);
    bytes += std::string("\x08") + colourType + std::string(3, '\0');
    be32(0);  // CRC, which the decoders do not check
    bytes += std::string(64, '\0');
    return bytes;
}

// An X server of the test's own (Xvfb with one 1920 x 1080 screen) for the
// programs a test starts, so neither their windows nor the pictures grabbed
// of them mix with another test run's on a shared display. Stopped when the
// object goes; Name is ":N", or empty when the server did not start.
class PrivateDisplay {
public:
    PrivateDisplay() {
        int ready[2];
        if (pipe(ready) != 0) return;
        // Made before fork: the child only execs.
        const std::string fd = std::to_string(ready[1]);
        // -noreset: the display stays up between one program's exit and the
        // next one's start instead of being closed and reopened.
        const char* args[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                              "1920x1080x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        Pid = fork();
        if (Pid == 0) {
            close(ready[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execvp("Xvfb", const_cast<char* const*>(args));
            _exit(127);
        }
        close(ready[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        char c = 0;
        while (Pid > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (!number.empty()) Name = ":" + number;
    }
    ~PrivateDisplay() {
        if (Pid <= 0) return;
        kill(Pid, SIGTERM);
        waitpid(Pid, nullptr, 0);
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    std::string Name;

private:
    pid_t Pid = -1;
};
