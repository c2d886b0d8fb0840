#include "terrain/FileManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char* const Folder = "Resources/Textures/Generated/";
constexpr std::size_t MapBytes = static_cast<std::size_t>(FileManager::MapSize) * FileManager::MapSize;

// The map's first 262,144 bytes; a shorter map is padded with zeros (as a
// short RAW file reads) so the writers never read past its end.
const unsigned char* MapData(const std::vector<unsigned char>& map, std::vector<unsigned char>& padded) {
    if (map.size() >= MapBytes) return map.data();
    padded.assign(MapBytes, 0);
    std::copy(map.begin(), map.end(), padded.begin());
    return padded.data();
}

// --- Baseline greyscale JPEG ---

// Natural (row-major) index of the k-th coefficient in zigzag order.
constexpr std::array<int, 64> ZigZag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                        12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                        35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                        58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Standard luminance Huffman tables: code counts per length 1-16, then symbols.
constexpr std::array<unsigned char, 16> DcBits = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<unsigned char, 12> DcValues = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr std::array<unsigned char, 16> AcBits = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr std::array<unsigned char, 162> AcValues = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
    0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
    0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

struct HuffmanCode {
    std::uint16_t Code = 0;
    std::uint8_t Length = 0;
};

// Canonical codes from the counts per length.
template <std::size_t N>
std::array<HuffmanCode, 256> BuildCodes(const std::array<unsigned char, 16>& bits,
                                        const std::array<unsigned char, N>& values) {
    std::array<HuffmanCode, 256> codes{};
    unsigned code = 0;
    std::size_t k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int n = 0; n < bits[static_cast<std::size_t>(length - 1)]; ++n, ++k)
            codes[values[k]] = {static_cast<std::uint16_t>(code++), static_cast<std::uint8_t>(length)};
        code <<= 1;
    }
    return codes;
}

class BitWriter {
public:
    explicit BitWriter(std::vector<unsigned char>& out) : Out(out) {}
    void Put(unsigned bits, unsigned count) {
        Buffer = (Buffer << count) | (bits & ((1u << count) - 1u));
        Count += count;
        while (Count >= 8) {
            const auto byte = static_cast<unsigned char>(Buffer >> (Count - 8));
            Out.push_back(byte);
            if (byte == 0xFF) Out.push_back(0);  // byte stuffing
            Count -= 8;
        }
        Buffer &= (1u << Count) - 1u;
    }
    void Flush() {
        if (Count > 0) Put(0x7F, 8 - Count);  // pad the last byte with 1-bits
    }

private:
    std::vector<unsigned char>& Out;
    std::uint32_t Buffer = 0;
    unsigned Count = 0;
};

// Magnitude category: number of bits of |value|.
unsigned Category(int value) {
    unsigned magnitude = static_cast<unsigned>(std::abs(value));
    unsigned bits = 0;
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// The category's extra bits: the value itself, or value - 1 for negatives.
unsigned ExtraBits(int value, unsigned category) {
    return static_cast<unsigned>(value < 0 ? value + (1 << category) - 1 : value);
}

void PutSegment(std::vector<unsigned char>& out, unsigned char marker, const std::vector<unsigned char>& body) {
    const std::size_t length = body.size() + 2;
    out.insert(out.end(), {0xFF, marker, static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)});
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::vector<unsigned char> EncodeGreyscaleJpeg(const unsigned char* pixels, int width, int height) {
    std::vector<unsigned char> out = {0xFF, 0xD8};
    PutSegment(out, 0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    std::vector<unsigned char> quantisation(65, 1);  // table 0, 8-bit steps, all 1 (quality 100)
    quantisation[0] = 0;
    PutSegment(out, 0xDB, quantisation);
    const auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
    PutSegment(out, 0xC0,
               {8, static_cast<unsigned char>(h >> 8), static_cast<unsigned char>(h),
                static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w), 1, 1, 0x11, 0});
    std::vector<unsigned char> tables = {0x00};
    tables.insert(tables.end(), DcBits.begin(), DcBits.end());
    tables.insert(tables.end(), DcValues.begin(), DcValues.end());
    tables.push_back(0x10);
    tables.insert(tables.end(), AcBits.begin(), AcBits.end());
    tables.insert(tables.end(), AcValues.begin(), AcValues.end());
    PutSegment(out, 0xC4, tables);
    PutSegment(out, 0xDA, {1, 1, 0x00, 0, 63, 0});

    static const std::array<HuffmanCode, 256> dcCodes = BuildCodes(DcBits, DcValues);
    static const std::array<HuffmanCode, 256> acCodes = BuildCodes(AcBits, AcValues);
    // basis[u][x] = C(u) / 2 x cos((2x + 1) u pi / 16), C(0) = 1 / sqrt(2), so the
    // 2-D forward DCT is basis x block x basis^T.
    static const std::array<std::array<double, 8>, 8> basis = [] {
        std::array<std::array<double, 8>, 8> b{};
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x)
                b[u][x] = (u == 0 ? std::sqrt(0.5) : 1.0) / 2.0 * std::cos((2 * x + 1) * u * 3.141592653589793 / 16.0);
        return b;
    }();

    BitWriter bits(out);
    int previousDc = 0;
    for (int by = 0; by < height; by += 8) {
        for (int bx = 0; bx < width; bx += 8) {
            // Level-shifted block; edge blocks repeat the last row and column.
            double block[8][8];
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    const int sy = std::min(by + y, height - 1), sx = std::min(bx + x, width - 1);
                    const std::size_t at = static_cast<std::size_t>(sy) * w + static_cast<unsigned>(sx);
                    block[y][x] = static_cast<double>(pixels[at]) - 128.0;
                }
            double rows[8][8];  // rows[y][u]: each row transformed
            for (int y = 0; y < 8; ++y)
                for (int u = 0; u < 8; ++u) {
                    double s = 0;
                    for (int x = 0; x < 8; ++x) s += basis[u][x] * block[y][x];
                    rows[y][u] = s;
                }
            int coefficients[64];  // natural order, row v, column u
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) {
                    double s = 0;
                    for (int y = 0; y < 8; ++y) s += basis[v][y] * rows[y][u];
                    coefficients[v * 8 + u] = static_cast<int>(std::lround(s));  // quantisation step 1
                }

            const int dc = coefficients[0];
            const int difference = dc - previousDc;
            previousDc = dc;
            unsigned category = Category(difference);
            bits.Put(dcCodes[category].Code, dcCodes[category].Length);
            if (category) bits.Put(ExtraBits(difference, category), category);

            unsigned run = 0;
            for (int k = 1; k < 64; ++k) {
                const int value = coefficients[ZigZag[static_cast<std::size_t>(k)]];
                if (value == 0) {
                    ++run;
                    continue;
                }
                for (; run > 15; run -= 16) bits.Put(acCodes[0xF0].Code, acCodes[0xF0].Length);
                category = Category(value);
                const HuffmanCode& code = acCodes[(run << 4) | category];
                bits.Put(code.Code, code.Length);
                bits.Put(ExtraBits(value, category), category);
                run = 0;
            }
            if (run > 0) bits.Put(acCodes[0x00].Code, acCodes[0x00].Length);  // end of block
        }
    }
    bits.Flush();
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

std::optional<std::string> ReplaceFile(const std::string& path, const unsigned char* data, std::size_t size) {
    // Same folder, so the rename cannot cross file systems; the process id
    // keeps two programs writing at once apart.
    const std::string temporary = path + ".tmp" + std::to_string(static_cast<long>(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::string(std::strerror(errno));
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
    if (error != 0) {
        ::unlink(temporary.c_str());
        return std::string(std::strerror(error));
    }
    return std::nullopt;
}

namespace {

bool WriteReporting(const std::string& path, const unsigned char* data, std::size_t size) {
    const std::optional<std::string> failure = ReplaceFile(path, data, size);
    if (failure) std::cout << "ERROR: Could not write " << path << ": " << *failure << std::endl;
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
