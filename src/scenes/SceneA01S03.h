#pragma once

#include <cstdint>
#include <string>

#include "app/Scene.h"

class FileManager;
class HeightMap;
class Rectangle;
class Skybox;

// A new clock-seeded noise map on every entry, written as
// "Resources/Textures/Generated/PerlinMap.raw" and "<seed>.jpg" and shown as a
// gradient-coloured image on a two-sided quad and as terrain far below.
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
    std::int32_t Seed = 0;
    // Where Init takes the seed from when set (picture tests pin it); the clock otherwise.
    std::int32_t (*SeedSource)() = nullptr;
};

// The calendar time in seconds truncated to a signed 32-bit value.
std::int32_t ClockSeed();
// File name of the JPEG for a seed: its signed decimal text ("-12", "1700000000").
std::string SeedName(std::int32_t seed);
