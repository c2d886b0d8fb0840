#include "terrain/PerlinNoise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace {

constexpr double Pi = 3.141592653589793;

// Where one octave samples along an axis: for every pixel index t the lattice
// cell (truncated coordinate) and the cosine weight towards the next point.
// Rows and columns use the same frequency, so one table serves both axes.
struct OctaveAxis {
    std::array<int, PerlinNoise::Size> Cell;
    std::array<double, PerlinNoise::Size> Weight;          // t = (1 - cos(frac x pi)) x 0.5
    std::array<double, PerlinNoise::Size> OneMinusWeight;  // 1 - t
    double Amplitude = 0.0;  // the float amplitude, widened as in sum += value x amplitude
};

OctaveAxis MakeAxis(int octave, float baseFrequency) {
    // Single-precision frequency and amplitude from double-precision pow.
    const float frequency =
        static_cast<float>(std::pow(static_cast<double>(1.97f), static_cast<double>(octave))) * baseFrequency;
    const float amplitude = static_cast<float>(std::pow(0.5, static_cast<double>(octave)));
    OctaveAxis axis;
    axis.Amplitude = static_cast<double>(amplitude);
    for (int t = 0; t < PerlinNoise::Size; ++t) {
        const float f = static_cast<float>(t) * frequency;
        const int cell = static_cast<int>(f);
        const double weight = (1.0 - std::cos(static_cast<double>(f - static_cast<float>(cell)) * Pi)) * 0.5;
        axis.Cell[static_cast<std::size_t>(t)] = cell;
        axis.Weight[static_cast<std::size_t>(t)] = weight;
        axis.OneMinusWeight[static_cast<std::size_t>(t)] = 1.0 - weight;
    }
    return axis;
}

float OctaveAmplitudeTotal(int octaves) {
    float total = 0.0f;
    for (int k = 0; k < octaves; ++k) total += static_cast<float>(std::pow(0.5, static_cast<double>(k)));
    return total;
}

}  // namespace

double PerlinNoise::Noise(std::int32_t n) {
    // Unsigned arithmetic gives the recipe's 32-bit wrap-around without signed overflow.
    const std::uint32_t u = static_cast<std::uint32_t>(n);
    const std::uint32_t m = u ^ (u << 13);
    const std::uint32_t h = (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
    return 1.0 - static_cast<double>(h) * 9.313225746154851e-10;
}

double PerlinNoise::SmoothNoise(std::int32_t x, std::int32_t y) const {
    const std::uint32_t ux = static_cast<std::uint32_t>(x);
    const std::uint32_t uy = static_cast<std::uint32_t>(y);
    const std::uint32_t seed = static_cast<std::uint32_t>(Seed);
    auto n = [seed](std::uint32_t a, std::uint32_t b) { return Noise(static_cast<std::int32_t>(a + b * seed)); };
    const double sides = ((n(ux + 1, uy) + n(ux - 1, uy)) + n(ux, uy - 1)) + n(ux, uy + 1);
    const double corners = ((n(ux + 1, uy - 1) + n(ux - 1, uy - 1)) + n(ux - 1, uy + 1)) + n(ux + 1, uy + 1);
    return (sides * 0.125 + n(ux, uy) * 0.25) + corners * 0.0625;
}

// Every octave samples only lattice points, so SmoothNoise is evaluated once
// per lattice point (shared by all octaves) instead of four times per pixel
// and octave. The interpolation along a row's lattice line is shared by all
// pixels of that row with the same cell. Every floating-point operation that
// reaches a byte keeps the recipe's order and types, so the bytes are
// identical to a direct evaluation.
std::vector<unsigned char> PerlinNoise::Generate() const {
    constexpr std::size_t size = Size;
    const int octaves = std::clamp(OctaveCount, 1, MaxOctaves);
    const float frequency = Frequency > 0.0f ? std::min(Frequency, MaxFrequency) : 0.0f;  // NaN: 0
    std::vector<OctaveAxis> axes;
    axes.reserve(static_cast<std::size_t>(octaves));
    for (int k = 0; k < octaves; ++k) axes.push_back(MakeAxis(k, frequency));
    const double total = static_cast<double>(OctaveAmplitudeTotal(octaves));

    // Lattice points 0..last cell + 1 of the highest octave cover every octave.
    int maxCell = 0;
    for (const OctaveAxis& axis : axes) maxCell = axis.Cell[size - 1] > maxCell ? axis.Cell[size - 1] : maxCell;
    const std::size_t lattice = static_cast<std::size_t>(maxCell) + 2;
    std::vector<double> smooth(lattice * lattice);  // smooth[x * lattice + y] = SmoothNoise(x, y)
    for (std::size_t x = 0; x < lattice; ++x)
        for (std::size_t y = 0; y < lattice; ++y)
            smooth[x * lattice + y] = SmoothNoise(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));

    std::vector<unsigned char> map(size * size, 0);
    std::vector<double> sum(size);
    std::vector<double> alongRow(lattice);  // a(iy) of the current row; b(iy) is a(iy + 1)
    for (std::size_t i = 0; i < size; ++i) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (const OctaveAxis& axis : axes) {
            const std::size_t ix = static_cast<std::size_t>(axis.Cell[i]);
            const double tx = axis.Weight[i];
            const double oneMinusTx = axis.OneMinusWeight[i];
            const double* x0 = &smooth[ix * lattice];
            const double* x1 = &smooth[(ix + 1) * lattice];
            const std::size_t lastY = static_cast<std::size_t>(axis.Cell[size - 1]) + 1;
            for (std::size_t y = 0; y <= lastY; ++y) alongRow[y] = x0[y] * oneMinusTx + tx * x1[y];
            for (std::size_t j = 0; j < size; ++j) {
                const std::size_t iy = static_cast<std::size_t>(axis.Cell[j]);
                const double value = alongRow[iy] * axis.OneMinusWeight[j] + axis.Weight[j] * alongRow[iy + 1];
                sum[j] += value * axis.Amplitude;
            }
        }
        unsigned char* row = &map[i * size];
        for (std::size_t j = 0; j < size; ++j)
            row[j] = static_cast<unsigned char>(static_cast<int>(((sum[j] / total) + 1.0) * 128.0));
    }
    return map;
}
