#pragma once

#include <glm/glm.hpp>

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

    // How far the outline's shell stands out from the gun's surface, in model
    // units (the gun is drawn 50 times larger).
    static constexpr float OutlineThickness = 0.03f;
    // Rows of the window kept free of 3D content at the bottom and the top.
    static constexpr int BandMargin = 100;
    // The rim light's designed strength and fall-off power, as Lighting.glsl
    // declares "RimStrength" and "RimPower".
    static constexpr float DesignedRimStrength = 0.6f;
    static constexpr float DesignedRimPower = 3.0f;

    std::shared_ptr<Shader> SkyboxShader;
    std::shared_ptr<Shader> RimShader;
    std::shared_ptr<Shader> OutlineShader;
    std::shared_ptr<Model> Gun;  // drawn by Render itself, not in Objects
    std::shared_ptr<Skybox> Sky;

    // The settings (see Settings), at their designed values.
    float RimStrength = DesignedRimStrength;
    float RimPower = DesignedRimPower;
    float OutlineWidth = OutlineThickness;
    glm::vec3 OutlineColor{1.0f, 0.0f, 0.0f};
    bool ScissorBand = true;
    int ScissorMargin = BandMargin;

protected:
    void Settings(SceneSettings& settings) override;
    void Guide(SceneGuide& guide) const override;
};
