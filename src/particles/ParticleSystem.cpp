/*
 * Simulates a pool of particles in CPU memory and mirrors their positions into a vertex buffer
 * that is drawn as points. Particles and Positions run in parallel, so whatever resizes one
 * resizes the other. Build or Restart comes first, because Update uploads into the buffer they
 * make; after that, each frame runs Update and then Draw. Capacity can exceed ParticleCount after
 * a shrink, which lets the pool grow again without a new buffer. The derived kinds supply the
 * particles through NewParticle and SpawnPosition.
 */
#include "particles/ParticleSystem.h"

#include "core/Camera.h"
#include "core/Random.h"
#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "particles/SpriteDraw.h"

// `positions` needs at least as many elements as `particles`, since it is written by index and not
// grown.
void AdvanceParticles(std::vector<Particle>& particles, std::vector<glm::vec3>& positions, float frameTime,
                      float gravity) {
    const float dt = ParticleStep(frameTime);
    for (size_t i = 0; i < particles.size(); ++i) {
        particles[i].Advance(dt, gravity);
        positions[i] = particles[i].Position;
    }
}

glm::vec3 SnowfallSpawnPosition(const glm::vec3& origin, float spreadX, float spreadZ) {
    // Scales the draw to the full width and shifts it by half: with spread 20 and origin 0, a draw
    // of 0.25 gives 0.25 x 40 - 20 = -10.
    const float x = RandomUnit() * (2.0f * spreadX) - spreadX + origin.x;
    const float z = RandomUnit() * (2.0f * spreadZ) - spreadZ + origin.z;
    return {x, origin.y, z};
}

ParticleSystem::ParticleSystem(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader, const glm::vec3& origin)
    : ParticleCamera(std::move(camera)), ParticleShader(std::move(shader)), Origin(origin) {}

void ParticleSystem::CreateParticles() {
    for (unsigned i = 0; i < ParticleCount; ++i) {
        // A placeholder that the first Update overwrites. Both vectors are appended to, which is
        // why Restart clears them first.
        Positions.emplace_back(0.0f);
        Particles.push_back(NewParticle(i));
    }
}

glm::vec3 ParticleSystem::SpawnPosition(const glm::vec3& origin) { return origin; }

void ParticleSystem::Build() {
    CreateParticles();
    Capacity = ParticleCount;
    AllocateBuffer();
}

void ParticleSystem::AllocateBuffer() {
    std::vector<glm::vec3> contents(Positions);
    // Pads the copy with zeros, because the upload below reads Capacity positions even when fewer
    // exist.
    contents.resize(Capacity, glm::vec3(0.0f));
    glBindVertexArray(VertexArrayObject.Id);
    ParticleBuffer.emplace(contents.data(), static_cast<GLsizeiptr>(Capacity) * sizeof(glm::vec3), GL_ARRAY_BUFFER,
                           GL_DYNAMIC_DRAW);
    VertexLayout layout;
    layout.Push({3});
    VertexArrayObject.AddBuffer(*ParticleBuffer, layout);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystem::Restart(unsigned count) {
    ParticleCount = count;
    Particles.clear();
    Positions.clear();
    CreateParticles();
    // With a capacity of 4000, Restart(1000) overwrites the first 1000 positions and keeps the
    // buffer, while Restart(5000) replaces it.
    if (ParticleCount > Capacity || !ParticleBuffer) {
        Capacity = ParticleCount;
        AllocateBuffer();
    } else {
        ParticleBuffer->Update(Positions.data(), static_cast<GLsizeiptr>(ParticleCount) * sizeof(glm::vec3));
    }
}

void ParticleSystem::Resize(unsigned count) {
    if (count == ParticleCount) return;
    if (count < ParticleCount) {
        Particles.erase(Particles.begin() + count, Particles.end());
        Positions.resize(count);
    } else {
        // Growth within Capacity changes only the CPU vectors; the new positions reach the buffer
        // with the next Update.
        for (unsigned i = ParticleCount; i < count; ++i) {
            Particles.push_back(NewParticle(i));
            Positions.push_back(Particles.back().Position);
        }
    }
    ParticleCount = count;
    if (ParticleCount > Capacity) {
        Capacity = ParticleCount;
        AllocateBuffer();
    }
}

void ParticleSystem::Update(float dt) {
    AdvanceParticles(Particles, Positions, dt, Gravity);

    ParticleBuffer->Update(Positions.data(), static_cast<GLsizeiptr>(ParticleCount) * sizeof(glm::vec3));

    ParticleShader->Use();
    ParticleShader->SetVec3("CameraPos", ParticleCamera->Transform->Position);
}

void ParticleSystem::Draw() {
    if (ParticleTexture) ParticleTexture->Bind(0);
    ParticleShader->Use();
    ParticleShader->SetMat4("PV", ParticleCamera->Projection * ParticleCamera->View);
    ParticleShader->SetVec3("CameraPos", ParticleCamera->Transform->Position);
    ParticleShader->SetVec3("EmitterOrigin", Origin);
    ParticleShader->SetFloat("FlameHeight", FlameHeight);
    if (CullingOff) glDisable(GL_CULL_FACE);
    DrawParticleSprites(VertexArrayObject, ParticleCount, nullptr);  // too few sprites for a layer to pay (measured)
    GlState::UseProgram(0);
    // Culling ends up on here whatever it was before, as the earlier state is not queried.
    if (CullingOff) glEnable(GL_CULL_FACE);
    if (ParticleTexture) ParticleTexture->Unbind();
}

PSBonfire::PSBonfire(std::shared_ptr<Camera> camera, std::shared_ptr<Shader> shader, const glm::vec3& origin)
    : ParticleSystem(std::move(camera), std::move(shader), origin) {
    // The constant works out as 9.140625 - 1.265625 = 7.875, and being above 0 it selects the
    // flame shading.
    FlameHeight = BonfireFlameHeight;
}

Particle PSBonfire::NewParticle(unsigned id) { return ParticleBonfire(id, SpawnPosition(Origin)); }

Particle PSSnowfall::NewParticle(unsigned id) { return ParticleSnow(id, SpawnPosition(Origin)); }

glm::vec3 PSSnowfall::SpawnPosition(const glm::vec3& origin) { return SnowfallSpawnPosition(origin, SpreadX, SpreadZ); }
