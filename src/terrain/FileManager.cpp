/*
 * Saves square one-byte-per-pixel maps as raw bytes or as a greyscale JPEG. Both writers take
 * exactly MapBytes bytes from MapData and end in WriteReporting, which logs a failure and returns
 * false; the JPEG is encoded in memory in between.
 */
#include "terrain/FileManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <jpeglib.h>

#include "core/Log.h"

namespace {

const char* const Folder = "Resources/Textures/Generated/";
constexpr std::size_t MapBytes = static_cast<std::size_t>(FileManager::MapSize) * FileManager::MapSize;

// The map's first 262,144 bytes; a shorter map is padded with zeros (as a
// short RAW file reads) so the writers never read past its end.
const unsigned char* MapData(const std::vector<unsigned char>& map, std::vector<unsigned char>& padded) {
    // A full map is used in place without a copy, so the result points into either map or padded,
    // and the caller must keep both alive while using it.
    if (map.size() >= MapBytes) return map.data();
    padded.assign(MapBytes, 0);
    std::copy(map.begin(), map.end(), padded.begin());
    return padded.data();
}

}  // namespace

std::vector<unsigned char> EncodeGreyscaleJpeg(const unsigned char* pixels, int width, int height) {
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    // The error handler must be set before jpeg_create_compress, which may already report through
    // it.
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the memory itself and enlarges it as needed;
    // freeing it is left to this function.
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = static_cast<JDIMENSION>(width);
    compressor.image_height = static_cast<JDIMENSION>(height);
    compressor.input_components = 1;
    compressor.in_color_space = JCS_GRAYSCALE;
    // Reads in_color_space, so the input format is set first. It also resets quality and
    // transform, so those are chosen afterwards.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 100, TRUE);  // every quantisation step 1
    compressor.dct_method = JDCT_FLOAT;        // the most exact transform: decodes within 1 of the map
    jpeg_start_compress(&compressor, TRUE);
    const auto stride = static_cast<std::size_t>(width);
    while (compressor.next_scanline < compressor.image_height) {
        // The library advances next_scanline as it takes each row, which ends the loop. The cast
        // is there because JSAMPROW is not const.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + compressor.next_scanline * stride);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    // The buffer and size are final only after jpeg_finish_compress. Destroying the compressor
    // does not free the buffer, so it is copied and then freed by hand.
    std::vector<unsigned char> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

namespace {

bool WriteReporting(const std::string& path, const unsigned char* data, std::size_t size) {
    const std::optional<std::string> failure = ReplaceFile(path, data, size);
    if (failure) Log::Out() << "ERROR: Could not write " << path << ": " << *failure << std::endl;
    return !failure;
}

}  // namespace

bool FileManager::WriteRaw(const std::string& name, const std::vector<unsigned char>& map) const {
    std::vector<unsigned char> padded;
    const unsigned char* data = MapData(map, padded);
    return WriteReporting(Folder + name + ".raw", data, MapBytes);
}

bool FileManager::WriteJpg(const std::string& name, const std::vector<unsigned char>& map) const {
    std::vector<unsigned char> padded;
    const unsigned char* data = MapData(map, padded);
    const std::vector<unsigned char> jpeg = EncodeGreyscaleJpeg(data, MapSize, MapSize);
    return WriteReporting(Folder + name + ".jpg", jpeg.data(), jpeg.size());
}
