// Terrain height file: 512 x 512 unsigned bytes, row-major, no header.
// Rolling hills and broad valleys with a range of sharp, ridged peaks, stretched
// to the full byte range so the terrain shader's height bands (grass, dirt,
// rock, snow) all appear.
#include "Assets.h"
#include "ImageGen.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {
namespace {

constexpr int Size = 512;

// Ridged multifractal: sharp crests where the noise crosses its midpoint; each
// octave is weighted by the previous one so detail gathers on the ridges.
// Octaves are rotated against each other so crests do not line up with the lattice.
float Ridged(glm::vec2 p, int octaves, std::uint32_t seed) {
    float sum = 0.0f, norm = 0.0f, amp = 0.5f, weight = 1.0f;
    for (int o = 0; o < octaves; ++o) {
        float n = 1.0f - std::abs(2.0f * ValueNoise2(p, seed + static_cast<std::uint32_t>(o) * 101U) - 1.0f);
        n *= n;
        n *= weight;
        weight = std::clamp(n * 2.0f, 0.0f, 1.0f);
        sum += n * amp;
        norm += amp;
        amp *= 0.5f;
        p = 2.0f * glm::vec2(0.8f * p.x - 0.6f * p.y, 0.6f * p.x + 0.8f * p.y);
    }
    return sum / norm;
}

std::vector<std::uint8_t> MakeHeights() {
    // At 1.56 world units per step over a 512-unit grid, the full byte range is a
    // 400-unit rise, so the big shape is a valley winding through the map with
    // high ground climbing away from it on both sides; only low frequencies carry
    // large amplitudes, or the slopes turn into cliffs. Ridged noise grows with
    // altitude to give the high ground crests and peaks.
    std::vector<float> h(Size * Size);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const glm::vec2 p(static_cast<float>(x) / Size, static_cast<float>(y) / Size);
            const glm::vec2 warp(Fbm2(p * 2.5f, 4, 4001U), Fbm2(p * 2.5f + glm::vec2(5.2f, 1.3f), 4, 4002U));
            const glm::vec2 q = p + 0.12f * (warp - 0.5f);
            const float valleyX = 0.45f + 0.14f * std::sin(q.y * 7.0f + 0.6f);
            const float away = std::abs(q.x - valleyX) / 0.55f;
            const float broad = Fbm2(q * 1.8f + glm::vec2(11.0f, 3.0f), 3, 4003U);
            const float trend = std::clamp(away * (0.55f + 0.9f * broad), 0.0f, 1.3f);
            const float uplift = trend * trend;
            const float ridges = Ridged(q * 4.0f + glm::vec2(3.0f, 7.0f), 5, 4005U);
            const float hills = Fbm2(q * 5.0f, 4, 4004U);
            h[y * Size + x] = uplift * (0.6f + 0.55f * ridges) + 0.07f * hills;
        }
    }
    // Stretch to the byte range; the top few samples clip so one spike does not
    // squash everything else.
    std::vector<float> sorted(h);
    std::sort(sorted.begin(), sorted.end());
    const float minH = sorted.front();
    const float topH = sorted[sorted.size() - sorted.size() / 1000];
    std::vector<std::uint8_t> bytes(h.size());
    for (size_t i = 0; i < h.size(); ++i)
        bytes[i] = ToByte(std::pow(std::clamp((h[i] - minH) / (topH - minH), 0.0f, 1.0f), 0.85f));
    return bytes;
}

}  // namespace

bool GenerateHeightmap(const std::filesystem::path& resources) {
    const std::filesystem::path folder = resources / "Textures";
    std::filesystem::create_directories(folder);
    return WriteRaw(folder / "Heightmap.raw", MakeHeights());
}

}  // namespace assetgen
