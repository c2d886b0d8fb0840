#pragma once

#include <string>
#include <vector>

// Writes 512 x 512 noise maps into "Resources/Textures/Generated/" (relative
// to the working directory). A file that cannot be created is skipped
// silently; the folder is never created.
class FileManager {
public:
    static constexpr int MapSize = 512;

    // "<name>.raw": the first 262,144 bytes of the map, no header. A shorter
    // map is padded with zeros.
    void WriteRaw(const std::string& name, const std::vector<unsigned char>& map) const;
    // "<name>.jpg": a one-component (greyscale) 512 x 512 baseline JPEG of
    // quality 100, map row 0 at the top.
    void WriteJpg(const std::string& name, const std::vector<unsigned char>& map) const;
};

// Baseline JPEG of a greyscale image (rows top to bottom, one byte per pixel)
// with one component, quality 100 (every quantisation step 1) and the
// standard luminance Huffman tables. Width and height 1 to 65535.
std::vector<unsigned char> EncodeGreyscaleJpeg(const unsigned char* pixels, int width, int height);
