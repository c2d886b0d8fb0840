#pragma once

#include "app/Scene.h"

class ParticleSystem_GPU;
class Skybox;

// 1,280,000 compute-shader snowflakes thrown up from the origin inside the mountain sky.
class SceneA03S03 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;

    std::shared_ptr<Shader> ComputeShader;
    std::shared_ptr<Shader> RenderShader;
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<ParticleSystem_GPU> Particles;
};
