#pragma once

#include <glm/glm.hpp>
#include <string>

#include "app/Scene.h"

class HeightMap;
class Model;
class ShadowMap;
class Skybox;

// Shadow mapping: each frame a depth pass of the whole scene from the
// directional light into a shadow map, then the normal lit pass.
class SceneA03S01 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;

    // Orthographic light projection: 200 x 200 wide, depths 0.1 to 100.
    static glm::mat4 LightProjection();

    std::shared_ptr<Shader> RimShader;
    std::shared_ptr<Shader> TerrainShader;
    std::shared_ptr<Shader> ShadowShader;
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<ShadowMap> Shadows;
    std::shared_ptr<Model> Gun;
    glm::mat4 LightSpaceMatrix{1.0f};
    std::shared_ptr<HeightMap> Terrain;
    // Height file of the terrain; read by Init.
    std::string TerrainFile = "Resources/Textures/Generated/PerlinMap.raw";
};
