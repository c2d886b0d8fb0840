// Small image and noise toolkit shared by the asset generators.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace assetgen {

// 8-bit image, rows top to bottom, channels interleaved.
struct Image {
    int Width = 0;
    int Height = 0;
    int Channels = 0;
    std::vector<std::uint8_t> Pixels;

    Image(int width, int height, int channels);
    std::uint8_t* At(int x, int y) { return &Pixels[(static_cast<size_t>(y) * Width + x) * Channels]; }
    const std::uint8_t* At(int x, int y) const { return &Pixels[(static_cast<size_t>(y) * Width + x) * Channels]; }
    // Stores a colour with components in 0..1 (clamped); alpha is used only by 4-channel images.
    void Set(int x, int y, glm::vec3 rgb, float alpha = 1.0f);
};

std::uint8_t ToByte(float v);

// Writers report failure on stderr and return false.
bool WritePng(const std::filesystem::path& path, const Image& image);
bool WriteJpg(const std::filesystem::path& path, const Image& image, int quality = 90);
// Raw bytes, no header (the RAW height-map format).
bool WriteRaw(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// 32-bit integer hash (unsigned arithmetic only, so wrap-around is defined).
std::uint32_t Hash(std::uint32_t x);
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed);
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed);
// Uniform float in [0, 1) from a hash.
float HashToUnit(std::uint32_t h);

// Value noise in [0, 1] with quintic interpolation. A positive period makes the
// lattice wrap along that axis, so the noise tiles every `period` units.
float ValueNoise1(float x, std::uint32_t seed, int period = 0);
float ValueNoise2(glm::vec2 p, std::uint32_t seed, int periodX = 0, int periodY = 0);
float ValueNoise3(glm::vec3 p, std::uint32_t seed);

// Fractal sums normalised to [0, 1]. Each octave doubles frequency (and period).
float Fbm1(float x, int octaves, std::uint32_t seed, int period = 0);
float Fbm2(glm::vec2 p, int octaves, std::uint32_t seed, int periodX = 0, int periodY = 0);
float Fbm3(glm::vec3 p, int octaves, std::uint32_t seed);

// Distances to the nearest and second-nearest feature point of a jittered grid
// (cellular noise), in cell units; tiles with the given period when positive.
struct CellDistances {
    float F1;
    float F2;
    std::uint32_t CellHash;
};
CellDistances Cellular2(glm::vec2 p, std::uint32_t seed, int period = 0);

float SmoothStep(float edge0, float edge1, float x);
glm::vec3 Mix(glm::vec3 a, glm::vec3 b, float t);

// Piecewise-linear colour ramp through (position, colour) stops sorted by position.
struct RampStop {
    float Position;
    glm::vec3 Colour;
};
glm::vec3 Ramp(std::initializer_list<RampStop> stops, float t);

// Colour from 0..255 components, for readable palettes.
constexpr glm::vec3 Rgb(int r, int g, int b) { return glm::vec3(r / 255.0f, g / 255.0f, b / 255.0f); }

}  // namespace assetgen
