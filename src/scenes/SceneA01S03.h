#pragma once

#include <cstdint>
#include <string>

#include "app/Scene.h"
#include "terrain/PerlinNoise.h"

class FileManager;
class HeightMap;
class Rectangle;
class Skybox;

// A new clock-seeded noise map on every entry, written as
// "Resources/Textures/Generated/PerlinMap.raw" and "<seed>.jpg" and shown as a
// gradient-coloured image on a two-sided quad and as terrain far below; the
// settings make a new one from another seed, octave count or frequency.
class SceneA01S03 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;

    std::shared_ptr<Shader> TerrainShader;
    std::shared_ptr<Shader> SkyboxShader;
    std::shared_ptr<Shader> GradientShader;
    std::shared_ptr<FileManager> Files;
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<Rectangle> Quad;
    std::shared_ptr<HeightMap> Terrain;
    // The map's seed: the one the visit started with plus SeedOffset.
    std::int32_t Seed = 0;
    // Where Init takes the seed from when set (picture tests pin it); the clock otherwise.
    std::int32_t (*SeedSource)() = nullptr;

    // The settings; changing any of them makes, writes and shows a new map.
    // The seed is chosen as an offset from the visit's first seed, which
    // keeps the slider within the panel's range.
    static constexpr int MaxSeedOffset = 1000000000;
    int SeedOffset = 0;
    int Octaves = PerlinNoise::Octaves;
    float Frequency = PerlinNoise::BaseFrequency;

protected:
    void Settings(SceneSettings& settings) override;
    void Guide(SceneGuide& guide) const override;

private:
    // Makes the map of the current settings and writes it as "PerlinMap.raw"
    // and "<seed>.jpg".
    void WriteMap();
    // WriteMap, then shows the new image and terrain.
    void Regenerate();
    std::int32_t FirstSeed = 0;
};

// The calendar time in seconds truncated to a signed 32-bit value.
std::int32_t ClockSeed();
// File name of the JPEG for a seed: its signed decimal text ("-12", "1700000000").
std::string SeedName(std::int32_t seed);
