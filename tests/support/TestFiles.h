#pragma once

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
