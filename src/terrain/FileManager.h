#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Writes 512 x 512 noise maps into "Resources/Textures/Generated/" (relative
// to the working directory); the folder is never created. Each file is
// written under a temporary name beside it and then renamed, so a failed
// write leaves the previous file whole. A failure prints
// "ERROR: Could not write <path>: <reason>" on stdout and returns false.
class FileManager {
public:
    static constexpr int MapSize = 512;

    // "<name>.raw": the first 262,144 bytes of the map, no header. A shorter
    // map is padded with zeros.
    bool WriteRaw(const std::string& name, const std::vector<unsigned char>& map) const;
    // "<name>.jpg": a one-component (greyscale) 512 x 512 baseline JPEG of
    // quality 100, map row 0 at the top.
    bool WriteJpg(const std::string& name, const std::vector<unsigned char>& map) const;
};

// Replaces `path` with `size` bytes: written to a temporary file in the same
// folder, flushed to disk, then renamed over `path`. On failure the temporary
// file is removed, `path` is untouched, and the result is the reason
// (strerror text).
std::optional<std::string> ReplaceFile(const std::string& path, const unsigned char* data, std::size_t size);

// Baseline JPEG of a greyscale image (rows top to bottom, one byte per pixel)
// with one component, quality 100 (every quantisation step 1) and the
// standard luminance Huffman tables. Width and height 1 to 65535. Written by
// hand because stb's JPEG writer always writes three components (YCbCr),
// even for a one-channel image, and the file is meant to hold one.
std::vector<unsigned char> EncodeGreyscaleJpeg(const unsigned char* pixels, int width, int height);
