#pragma once

#include "app/Scene.h"
#include "particles/Particle.h"
#include "particles/ParticleSystem_GPU.h"

class ParticleSplatting;
class Skybox;
class Texture;

// 1,280,000 compute-shader snowflakes thrown up from the origin inside the mountain sky.
class SceneA03S03 : public Scene {
public:
    void Init() override;
    void Update() override;
    void Render() override;
    // The particles start again from the emitter with fresh records, as Init
    // made them (rebuilt first when the count changed).
    void Restart();

    std::shared_ptr<Shader> ComputeShader;
    std::shared_ptr<Shader> RenderShader;
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<Texture> SnowTexture;
    std::shared_ptr<ParticleSystem_GPU> Particles;
    // The second draw path, made while ComputeSplatting is on and dropped
    // (its buffers and programs with it) when it goes off.
    std::shared_ptr<ParticleSplatting> Splatting;

    // Settings.
    bool Paused = false;
    int Count = static_cast<int>(ParticleSystem_GPU::ParticleCount);
    float Gravity = ParticleSystem_GPU::DesignedGravity;  // units/s^2, downwards
    float SimulationStep = MaxParticleStep;               // longest step of one frame, seconds
    // Draw by compute splatting (ParticleSplatting) instead of point sprites.
    bool ComputeSplatting = false;

protected:
    void Settings(SceneSettings& settings) override;
    void Guide(SceneGuide& guide) const override;

private:
    // A new system of Count particles in place of the old one.
    void Rebuild();
};
