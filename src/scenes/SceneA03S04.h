#pragma once

#include <string>

#include "app/Scene.h"

class GeometryBuffer;
class HeightMap;
class Skybox;

// Deferred rendering's geometry pass: every object is drawn with one shader
// into a G-buffer (three RGBA16F targets and depth), then forward-rendered
// to the window. A 4 x 4 grid of guns over the terrain, lit by the sun and a
// blue point light.
class SceneA03S04 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;

    std::shared_ptr<Shader> DeferredShader;
    std::shared_ptr<Shader> RimShader;
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<GeometryBuffer> GBuffer;
    std::shared_ptr<HeightMap> Terrain;
    // Height file of the terrain; read by Init.
    std::string TerrainFile = "Resources/Textures/Generated/PerlinMap.raw";
};
