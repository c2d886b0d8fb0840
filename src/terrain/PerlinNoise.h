#pragma once

#include <cstdint>
#include <vector>

// Six octaves of smoothed, cosine-interpolated value noise from an integer
// hash, summed with halving amplitudes into a 512 x 512 map of bytes.
struct PerlinNoise {
    static constexpr int Size = 512;
    static constexpr int Octaves = 6;

    // Multiplier of the second lattice coordinate in the sample index.
    std::int32_t Seed = 0;

    // Row-major map: byte i x 512 + j is row i (lattice x), column j (lattice y).
    std::vector<unsigned char> Generate() const;
    // 3x3 weighted mean of Noise around lattice point (x, y).
    double SmoothNoise(std::int32_t x, std::int32_t y) const;
    // Integer-hash noise in (-1, 1] for sample index n.
    static double Noise(std::int32_t n);
};
