// Straightforward evaluation of the value-noise recipe, pixel by pixel: four
// SmoothNoise calls (nine hashes each) and two cosines per pixel and octave.
// It is the oracle the fast PerlinNoise::Generate is compared with, in the
// noise tests and in the benchmark. The hash is computed independently of the
// engine's, in 64-bit arithmetic reduced modulo 2^32.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace reference {

inline double Noise(std::int32_t n) {
    constexpr std::uint64_t Mask = 0xffffffffu;
    const std::uint64_t v = static_cast<std::uint32_t>(n);
    const std::uint64_t m = (v ^ (v << 13)) & Mask;
    const std::uint64_t inner = (((m * m) & Mask) * 15731u + 789221u) & Mask;
    const std::uint64_t h = ((m * inner) + 1376312589u) & 0x7fffffffu;
    return 1.0 - static_cast<double>(h) * 9.313225746154851e-10;
}

// Sample index x + y * seed with 32-bit wrap-around.
inline double N(std::int64_t x, std::int64_t y, std::int32_t seed) {
    const std::int64_t index = (x + y * seed) & 0xffffffff;
    return Noise(static_cast<std::int32_t>(static_cast<std::uint32_t>(index)));
}

inline double SmoothNoise(std::int64_t x, std::int64_t y, std::int32_t seed) {
    const double sides = ((N(x + 1, y, seed) + N(x - 1, y, seed)) + N(x, y - 1, seed)) + N(x, y + 1, seed);
    const double corners =
        ((N(x + 1, y - 1, seed) + N(x - 1, y - 1, seed)) + N(x - 1, y + 1, seed)) + N(x + 1, y + 1, seed);
    return (sides * 0.125 + N(x, y, seed) * 0.25) + corners * 0.0625;
}

inline std::vector<unsigned char> Generate(std::int32_t seed) {
    std::vector<unsigned char> map(512 * 512, 0);
    for (int i = 0; i < 512; ++i) {
        for (int j = 0; j < 512; ++j) {
            double sum = 0;
            float total = 0;
            for (int k = 0; k < 6; ++k) {
                const float frequency = static_cast<float>(std::pow(1.97f, k)) * 0.0078125f;
                const float amplitude = static_cast<float>(std::pow(0.5, k));
                const float fx = static_cast<float>(i) * frequency;
                const float fy = static_cast<float>(j) * frequency;
                const int ix = static_cast<int>(fx);
                const int iy = static_cast<int>(fy);
                const double tx = (1 - std::cos((fx - ix) * 3.141592653589793)) * 0.5;
                const double ty = (1 - std::cos((fy - iy) * 3.141592653589793)) * 0.5;
                const double a = SmoothNoise(ix, iy, seed) * (1 - tx) + tx * SmoothNoise(ix + 1, iy, seed);
                const double b = SmoothNoise(ix, iy + 1, seed) * (1 - tx) + tx * SmoothNoise(ix + 1, iy + 1, seed);
                const double value = a * (1 - ty) + ty * b;
                sum += value * amplitude;
                total += amplitude;
            }
            map[static_cast<std::size_t>(i) * 512 + static_cast<std::size_t>(j)] =
                static_cast<unsigned char>(static_cast<int>(((sum / total) + 1) * 128));
        }
    }
    return map;
}

}  // namespace reference
