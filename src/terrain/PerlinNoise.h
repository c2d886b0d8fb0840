#pragma once

#include <cstdint>
#include <vector>

// Six octaves (by default) of smoothed, cosine-interpolated value noise from
// an integer hash, summed with halving amplitudes into a 512 x 512 map of
// bytes. Octave k samples the lattice at Frequency x 1.97^k cells per pixel.
struct PerlinNoise {
    static constexpr int Size = 512;
    static constexpr int Octaves = 6;
    // Lattice cells per pixel of the first octave: one cell every 128 pixels.
    static constexpr float BaseFrequency = 0.0078125f;
    // Bounds of OctaveCount and Frequency: beyond them the finest octave's
    // lattice has more points than the map has pixels, which only costs time.
    static constexpr int MaxOctaves = 8;
    static constexpr float MaxFrequency = 0.03125f;

    // Multiplier of the second lattice coordinate in the sample index.
    std::int32_t Seed = 0;
    // Octaves summed (clamped to 1..MaxOctaves) and the first one's
    // frequency (clamped to 0..MaxFrequency; 0 gives a flat map).
    int OctaveCount = Octaves;
    float Frequency = BaseFrequency;

    // Row-major map: byte i x 512 + j is row i (lattice x), column j (lattice y).
    std::vector<unsigned char> Generate() const;
    // 3x3 weighted mean of Noise around lattice point (x, y).
    double SmoothNoise(std::int32_t x, std::int32_t y) const;
    // Integer-hash noise in (-1, 1] for sample index n.
    static double Noise(std::int32_t n);
};
