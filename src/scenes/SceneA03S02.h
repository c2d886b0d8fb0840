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
    // Both systems start again with every particle new, as Init made them
    // (at the pool size the emission rate sets): the fire bursts from its
    // emitter and the snow falls from its square as one sheet.
    void Restart();

    std::shared_ptr<Shader> ParticleShader;  // shared by both systems
    std::shared_ptr<Skybox> Sky;
    std::shared_ptr<PSBonfire> Fire;
    std::shared_ptr<PSSnowfall> Snow;

    // Settings.
    bool Paused = false;
    bool ShowFire = true;
    bool ShowSnow = true;
    // Scales each system's own acceleration (fire 2, snow 0.1 units/s^2 downwards).
    float Gravity = 1.0f;
    // Particles emitted per second, as a multiple of the designed rate.
    float EmissionRate = 1.0f;

protected:
    void Settings(SceneSettings& settings) override;
    void Guide(SceneGuide& guide) const override;

private:
    // Particles in each system for EmissionRate.
    unsigned PoolSize() const;
};
