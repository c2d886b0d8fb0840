/*
 * Steps a particle by its acceleration and velocity and restarts it in place when its lifetime
 * runs out, so one record serves many lives.
 */
#include "particles/Particle.h"

#include <cmath>

#include "core/Random.h"

float ParticleStep(float frameTime, float maxStep) {
    if (!(frameTime > 0.0f) || !(maxStep > 0.0f)) return 0.0f;  // also NaN
    return frameTime < maxStep ? frameTime : maxStep;
}

Particle::Particle(unsigned id, const glm::vec3& origin, float speed) : Id(id), Origin(origin), Speed(speed) {
    Respawn();  // virtual dispatch is not yet active: Particle's own direction
}

void Particle::Update(float dt, float gravity) {
    Velocity += Acceleration * (gravity * dt);
    Position += Velocity * dt;
}

glm::vec3 Particle::InitialDirection() {
    const float a = static_cast<float>(Id) * 0.0167f;
    glm::vec3 d;
    // With Id 0 and a draw of 0.5 this is 0.25 + 0 - 0.125 = 0.125; Id 94 turns the angle by about
    // a quarter circle.
    d.x = std::cos(a) * 0.25f + (RandomUnit() * 2.0f - 1.0f) * 0.25f - 0.125f;
    d.y = RandomUnit() * 0.25f + 1.5f - 0.125f;
    d.z = std::sin(a) * 0.25f + (RandomUnit() * 2.0f - 1.0f) * 0.25f - 0.125f;
    return d;
}

void Particle::Respawn() {
    Position = Origin;
    Velocity = Speed * InitialDirection();
    Lifetime = RandomUnit() * MaxLifetime + 0.125f;
}

bool Particle::Advance(float dt, float gravity) {
    Update(dt, gravity);
    Lifetime -= dt;
    if (Lifetime > 0.0f) return false;
    Respawn();
    return true;
}

ParticleBonfire::ParticleBonfire(unsigned id, const glm::vec3& origin) : Particle(id, origin, 5.0f) {
    Acceleration = glm::vec3(0.0f, -2.0f, 0.0f);
    Speed = 5.0f;
    MaxLifetime = 1.0f;
}

// Speed goes to the base constructor because the first velocity is computed there. That first
// respawn also ran with MaxLifetime at 1, so the first life lasts at most 1.125 s; the 10 set
// below counts from the next respawn.
ParticleSnow::ParticleSnow(unsigned id, const glm::vec3& origin) : Particle(id, origin, -1.0f) {
    Acceleration = glm::vec3(0.0f, -0.1f, 0.0f);
    Speed = -1.0f;
    MaxLifetime = 10.0f;
}
