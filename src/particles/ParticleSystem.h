#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "gpu/Buffers.h"
#include "particles/Particle.h"

class Camera;
class Shader;
class Texture;

// Advances every particle by the step for a frame of `frameTime` seconds
// (ParticleStep), its acceleration scaled by `gravity`, respawning the
// expired ones, and copies the resulting positions into `positions`, index
// for index.
void AdvanceParticles(std::vector<Particle>& particles, std::vector<glm::vec3>& positions, float frameTime,
                      float gravity = 1.0f);

// A random point of the (2 spreadX) x (2 spreadZ) square centred on `origin`,
// at its height; x is drawn first, then z.
glm::vec3 SnowfallSpawnPosition(const glm::vec3& origin, float spreadX, float spreadZ);

// A fixed number of particles simulated on the CPU and drawn as GL points,
// which the geometry stage turns into camera-facing sprites.
// Held by its concrete type: the destructor is not virtual, so it is protected.
class ParticleSystem {
public:
    ParticleSystem(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader, const glm::vec3& origin);
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Fills Particles and Positions with ParticleCount new particles
    // (NewParticle), index by index.
    void CreateParticles();
    // Particle `id` of this kind, spawned where SpawnPosition says.
    virtual Particle NewParticle(unsigned id) = 0;
    // Where particle i (re)spawns; the origin itself in the base.
    virtual glm::vec3 SpawnPosition(const glm::vec3& origin);

    // CreateParticles, then the position buffer and its attribute (location 0).
    void Build();
    // `count` particles, every one new again as Build makes them: the same
    // draws from the random sequence, so from the same sequence state the
    // same particles. The buffer grows when it has to.
    void Restart(unsigned count);
    // `count` particles from now on: the first ones go on as they are, new
    // ones are spawned after them, the buffer grows when it has to. Each
    // particle is spawned again as soon as its life ends, so the pool's size
    // over the mean life is the rate the system emits at.
    void Resize(unsigned count);
    // Moves every particle by at most MaxParticleStep (acceleration scaled by
    // Gravity), uploads the positions, sets "CameraPos" (program left current).
    void Update(float dt);
    // One point per particle, blended over the scene without writing depth.
    // Sets "CameraPos" (the sprites face it, also when Update did not run),
    // "EmitterOrigin" (Origin) and "FlameHeight" for the sprite shading.
    void Draw();

    VertexArray VertexArrayObject;
    std::optional<VertexBuffer> ParticleBuffer;  // made by Build
    std::shared_ptr<Camera> ParticleCamera;
    std::shared_ptr<Texture> ParticleTexture;  // unit 0; may stay empty
    bool CullingOff = false;
    std::shared_ptr<Shader> ParticleShader;
    unsigned ParticleCount = DesignedParticleCount;
    static constexpr unsigned DesignedParticleCount = 4000;
    // Scales every particle's acceleration: 1 as designed, 0 none, below 0 reversed.
    float Gravity = 1.0f;
    std::vector<Particle> Particles;
    std::vector<glm::vec3> Positions;
    glm::vec3 Origin;
    // Above 0, the sprites are shaded as flame over this height above Origin:
    // yellow-white at the base, turning red, fading and shrinking as they rise.
    float FlameHeight = 0.0f;

protected:
    ~ParticleSystem() = default;

private:
    // Makes the buffer (and the attribute reading it) hold Capacity positions.
    void AllocateBuffer();
    unsigned Capacity = 0;  // positions the buffer holds
};

// How high a fire particle can rise: 8.125 units/s at most, slowed by
// 2 units/s^2, for at most 1.125 s.
inline constexpr float BonfireFlameHeight = 8.125f * 1.125f - 0.5f * 2.0f * 1.125f * 1.125f;

// A fountain of fire rising from the origin, shaded as flame up to BonfireFlameHeight.
class PSBonfire final : public ParticleSystem {
public:
    PSBonfire(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader, const glm::vec3& origin);
    Particle NewParticle(unsigned id) override;
};

// Snow falling from a square centred on the origin; each flake keeps its own spawn point.
class PSSnowfall final : public ParticleSystem {
public:
    using ParticleSystem::ParticleSystem;
    Particle NewParticle(unsigned id) override;
    glm::vec3 SpawnPosition(const glm::vec3& origin) override;

    float SpreadX = 20.0f;
    float SpreadZ = 20.0f;
};
