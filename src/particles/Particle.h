#pragma once

#include <glm/glm.hpp>

// Longest time step a particle system advances by in one frame. A frame on a
// slow machine can last seconds: stepped by all of it, most particles would
// expire at once and the rest be flung far off. Motion slows in wall time
// instead, and keeps its shape at any frame rate.
inline constexpr float MaxParticleStep = 1.0f / 30.0f;

// The step for a frame that lasted `frameTime` seconds: the frame time up to
// `maxStep` (MaxParticleStep unless a scene sets its own); 0 for a clock that
// stood still or went back.
float ParticleStep(float frameTime, float maxStep = MaxParticleStep);

// One CPU-simulated point particle. Systems store particles by value as
// plain Particle records; the kinds below differ only in the motion numbers
// their constructors set.
class Particle {
public:
    // Id = index in its system (sets the angle of its spawn direction), spawn
    // point `origin`; MaxLifetime 1, then an immediate Respawn().
    Particle(unsigned id, const glm::vec3& origin, float speed);
    virtual ~Particle() = default;
    Particle(const Particle&) = default;
    Particle& operator=(const Particle&) = default;

    // Semi-implicit Euler: velocity first, then position with the new
    // velocity; the acceleration is scaled by `gravity` (1: as designed).
    virtual void Update(float dt, float gravity = 1.0f);
    // Mostly upward direction, fanned by Id, jittered by three random draws (x, y, z).
    virtual glm::vec3 InitialDirection();
    // Back to Origin with Speed x a fresh direction and a random lifetime
    // up to MaxLifetime + 0.125 seconds.
    void Respawn();
    // Update, then age by dt; a particle whose lifetime runs out (<= 0)
    // respawns. True when it respawned.
    bool Advance(float dt, float gravity = 1.0f);

    unsigned Id = 0;
    glm::vec3 Origin{0.0f};
    glm::vec3 Position{0.0f};
    glm::vec3 Velocity{0.0f};
    glm::vec3 Acceleration{0.0f};
    float Speed = 0.0f;
    float MaxLifetime = 1.0f;
    float Lifetime = 0.0f;
};

// Fire: thrown up at 5x the spawn direction, slowed by 2 units/s^2, up to 1.125 s.
class ParticleBonfire : public Particle {
public:
    ParticleBonfire(unsigned id, const glm::vec3& origin);
};

// Snow: the negative speed turns the spawn direction downwards; drifts for up to 10.125 s.
class ParticleSnow : public Particle {
public:
    ParticleSnow(unsigned id, const glm::vec3& origin);
};
