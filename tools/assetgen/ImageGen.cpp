/*
 * Supplies pixel storage, file writers and seeded procedural noise for the asset generators.
 * Integer hashes of lattice coordinates become values in [0, 1); value noise blends them between
 * lattice points, the Fbm functions sum octaves of it, and cellular noise uses them to place one
 * point per cell. Nothing is kept between calls, so equal arguments and seeds repeat the same
 * pattern. Colours stay floating point until Image::Set turns them into bytes, and the writers
 * report failure by returning false.
 */
#include "ImageGen.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

namespace assetgen {

// Pixels start at zero. Width is widened to size_t first so that the whole product is computed in
// that type.
Image::Image(int width, int height, int channels)
    : Width(width), Height(height), Channels(channels), Pixels(static_cast<size_t>(width) * height * channels, 0) {}

// Clamps before scaling, so overshoot saturates instead of wrapping; 0.5 becomes 127.5 and rounds
// to 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Expects 1, 3 or 4 channels. A single channel stores weighted luminance, whose weights sum to 1
// so white stays 255; alpha is used only with four.
void Image::Set(int x, int y, glm::vec3 rgb, float alpha) {
    std::uint8_t* p = At(x, y);
    if (Channels == 1) {
        p[0] = ToByte(0.299f * rgb.r + 0.587f * rgb.g + 0.114f * rgb.b);
        return;
    }
    p[0] = ToByte(rgb.r);
    p[1] = ToByte(rgb.g);
    p[2] = ToByte(rgb.b);
    if (Channels == 4) p[3] = ToByte(alpha);
}

bool WritePng(const std::filesystem::path& path, const Image& image) {
    // The last argument is the row stride in bytes; rows are packed with no padding.
    const int ok = stbi_write_png(path.string().c_str(), image.Width, image.Height, image.Channels, image.Pixels.data(),
                                  image.Width * image.Channels);
    if (!ok) std::cerr << "assetgen: cannot write " << path.string() << '\n';
    return ok != 0;
}

bool WriteJpg(const std::filesystem::path& path, const Image& image, int quality) {
    const int ok =
        stbi_write_jpg(path.string().c_str(), image.Width, image.Height, image.Channels, image.Pixels.data(), quality);
    if (!ok) std::cerr << "assetgen: cannot write " << path.string() << '\n';
    return ok != 0;
}

// Each step is reversible (xor-shifts and odd multipliers), so different inputs never collide
// here. Zero maps to zero.
std::uint32_t Hash(std::uint32_t x) {
    // lowbias32 finaliser: good avalanche for lattice coordinates.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The casts to unsigned make negative coordinates and large products wrap modulo 2^32 instead of
// overflowing a signed type.
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // One finalising round over a linear mix of the coordinates: cheap enough for
    // per-texel noise and free of visible lattice patterns.
    return Hash(static_cast<std::uint32_t>(x) * 0x8da6b343U + static_cast<std::uint32_t>(y) * 0xd8163841U +
                seed * 0xcb1ab31fU);
}

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
    return Hash(static_cast<std::uint32_t>(x) * 0x8da6b343U + static_cast<std::uint32_t>(y) * 0xd8163841U +
                static_cast<std::uint32_t>(z) * 0x165667b1U + seed * 0xcb1ab31fU);
}

// Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215 / 16777216
// and 1.0 is never reached. Converting all 32 bits could round up to 1.0.
float HashToUnit(std::uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

namespace {

// Fade curve from 0 to 1 whose first and second derivatives vanish at both ends, so neighbouring
// noise cells join without visible creases.
float Quintic(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// A period of zero or less means no tiling. The remainder takes the sign of i, so negatives are
// shifted up: with period 4, -1 gives 3.
std::int32_t Wrap(std::int32_t i, int period) {
    if (period <= 0) return i;
    const std::int32_t m = i % period;
    return m < 0 ? m + period : m;
}

}  // namespace

float ValueNoise1(float x, std::uint32_t seed, int period) {
    // Floor, not truncation, keeps the fraction in the cell for negative x: -0.25 lies in cell -1
    // at fraction 0.75.
    const float fx = std::floor(x);
    const auto ix = static_cast<std::int32_t>(fx);
    const float t = Quintic(x - fx);
    const float a = HashToUnit(Hash(Wrap(ix, period), 0, seed));
    // The right-hand corner is wrapped too, so with period 4 cell 3 blends towards corner 0 and
    // the pattern closes.
    const float b = HashToUnit(Hash(Wrap(ix + 1, period), 0, seed));
    return a + (b - a) * t;
}

float ValueNoise2(glm::vec2 p, std::uint32_t seed, int periodX, int periodY) {
    const glm::vec2 f = glm::floor(p);
    const auto ix = static_cast<std::int32_t>(f.x);
    const auto iy = static_cast<std::int32_t>(f.y);
    const float tx = Quintic(p.x - f.x);
    const float ty = Quintic(p.y - f.y);
    std::int32_t x0 = ix, x1 = ix + 1, y0 = iy, y1 = iy + 1;
    if (periodX > 0) {
        x0 = Wrap(ix, periodX);
        // x0 is already in 0..periodX-1, so its neighbour needs only a comparison to wrap.
        x1 = x0 + 1 == periodX ? 0 : x0 + 1;
    }
    if (periodY > 0) {
        y0 = Wrap(iy, periodY);
        y1 = y0 + 1 == periodY ? 0 : y0 + 1;
    }
    const float a = HashToUnit(Hash(x0, y0, seed));
    const float b = HashToUnit(Hash(x1, y0, seed));
    const float c = HashToUnit(Hash(x0, y1, seed));
    const float d = HashToUnit(Hash(x1, y1, seed));
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float ValueNoise3(glm::vec3 p, std::uint32_t seed) {
    const glm::vec3 f = glm::floor(p);
    const auto ix = static_cast<std::int32_t>(f.x);
    const auto iy = static_cast<std::int32_t>(f.y);
    const auto iz = static_cast<std::int32_t>(f.z);
    const float tx = Quintic(p.x - f.x);
    const float ty = Quintic(p.y - f.y);
    const float tz = Quintic(p.z - f.z);
    float layer[2];
    // Blends bilinearly in the planes iz and iz + 1, then the return line blends the two along z.
    for (int k = 0; k < 2; ++k) {
        const float a = HashToUnit(Hash(ix, iy, iz + k, seed));
        const float b = HashToUnit(Hash(ix + 1, iy, iz + k, seed));
        const float c = HashToUnit(Hash(ix, iy + 1, iz + k, seed));
        const float d = HashToUnit(Hash(ix + 1, iy + 1, iz + k, seed));
        const float top = a + (b - a) * tx;
        const float bottom = c + (d - c) * tx;
        layer[k] = top + (bottom - top) * ty;
    }
    return layer[0] + (layer[1] - layer[0]) * tz;
}

// Each octave halves the amplitude and doubles the frequency, with its own seed so the layers
// don't repeat each other. Dividing by the summed amplitudes keeps the result in 0..1, and needs
// at least one octave.
float Fbm1(float x, int octaves, std::uint32_t seed, int period) {
    float sum = 0.0f, norm = 0.0f, amp = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * ValueNoise1(x, seed + static_cast<std::uint32_t>(o) * 101U, period);
        norm += amp;
        amp *= 0.5f;
        x *= 2.0f;
        // The period doubles with x, so every octave repeats over the same stretch of the original
        // input; zero stays zero, meaning no tiling.
        period *= 2;
    }
    return sum / norm;
}

float Fbm2(glm::vec2 p, int octaves, std::uint32_t seed, int periodX, int periodY) {
    float sum = 0.0f, norm = 0.0f, amp = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * ValueNoise2(p, seed + static_cast<std::uint32_t>(o) * 101U, periodX, periodY);
        norm += amp;
        amp *= 0.5f;
        p *= 2.0f;
        periodX *= 2;
        periodY *= 2;
    }
    return sum / norm;
}

float Fbm3(glm::vec3 p, int octaves, std::uint32_t seed) {
    float sum = 0.0f, norm = 0.0f, amp = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * ValueNoise3(p, seed + static_cast<std::uint32_t>(o) * 101U);
        norm += amp;
        amp *= 0.5f;
        p *= 2.0f;
    }
    return sum / norm;
}

// Finds the nearest and second nearest feature points among the 3 x 3 cells around p, and returns
// the nearest one's hash so callers can vary things per cell.
CellDistances Cellular2(glm::vec2 p, std::uint32_t seed, int period) {
    const glm::vec2 f = glm::floor(p);
    const auto ix = static_cast<std::int32_t>(f.x);
    const auto iy = static_cast<std::int32_t>(f.y);
    CellDistances result{1e9f, 1e9f, 0};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const std::uint32_t h = Hash(Wrap(ix + dx, period), Wrap(iy + dy, period), seed);
            // The hash comes from the wrapped cell but the position from the unwrapped one, so
            // distances stay right across a tile edge. Hashing again gives y a value separate from
            // x.
            const glm::vec2 feature(f.x + dx + HashToUnit(h), f.y + dy + HashToUnit(Hash(h)));
            const float d = glm::length(feature - p);
            if (d < result.F1) {
                // The old nearest must move to F2 before F1 is overwritten.
                result.F2 = result.F1;
                result.F1 = d;
                result.CellHash = h;
            } else if (d < result.F2) {
                result.F2 = d;
            }
        }
    }
    return result;
}

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

glm::vec3 Mix(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }

// Needs at least one stop, in ascending position. Values outside the range take the end colours.
// Two stops at one position make a hard edge: t equal to it takes the first colour, and larger t
// skips the pair, so the division never sees a zero width.
glm::vec3 Ramp(std::initializer_list<RampStop> stops, float t) {
    const RampStop* s = stops.begin();
    if (t <= s[0].Position) return s[0].Colour;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= s[i].Position)
            return Mix(s[i - 1].Colour, s[i].Colour, (t - s[i - 1].Position) / (s[i].Position - s[i - 1].Position));
    }
    return s[stops.size() - 1].Colour;
}

bool WriteRaw(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close, so a failed open, write or final flush are all caught by this one check.
    if (!out) {
        std::cerr << "assetgen: cannot write " << path.string() << '\n';
        return false;
    }
    return true;
}

}  // namespace assetgen
