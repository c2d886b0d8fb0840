#pragma once

#include "app/Scene.h"

class PSBonfire;
class PSSnowfall;
class Skybox;

// CPU particle systems: a fire fountain at the origin and snow falling from
// a 40 x 40 square centred on (50, 10, 0), inside the mountain sky.
class SceneA03S02 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;

    std::shared_ptr<Shader> ParticleShader;  // shared by both systems
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<PSBonfire> Fire;
    std::shared_ptr<PSSnowfall> Snow;
};
