#pragma once

#include <glm/glm.hpp>
#include <string>

#include "app/Scene.h"

class HeightMap;
class Model;
class ShadowMap;
class Skybox;

// Shadow mapping: each frame a depth pass of the gun and terrain from the
// directional light into a shadow map, then the normal lit pass, in which the
// rim and terrain shaders darken what the depth pass saw something in front of.
// The terrain is shaded deferred (Scene::ShadeTerrainDeferred), its shading
// program given the same shadow uniforms.
class SceneA03S01 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;

    // Orthographic light projection enclosing the gun and the whole terrain
    // as seen from the light's eye.
    static glm::mat4 LightProjection();

    // Texture unit the lit shaders read the shadow map from; the objects'
    // own textures take units 0 to 4.
    static constexpr unsigned ShadowMapUnit = 8;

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
