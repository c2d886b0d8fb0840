#pragma once

#include "app/Scene.h"

class HeightMap;
class Skybox;

// Terrain from a RAW height file, textured by height and slope, under the mountain sky.
class SceneA01S02 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;

    std::shared_ptr<Shader> TerrainShader;
    std::shared_ptr<Shader> SkyboxShader;
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<HeightMap> Terrain;
};
