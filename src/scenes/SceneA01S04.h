#pragma once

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
};
