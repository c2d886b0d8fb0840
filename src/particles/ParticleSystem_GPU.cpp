/*
 * Makes particle records on the CPU, uploads them into storage buffers and leaves their motion to
 * compute dispatches. A frame runs SetTimeStep, Simulate and Draw in that order: the first stores
 * the change, the second applies it in the buffers, and the third reads the position buffer as
 * vertex data. If SetTimeStep is skipped, Simulate applies the stored change again, which is zero
 * at first. Restart refills the same buffers, so the vertex array stays valid.
 */
#include "particles/ParticleSystem_GPU.h"

#include <cmath>

#include "core/Camera.h"
#include "core/Random.h"
#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "particles/SpriteDraw.h"

GpuParticleRecords MakeGpuParticleRecords(const glm::vec3& origin, unsigned count) {
    GpuParticleRecords records;
    records.Positions.resize(count);
    records.Velocities.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        records.Positions[i] = glm::vec4(origin, RandomUnit() * 10.0f);
        // The angle advances 0.0167 radians per index, a full turn about every 376 particles.
        // Index 0 with a horizontal draw of 0.5 on each axis gets x = 8 + 8 - 8 = 8 and z = 0.
        const float a = static_cast<float>(i) * 0.0167f;
        glm::vec4 velocity;
        // Separate statements fix the order of the random draws; swapping them would change the
        // records a given sequence produces.
        velocity.w = RandomUnit() * 10.0f;
        velocity.z = std::sin(a) * 8.0f + RandomUnit() * 16.0f - 8.0f;
        velocity.y = RandomUnit() * 20.0f + 40.0f - 10.0f;
        velocity.x = std::cos(a) * 8.0f + RandomUnit() * 16.0f - 8.0f;
        records.Velocities[i] = velocity;
    }
    return records;
}

// Gravity of -9.8 in y and a step of 0.01 s give (0, -0.098, 0, 0.01).
glm::vec4 VelocityLifeChangeFor(const glm::vec3& gravity, float dt) { return glm::vec4(gravity * dt, dt); }

ParticleSystem_GPU::ParticleSystem_GPU(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> renderShader,
                                       std::shared_ptr<Shader> computeShader, const glm::vec3& origin, unsigned count)
    : Count(count),
      ParticleCamera(std::move(camera)),
      EmitterOrigin(origin),
      RenderShader(std::move(renderShader)),
      ComputeShader(std::move(computeShader)) {
    {
        // Released once uploaded, before the draw set-up below.
        const GpuParticleRecords records = MakeGpuParticleRecords(origin, Count);
        // 1,280,000 records of 16 bytes make 20,480,000 bytes per buffer.
        const auto bytes = static_cast<GLsizeiptr>(static_cast<size_t>(Count) * sizeof(glm::vec4));
        PositionBuffer =
            std::make_shared<VertexBuffer>(records.Positions.data(), bytes, GL_SHADER_STORAGE_BUFFER, GL_DYNAMIC_DRAW);
        VelocityBuffer =
            std::make_shared<VertexBuffer>(records.Velocities.data(), bytes, GL_SHADER_STORAGE_BUFFER, GL_DYNAMIC_DRAW);
        // Starts as a copy of the velocities, which the simulation goes on to change in their own
        // buffer.
        InitialVelocityBuffer =
            std::make_shared<VertexBuffer>(records.Velocities.data(), bytes, GL_SHADER_STORAGE_BUFFER, GL_STATIC_DRAW);
    }

    VertexLayout layout;
    // All four floats go to the vertex stage, so the remaining life in w arrives with the
    // position.
    layout.Push({4});
    VertexArrayObject.AddBuffer(*PositionBuffer, layout);

    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

// The body runs before the members are destroyed, so the compute program and the buffers still
// exist. It issues GL calls, so the context must still be current.
ParticleSystem_GPU::~ParticleSystem_GPU() { ReleaseStorageBindings(); }

void ParticleSystem_GPU::ReleaseStorageBindings() {
    GLint linked = GL_FALSE;
    if (ComputeShader && ComputeShader->Program) glGetProgramiv(ComputeShader->Program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) return;
    const glm::vec4 record(EmitterOrigin, 1.0f);
    const VertexBuffer standIn(&record, sizeof record, GL_SHADER_STORAGE_BUFFER, GL_STREAM_DRAW);
    ComputeShader->Use();
    // One small buffer takes all three bindings, so none of them still names a particle buffer at
    // the dispatch.
    for (GLuint binding = 0; binding < 3; ++binding) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, standIn.Id);
    glDispatchCompute(1, 1, 1);
    for (GLuint binding = 0; binding < 3; ++binding) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, 0);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    GlState::UseProgram(0);
}

void ParticleSystem_GPU::SetTimeStep(float dt) {
    // Gravity is read here and not in Simulate, so a change to it takes effect with the next
    // SetTimeStep.
    VelocityLifeChange = VelocityLifeChangeFor(Gravity, ParticleStep(dt, MaxStep));
}

void ParticleSystem_GPU::Restart() {
    const GpuParticleRecords records = MakeGpuParticleRecords(EmitterOrigin, Count);
    const auto bytes = static_cast<GLsizeiptr>(static_cast<size_t>(Count) * sizeof(glm::vec4));
    PositionBuffer->Update(records.Positions.data(), bytes);
    VelocityBuffer->Update(records.Velocities.data(), bytes);
    // Receives the same velocities as the buffer above, so that respawns follow the new records
    // and not those from before the restart.
    InitialVelocityBuffer->Update(records.Velocities.data(), bytes);
}

void ParticleSystem_GPU::Simulate() {
    ComputeShader->Use();
    ComputeShader->SetVec3("EmitterOrigin", EmitterOrigin);
    ComputeShader->SetVec4("VelocityLifeChange", VelocityLifeChange);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, PositionBuffer->Id);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, VelocityBuffer->Id);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, InitialVelocityBuffer->Id);
    // Rounds up to whole groups: 1,280,000 particles need exactly 10,000, and 1000 need (1000 +
    // 127) / 128 = 8.
    glDispatchCompute((Count + WorkGroupSize - 1) / WorkGroupSize, 1, 1);
    // The positions are read next as vertex attributes by Draw or as storage by ParticleSplatting;
    // all barrier bits cover both.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    GlState::UseProgram(0);
}

void ParticleSystem_GPU::Draw() {
    if (ParticleTexture) ParticleTexture->Bind(0);
    RenderShader->Use();
    RenderShader->SetMat4("PV", ParticleCamera->Projection * ParticleCamera->View);
    RenderShader->SetVec3("CameraPos", ParticleCamera->Transform->Position);
    DrawParticleSprites(VertexArrayObject, Count, &SpriteLayer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GlState::UseProgram(0);
    if (ParticleTexture) ParticleTexture->Unbind();
}
