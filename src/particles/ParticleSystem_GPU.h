#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "gpu/Buffers.h"
#include "gpu/SingleSampleLayer.h"
#include "particles/Particle.h"

class Camera;
class Shader;
class Texture;

// Initial state of compute-driven particles, one 4-float record per particle.
struct GpuParticleRecords {
    std::vector<glm::vec4> Positions;   // xyz world position, w remaining life (s)
    std::vector<glm::vec4> Velocities;  // xyz velocity (units/s), w life given on respawn (s)
};

// `count` particles at `origin` with 0-10 s of life, thrown up at 30-50
// units/s with a horizontal fan that turns with the index. Five random
// draws per particle: life, respawn life, z, y, x.
GpuParticleRecords MakeGpuParticleRecords(const glm::vec3& origin, unsigned count);

// (gravity x dt, dt): the velocity change and the life spent in one frame.
glm::vec4 VelocityLifeChangeFor(const glm::vec3& gravity, float dt);

// Particles living in shader storage buffers (1,280,000 as designed): a
// compute shader advances them in place and the position buffer is drawn
// directly as points.
class ParticleSystem_GPU {
public:
    static constexpr unsigned ParticleCount = 1280000;
    static constexpr unsigned WorkGroupSize = 128;  // local size of Particle.cs
    // Downward pull on every particle, units/s^2.
    static constexpr float DesignedGravity = 9.8f;

    // `count` particles (MakeGpuParticleRecords) at `origin`.
    ParticleSystem_GPU(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> renderShader,
                       std::shared_ptr<Shader> computeShader, const glm::vec3& origin, unsigned count = ParticleCount);
    // Hands the driver a one-record stand-in for the storage buffers (see
    // ReleaseStorageBindings) before the buffers go.
    ~ParticleSystem_GPU();
    ParticleSystem_GPU(const ParticleSystem_GPU&) = delete;
    ParticleSystem_GPU& operator=(const ParticleSystem_GPU&) = delete;

    // The change the next Simulate applies for a frame of `dt` seconds,
    // stepped by at most MaxStep (ParticleStep).
    void SetTimeStep(float dt);
    // Every particle back to a fresh record (MakeGpuParticleRecords), as the
    // constructor made them: from the same random sequence state, the same
    // records. The buffers are kept.
    void Restart();
    // One compute dispatch over every particle, then a barrier for the draw.
    void Simulate();
    // Every particle as a point; the render stages hide the dead ones.
    void Draw();
    // A software driver keeps the storage buffers of the last dispatch
    // referenced until the next dispatch binds others: 60 MB of particles
    // would outlive the system, for good if no other dispatch follows. One
    // dispatch of the compute program over a one-record buffer takes their
    // place. Does nothing if the program did not link.
    void ReleaseStorageBindings();

    // Particles held; fixed for the system's life.
    const unsigned Count;
    VertexArray VertexArrayObject;
    std::shared_ptr<VertexBuffer> PositionBuffer;         // binding 0
    std::shared_ptr<VertexBuffer> VelocityBuffer;         // binding 1
    std::shared_ptr<VertexBuffer> InitialVelocityBuffer;  // binding 2, never rewritten
    std::shared_ptr<Camera> ParticleCamera;
    std::shared_ptr<Texture> ParticleTexture;  // unit 0; may stay empty
    glm::vec3 EmitterOrigin;
    glm::vec4 VelocityLifeChange{0.0f};
    std::shared_ptr<Shader> RenderShader;
    std::shared_ptr<Shader> ComputeShader;
    // The initial records are not kept on the CPU once uploaded (2 x 20 MB):
    // the buffers are their only copy, and InitialVelocityBuffer keeps the
    // velocities the compute stage restarts particles with.
    glm::vec3 Gravity{0.0f, -DesignedGravity, 0.0f};
    // Longest step one Simulate advances by, seconds.
    float MaxStep = MaxParticleStep;
    // The sprites are blended through it into a multisampled window.
    SingleSampleLayer SpriteLayer;
};
