#pragma once

#include "app/Scene.h"

class Model;
class Skybox;

// Rim-lit gun turning inside the sky with a red stencil outline; the 3D
// content is scissored to the band between the bottom and top 100 rows.
class SceneA01S01 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;

    std::shared_ptr<Shader> SkyboxShader;
    std::shared_ptr<Shader> RimShader;
    std::shared_ptr<Shader> OutlineShader;
    std::shared_ptr<Model> Gun;  // drawn by Render itself, not in Objects
    std::shared_ptr<Skybox> Sky;
};
