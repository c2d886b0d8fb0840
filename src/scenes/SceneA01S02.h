#pragma once

#include "app/Scene.h"
#include "terrain/TerrainGrid.h"

class HeightMap;
class Skybox;

// Terrain from a RAW height file, textured by height and slope, under the mountain sky.
class SceneA01S02 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;

    // World height of one RAW step (the file holds bytes 0-255).
    static constexpr float DesignedHeightScale = 1.56f;

    std::shared_ptr<Shader> TerrainShader;
    std::shared_ptr<Shader> SkyboxShader;
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<HeightMap> Terrain;

    // The settings: the height scale rebuilds the grid; the band heights are
    // the terrain shader's blend edges (terrain units), each blend running
    // BandBlend units up from where it starts.
    float HeightScale = DesignedHeightScale;
    float GrassToDirtHeight = 45.0f;
    float DirtToLightDirtHeight = 100.0f;
    float LightDirtToSnowHeight = 160.0f;
    float BandBlend = 40.0f;

protected:
    void Settings(SceneSettings& settings) override;
    void Guide(SceneGuide& guide) const override;

private:
    // The RAW file's grid at the current height scale.
    HeightMapInfo TerrainInfo() const;
};
