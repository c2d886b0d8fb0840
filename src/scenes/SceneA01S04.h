#pragma once

#include <optional>
#include <vector>

#include "app/Scene.h"

class Model;
class Model_Tex3D;
class Skybox;
class Sphere;

// 3D-textured guns (stripes, animated stripes, checkerboard), a lit turning
// gun and a wall of turning double-textured spheres, all in fog.
class SceneA01S04 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;

    std::shared_ptr<Shader> SkyboxShader;
    std::shared_ptr<Shader> RimShader;
    std::shared_ptr<Shader> Texture3DShaderA;
    std::shared_ptr<Shader> Texture3DShaderB;  // the only one animated by "Scaler"
    std::shared_ptr<Shader> Texture3DShaderC;
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<Model> LitGun;
    std::shared_ptr<Model_Tex3D> GunA;
    std::shared_ptr<Model_Tex3D> GunB;
    std::shared_ptr<Model_Tex3D> GunC;
    std::vector<std::shared_ptr<Sphere>> Spheres;

    // The fog of the lit models and the sky: its density (per world unit, the
    // lit shader's designed ModelFogDensity) and colour (the sky's horizon).
    static constexpr float DesignedFogDensity = 0.0035f;
    float FogDensity = DesignedFogDensity;
    glm::vec3 FogColor{0.62f, 0.67f, 0.72f};
    // How fast the middle gun's stripes move, as a multiple of the designed
    // tenth of a pattern unit per second (0 stops them, below 0 reverses them).
    float StripeSpeed = 1.0f;

protected:
    void Settings(SceneSettings& settings) override;
    void Guide(SceneGuide& guide) const override;

private:
    // The clock just before the first frame and the turning models' angles
    // then (the lit gun, then the spheres): they turn at 60 degrees a second
    // from there, so the same clock always shows the same picture.
    std::optional<float> TurnClockStart;
    std::vector<float> TurnStartAngles;
};
