/*
 * Turns image files into pixel data ready for a texture, reading each header first so that an
 * oversized image is refused before any decoding. A path is checked as a regular file before it is
 * opened; the header's size then goes through ImageSizeProblem, and what passes is decoded and
 * widened to three or four components. For cube maps, CheckCubeFaces compares header sizes and
 * MatchFaceComponents works on faces already decoded. The one setting that outlives a call is the
 * decoder's flip flag.
 */
#include "gpu/ImageFile.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "gpu/Files.h"

// The sides are tested before the area. With `maxSide` 8192, 4096x4096 gives exactly 16777216
// texels and fits, while 8192x4096 passes the sides but fails with 33554432 texels. Zero and
// negative sizes are not caught here; DecodeImage tests for them itself.
std::string ImageSizeProblem(int width, int height, int maxSide) {
    if (width > maxSide || height > maxSide) return "the side limit is " + std::to_string(maxSide);
    const long long texels = static_cast<long long>(width) * static_cast<long long>(height);
    if (texels > ImageTexelBound)
        return std::to_string(texels) + " texels, the texel limit is " + std::to_string(ImageTexelBound);
    return "";
}

// Needs the first 24 bytes: the 8-byte signature, the first chunk's length and type, then the
// width at offset 16 and the height at 20. A shorter file gives (0, 0).
std::pair<int, int> PngDeclaredSize(const std::string& path) {
    if (CheckRegularFile(path).State != FileState::Readable) return {0, 0};
    unsigned char header[24] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {0, 0};
    const size_t read = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (read < sizeof header || std::memcmp(header, signature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return {0, 0};
    // The numbers are stored big-endian and unsigned. Capping keeps the result positive:
    // 0xFFFFFFFF becomes 2147483647 and still counts as too large instead of turning negative.
    auto be32 = [&](int at) {
        const std::uint32_t value = (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
                                    (std::uint32_t{header[at + 2]} << 8) | std::uint32_t{header[at + 3]};
        return static_cast<int>(std::min<std::uint32_t>(value, 0x7FFFFFFF));
    };
    return {be32(16), be32(20)};
}

std::pair<int, int> ImageHeaderSize(const std::string& path) {
    if (CheckRegularFile(path).State != FileState::Readable) return {0, 0};
    int width = 0, height = 0, channels = 0;
    if (!stbi_info(path.c_str(), &width, &height, &channels)) return {0, 0};
    return {width, height};
}

DecodeResult DecodeImage(const std::string& path, bool flip, int maxSide, DecodedImage& image) {
    if (CheckRegularFile(path).State != FileState::Readable) return DecodeResult::Unreadable;
    int width = 0, height = 0, channels = 0;
    if (!stbi_info(path.c_str(), &width, &height, &channels)) {
        // The decoder refuses a PNG over 1 GiB without telling its size; the
        // header does, so such an image is reported as too large, not as missing.
        const std::pair<int, int> declared = PngDeclaredSize(path);
        if (declared.first > 0 && declared.second > 0 &&
            !ImageSizeProblem(declared.first, declared.second, maxSide).empty()) {
            image.Width = declared.first;
            image.Height = declared.second;
            return DecodeResult::TooLarge;
        }
        return DecodeResult::Unreadable;
    }
    if (width <= 0 || height <= 0) return DecodeResult::Unreadable;
    if (!ImageSizeProblem(width, height, maxSide).empty()) {
        image.Width = width;
        image.Height = height;
        image.Channels = channels;
        return DecodeResult::TooLarge;
    }
    // The flag is global to the decoder, so it is set before each load; otherwise the previous
    // call's choice would carry over.
    stbi_set_flip_vertically_on_load(flip ? 1 : 0);
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 0);
    if (!data) return DecodeResult::Unreadable;
    image.Width = width;
    image.Height = height;
    image.Channels = channels;
    // One channel becomes 3 components and two become 4; three and four stay, so only those take
    // the plain copy below.
    image.Components = (channels == 4 || channels == 2) ? 4 : 3;
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (channels == image.Components) {
        image.Pixels.assign(data, data + texels * static_cast<size_t>(channels));
    } else {
        const auto out = static_cast<size_t>(image.Components);
        image.Pixels.resize(texels * out);
        for (size_t i = 0; i < texels; ++i) {
            const stbi_uc* in = data + i * static_cast<size_t>(channels);
            unsigned char* texel = &image.Pixels[i * out];
            texel[0] = texel[1] = texel[2] = in[0];
            if (out == 4) texel[3] = in[1];
        }
    }
    stbi_image_free(data);
    return DecodeResult::Ok;
}

CubeFaceCheck CheckCubeFaces(const std::vector<std::pair<int, int>>& sizes, int maxSide) {
    CubeFaceCheck check;
    check.Problems.assign(sizes.size(), "");
    auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
    std::map<int, int> votes;  // square side -> faces of that side
    for (const auto& [w, h] : sizes)
        if (w > 0 && w == h && w <= maxSide) ++votes[w];
    // The map runs from small sides to large and only a higher count replaces the choice, so a tie
    // goes to the smaller side: three faces of 256 and three of 512 give 256.
    int best = 0;
    for (const auto& [side, count] : votes)
        if (best == 0 || count > votes[best]) best = side;
    check.Side = best;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const auto [w, h] = sizes[i];
        if (w <= 0 || h <= 0) continue;  // unreadable: reported as missing
        // A face that gets as far as the last test is square and within the limit, so it has voted
        // and `best` is not 0 there.
        if (w != h)
            check.Problems[i] = "is not square (" + size(w, h) + ")";
        else if (w > maxSide)
            check.Problems[i] = "is too large (" + size(w, h) + ", the limit is " + std::to_string(maxSide) + ")";
        else if (w != best)
            check.Problems[i] = "has the wrong size (" + size(w, h) + ", the other faces are " + size(best, best) + ")";
    }
    return check;
}

void MatchFaceComponents(std::vector<DecodedImage>& faces) {
    const bool alpha = std::any_of(faces.begin(), faces.end(), [](const DecodedImage& face) {
        return !face.Pixels.empty() && face.Components == 4;
    });
    if (!alpha) return;
    for (DecodedImage& face : faces) {
        if (face.Pixels.empty() || face.Components == 4) continue;
        const size_t texels = face.Pixels.size() / 3;
        std::vector<unsigned char> rgba(texels * 4);
        for (size_t i = 0; i < texels; ++i) {
            std::memcpy(&rgba[i * 4], &face.Pixels[i * 3], 3);
            rgba[i * 4 + 3] = 255;
        }
        face.Pixels = std::move(rgba);
        face.Components = 4;
    }
}

std::vector<unsigned char> Texture3DPixels(bool checker, unsigned size, unsigned cellSize) {
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * size * 4);
    for (unsigned z = 0; z < size; ++z)
        for (unsigned y = 0; y < size; ++y)
            for (unsigned x = 0; x < size; ++x) {
                // A step into the next cell along an axis flips the parity. With cells of 4, texel
                // (5, 0, 9) lies in cell (1, 0, 2); 1 ^ 0 ^ 2 is 3, which is odd, so it is red.
                // `cellSize` must not be 0.
                const unsigned parity =
                    (checker ? ((x / cellSize) ^ (y / cellSize) ^ (z / cellSize)) : (y / cellSize)) % 2;
                unsigned char* texel = &pixels[4 * ((static_cast<size_t>(z) * size + y) * size + x)];
                texel[0] = 255;
                texel[1] = parity ? 0 : 255;
                texel[2] = parity ? 0 : 255;
                texel[3] = 255;
            }
    return pixels;
}
