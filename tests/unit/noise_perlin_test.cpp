#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include "../../tools/bench/ReferenceNoise.h"
#include "scenes/SceneA01S03.h"
#include "terrain/PerlinNoise.h"

namespace {

// Hash values worked out by hand from the recipe (modulo 2^32, low 31 bits).
struct NoiseCase {
    std::int32_t N;
    std::uint32_t H;
};

TEST(Noise, MatchesTheHashForKnownIndices) {
    const NoiseCase cases[] = {
        {0, 1376312589u},
        {1, 1316808037u},
        {-1, 107238581u},
        {57, 854329141u},
        {-57, 1246048997u},
        {12345, 2032478005u},
        {std::numeric_limits<std::int32_t>::max(), 107238581u},
        {std::numeric_limits<std::int32_t>::min(), 1376312589u},
        {1700000000, 388592141u},
    };
    for (const NoiseCase& c : cases) {
        const double expected = 1.0 - static_cast<double>(c.H) * 9.313225746154851e-10;
        EXPECT_EQ(PerlinNoise::Noise(c.N), expected) << "n = " << c.N;
        EXPECT_GT(PerlinNoise::Noise(c.N), -1.0);
        EXPECT_LE(PerlinNoise::Noise(c.N), 1.0);
    }
}

TEST(SmoothNoise, SeedMultipliesTheSecondCoordinate) {
    // Sample index x + y * seed: with seed 0 the second coordinate drops out,
    // with seed 1 only x + y matters.
    const PerlinNoise zero{0}, one{1};
    for (auto [x, y] : {std::pair{0, 0}, {3, -2}, {-40, 17}}) {
        EXPECT_EQ(zero.SmoothNoise(x, y), zero.SmoothNoise(x, y + 91)) << x << "," << y;
        EXPECT_NE(zero.SmoothNoise(x, y), zero.SmoothNoise(x + 1, y)) << x << "," << y;
        EXPECT_EQ(one.SmoothNoise(x, y), one.SmoothNoise(x + 5, y - 5)) << x << "," << y;
    }
}

class GenerateMatchesRecipe : public ::testing::TestWithParam<std::int32_t> {};

// The fast generator shares lattice values between pixels; every byte must
// still equal the direct evaluation, whatever the seed (extreme seeds make
// the sample index wrap around).
TEST_P(GenerateMatchesRecipe, ByteForByte) {
    const std::int32_t seed = GetParam();
    const std::vector<unsigned char> fast = PerlinNoise{seed}.Generate();
    const std::vector<unsigned char> direct = reference::Generate(seed);
    ASSERT_EQ(fast.size(), 512u * 512u);
    ASSERT_EQ(direct.size(), fast.size());
    size_t mismatches = 0, first = 0;
    for (size_t k = 0; k < fast.size(); ++k)
        if (fast[k] != direct[k] && mismatches++ == 0) first = k;
    EXPECT_EQ(mismatches, 0u) << "first at row " << first / 512 << ", column " << first % 512;
}

INSTANTIATE_TEST_SUITE_P(Seeds, GenerateMatchesRecipe,
                         ::testing::Values(57, 0, -1, -123456789, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max(),
                                           // seeds as the clock gives them (seconds since 1970)
                                           1700000197, 1798761600));

TEST(Generate, SameSeedSameMapOtherSeedOtherMap) {
    const auto first = PerlinNoise{1700000000}.Generate();
    EXPECT_EQ(PerlinNoise{1700000000}.Generate(), first);
    EXPECT_NE(PerlinNoise{1700000001}.Generate(), first);
    // A real map: many distinct values spread around 128.
    const std::set<unsigned char> distinct(first.begin(), first.end());
    EXPECT_GT(distinct.size(), 50u);
    double mean = 0;
    for (unsigned char b : first) mean += b;
    mean /= static_cast<double>(first.size());
    EXPECT_NEAR(mean, 128.0, 20.0);
}

TEST(Generate, FirstByteDependsOnlyOnTheOriginLatticePoint) {
    // At pixel (0, 0) every octave has zero weights and samples lattice point
    // (0, 0): the weighted mean of six equal values is that value, v in
    // [-1, 1], and the byte is (v + 1) * 128 cut to an integer.
    for (std::int32_t seed : {57, 0, -7, 123456}) {
        const PerlinNoise noise{seed};
        const double origin = noise.SmoothNoise(0, 0);
        EXPECT_EQ(noise.Generate()[0], static_cast<unsigned char>(static_cast<int>((origin + 1.0) * 128.0)))
            << "seed " << seed << ", origin value " << origin;
    }
}

// Sum of the differences between neighbours along every row: how rough a map is.
long Roughness(const std::vector<unsigned char>& map) {
    long sum = 0;
    for (size_t i = 0; i < 512; ++i)
        for (size_t j = 0; j + 1 < 512; ++j) sum += std::abs(map[i * 512 + j + 1] - map[i * 512 + j]);
    return sum;
}

TEST(Generate, DoublingTheFrequencyShowsEverySecondSampleOfTheMap) {
    // Octave k samples pixel t at t x Frequency x 1.97^k; doubling the
    // frequency samples pixel t where the map sampled pixel 2t, whatever the
    // number of octaves.
    for (int octaves : {1, 3, PerlinNoise::Octaves}) {
        PerlinNoise base{1700000197};
        base.OctaveCount = octaves;
        PerlinNoise doubled = base;
        doubled.Frequency = 2.0f * PerlinNoise::BaseFrequency;
        const std::vector<unsigned char> wide = base.Generate(), close = doubled.Generate();
        size_t mismatches = 0;
        for (size_t i = 0; i < 256; ++i)
            for (size_t j = 0; j < 256; ++j) mismatches += close[i * 512 + j] != wide[(2 * i) * 512 + 2 * j];
        EXPECT_EQ(mismatches, 0u) << octaves << " octaves";
        EXPECT_NE(close, wide);
    }
}

TEST(Generate, MoreOctavesAddFinerDetail) {
    long previous = 0;
    for (int octaves = 1; octaves <= PerlinNoise::MaxOctaves; ++octaves) {
        PerlinNoise noise{57};
        noise.OctaveCount = octaves;
        const long roughness = Roughness(noise.Generate());
        EXPECT_GT(roughness, previous) << octaves << " octaves";
        previous = roughness;
    }
}

// Settings outside the supported ranges are clamped, never read past the lattice.
struct NoiseSettingsCase {
    const char* Name;
    int Octaves;
    float Frequency;
    int SameAsOctaves;  // the in-range settings giving the same map
    float SameAsFrequency;
};

TEST(Generate, OutOfRangeSettingsGiveTheMapOfTheNearestOne) {
    const NoiseSettingsCase cases[] = {
        {"no octaves", 0, PerlinNoise::BaseFrequency, 1, PerlinNoise::BaseFrequency},
        {"too many octaves", 40, PerlinNoise::BaseFrequency, PerlinNoise::MaxOctaves, PerlinNoise::BaseFrequency},
        {"negative frequency", 3, -1.0f, 3, 0.0f},
        {"too high a frequency", 2, 5.0f, 2, PerlinNoise::MaxFrequency},
    };
    for (const NoiseSettingsCase& c : cases) {
        PerlinNoise asked{-7}, nearest{-7};
        asked.OctaveCount = c.Octaves;
        asked.Frequency = c.Frequency;
        nearest.OctaveCount = c.SameAsOctaves;
        nearest.Frequency = c.SameAsFrequency;
        EXPECT_EQ(asked.Generate(), nearest.Generate()) << c.Name;
    }
}

TEST(Generate, ZeroFrequencyGivesAFlatMap) {
    PerlinNoise noise{1700000000};
    noise.Frequency = 0.0f;
    const std::vector<unsigned char> map = noise.Generate();
    EXPECT_EQ(std::set<unsigned char>(map.begin(), map.end()).size(), 1u);
}

TEST(SeedName, SignedDecimalWithoutLeadingZeros) {
    EXPECT_EQ(SeedName(1700000000), "1700000000");
    EXPECT_EQ(SeedName(-42), "-42");
    EXPECT_EQ(SeedName(0), "0");
    EXPECT_EQ(SeedName(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

}  // namespace
