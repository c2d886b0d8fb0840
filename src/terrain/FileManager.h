#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "gpu/Files.h"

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

// Baseline JPEG of a greyscale image (rows top to bottom, one byte per pixel)
// with one component and quality 100 (every quantisation step 1).
// Width and height 1 to 65535.
std::vector<unsigned char> EncodeGreyscaleJpeg(const unsigned char* pixels, int width, int height);
