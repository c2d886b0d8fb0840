/*
 * Checks how particles are spawned, moved and respawned on the CPU, and the starting records and
 * time step prepared for the GPU version. Random values come from one shared generator, so tests
 * that predict exact results reset it, read the coming draws, reset it again and then run the code
 * under test. That makes the number and order of draws part of what is checked. Other tests run
 * thousands of particles and check ranges or the overall shape of the cloud instead of single
 * values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/Random.h"
#include "particles/Particle.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystem_GPU.h"

namespace {

// The next n values the program-wide generator will yield, leaving it where it was.
std::vector<float> PeekRandom(int n) {
    // The loop consumes n draws, so a caller has to call ResetRandom before peeking, to start from
    // a known state, and again afterwards, so that the code under test receives the same values.
    std::vector<float> values;
    for (int i = 0; i < n; ++i) values.push_back(RandomUnit());
    return values;
}

// A tolerance of 0 demands exact equality, which the callers use for values that are copied and
// not computed.
void ExpectVec3Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST(ParticleSpawn, DrawsDirectionXYZThenLifetimeWithTheFirstLifetimeFromMaxLifetimeOne) {
    struct Case {
        const char* kind;
        float speed;
        glm::vec3 acceleration;
        float maxLifetime;
    };
    const Case cases[] = {{"fire", 5.0f, {0.0f, -2.0f, 0.0f}, 1.0f}, {"snow", -1.0f, {0.0f, -0.1f, 0.0f}, 10.0f}};
    for (const Case& c : cases) {
        const unsigned id = 123;
        const glm::vec3 origin(3.0f, -4.0f, 5.0f);
        ResetRandom();
        // Draws 0 to 2 shape the direction and draw 3 the lifetime. A constructor that drew in
        // another order would fail the comparisons below.
        const std::vector<float> r = PeekRandom(4);
        ResetRandom();
        // The sign of the speed selects the kind. Both branches are cast to Particle because the
        // conditional operator needs a common type; the base fields are all that is compared.
        const Particle p = c.speed > 0.0f ? static_cast<Particle>(ParticleBonfire(id, origin))
                                          : static_cast<Particle>(ParticleSnow(id, origin));

        const float a = id * 0.0167f;
        // The id turns the fan's centre around a circle of radius 0.25. With draws from 0 to 1,
        // the random part adds -0.375 to 0.125 in x and z, and the height lies between 1.375 and
        // 1.625. Snow points the same way but has speed -1, which turns the rise into a fall.
        const glm::vec3 direction(std::cos(a) * 0.25f + (r[0] * 2.0f - 1.0f) * 0.25f - 0.125f,
                                  r[1] * 0.25f + 1.5f - 0.125f,
                                  std::sin(a) * 0.25f + (r[2] * 2.0f - 1.0f) * 0.25f - 0.125f);
        EXPECT_EQ(p.Id, id) << c.kind;
        ExpectVec3Near(p.Position, origin, 0.0f, c.kind);
        ExpectVec3Near(p.Origin, origin, 0.0f, c.kind);
        ExpectVec3Near(p.Velocity, c.speed * direction, 1e-5f, c.kind);
        EXPECT_NEAR(p.Lifetime, r[3] * 1.0f + 0.125f, 1e-6f) << c.kind << ": first lifetime uses MaxLifetime 1";
        ExpectVec3Near(p.Acceleration, c.acceleration, 0.0f, c.kind);
        EXPECT_EQ(p.Speed, c.speed) << c.kind;
        EXPECT_EQ(p.MaxLifetime, c.maxLifetime) << c.kind;
    }
}

TEST(ParticleSpawn, DirectionsStayInTheirFanForEveryIndex) {
    ResetRandom();
    // At 0.0167 radians per index, 4000 indices cover 66.8 radians, more than ten full turns, so
    // the bounds are tried at angles all around the circle.
    for (unsigned id = 0; id < 4000; ++id) {
        const ParticleBonfire fire(id, glm::vec3(0.0f));
        const ParticleSnow snow(id, glm::vec3(0.0f));
        const float a = id * 0.0167f;
        // Fire rises at 6.875-8.125 units/s, snow falls at 1.375-1.625.
        ASSERT_GE(fire.Velocity.y, 6.875f - 1e-4f) << id;
        ASSERT_LE(fire.Velocity.y, 8.125f + 1e-4f) << id;
        ASSERT_LE(snow.Velocity.y, -1.375f + 1e-4f) << id;
        ASSERT_GE(snow.Velocity.y, -1.625f - 1e-4f) << id;
        // Dividing by the fire's speed recovers the direction, so the same fan bounds apply
        // without scaling.
        const glm::vec3 d = fire.Velocity / 5.0f;
        ASSERT_GE(d.x, std::cos(a) * 0.25f - 0.375f - 1e-5f) << id;
        ASSERT_LE(d.x, std::cos(a) * 0.25f + 0.125f + 1e-5f) << id;
        ASSERT_GE(d.z, std::sin(a) * 0.25f - 0.375f - 1e-5f) << id;
        ASSERT_LE(d.z, std::sin(a) * 0.25f + 0.125f + 1e-5f) << id;
        ASSERT_GE(fire.Lifetime, 0.125f) << id;
        ASSERT_LE(fire.Lifetime, 1.125f) << id;
        ASSERT_LE(snow.Lifetime, 1.125f) << id;
    }
}

TEST(ParticleMotion, UpdateIsSemiImplicitEuler) {
    Particle p(0, glm::vec3(0.0f), 1.0f);
    // The fields are set by hand so that the result doesn't depend on what the constructor chose.
    p.Position = glm::vec3(1.0f, 1.0f, 1.0f);
    p.Velocity = glm::vec3(1.0f, 2.0f, 3.0f);
    p.Acceleration = glm::vec3(0.0f, -2.0f, 4.0f);
    // Velocity becomes (1, 2 - 2 * 0.5, 3 + 4 * 0.5) = (1, 1, 5), and the position then moves by
    // half of that to (1.5, 1.5, 3.5). Moving with the old velocity would give y = 2 and z = 2.5,
    // so swapping the two steps fails here.
    p.Update(0.5f);
    ExpectVec3Near(p.Velocity, glm::vec3(1.0f, 1.0f, 5.0f), 1e-6f, "velocity first");
    ExpectVec3Near(p.Position, glm::vec3(1.5f, 1.5f, 3.5f), 1e-6f, "position moves with the new velocity");
}

TEST(ParticleMotion, ExpiredParticlesRespawnAtTheirOriginInTheSameStep) {
    struct Case {
        float lifetime;
        float dt;
        bool respawns;
    };
    const Case cases[] = {
        {0.25f, 0.25f, true},    // exactly zero left
        {0.25f, 0.125f, false},  // time to spare
        {0.2f, 3.0f, true},      // a long first frame
    };
    for (const Case& c : cases) {
        ResetRandom();
        const std::vector<float> r = PeekRandom(8);  // four for the constructor, four for a respawn
        ResetRandom();
        ParticleBonfire p(7, glm::vec3(2.0f, 0.0f, -1.0f));
        // Replaces the random first lifetime, so that the case decides whether the particle
        // expires.
        p.Lifetime = c.lifetime;
        EXPECT_EQ(p.Advance(c.dt), c.respawns) << c.lifetime << " - " << c.dt;
        if (c.respawns) {
            // The position must equal the origin exactly: a respawned particle doesn't also move
            // in the step that respawned it.
            ExpectVec3Near(p.Position, p.Origin, 0.0f, "back at its origin");
            EXPECT_GT(p.Velocity.y, 6.0f) << "fresh upward velocity";
            // Draw 7 is the last of the respawn's four. No part of dt is taken off, so even after
            // the 3 s frame the particle has its whole new life ahead.
            EXPECT_NEAR(p.Lifetime, r[7] * 1.0f + 0.125f, 1e-6f) << "the new lifetime starts in that frame";
        } else {
            EXPECT_NEAR(p.Lifetime, c.lifetime - c.dt, 1e-6f);
            EXPECT_GT(p.Position.y, 0.0f) << "moved up";
        }
    }
}

TEST(ParticleMotion, SnowLaterLifetimesReachBeyondTheFirstSecond) {
    ResetRandom();
    std::vector<Particle> flakes;
    std::vector<glm::vec3> positions(500);
    for (unsigned i = 0; i < 500; ++i) flakes.push_back(ParticleSnow(i, glm::vec3(0.0f, 10.0f, 0.0f)));
    // Every first lifetime (<= 1.125 s) runs out within 34 full steps.
    for (int frame = 0; frame < 34; ++frame) AdvanceParticles(flakes, positions, 2.0f);
    float longest = 0.0f;
    for (size_t i = 0; i < flakes.size(); ++i) {
        longest = std::max(longest, flakes[i].Lifetime);
        ASSERT_LE(flakes[i].Lifetime, 10.125f);
        ASSERT_EQ(positions[i], flakes[i].Position) << "positions follow the particles";
    }
    // A first lifetime can't exceed 1.125 s, so a value above 5 can only come from a respawn that
    // used the snow's own maximum.
    EXPECT_GT(longest, 5.0f) << "respawns draw from MaxLifetime 10";
}

TEST(ParticleStep, FramesLongerThanTheMaximumStepAdvanceByItAndTheClockNeverRunsBack) {
    struct Case {
        float frameTime;
        float step;
    };
    const Case cases[] = {
        {0.016f, 0.016f},  // a fast frame: all of it
        {MaxParticleStep, MaxParticleStep},
        {0.1f, MaxParticleStep},  // slow frames: one full step
        {5.0f, MaxParticleStep},
        {0.0f, 0.0f},   // paused
        {-0.5f, 0.0f},  // a clock set back
        {std::nanf(""), 0.0f},
    };
    // Comparisons with NaN are false, so the NaN case depends on how the clamp is written: it has
    // to end at 0, or the NaN would spread into positions and lifetimes.
    for (const Case& c : cases) EXPECT_EQ(ParticleStep(c.frameTime), c.step) << c.frameTime;
    // With a smaller maximum, particles would run in slow motion at 60 frames per second, because
    // part of each frame's time would be dropped.
    EXPECT_GE(MaxParticleStep, 1.0f / 60.0f) << "a full frame at ordinary frame rates";
    EXPECT_LE(MaxParticleStep, 0.05f) << "short enough for the fire's 0.125-1.125 s lives";
}

// Heights of `positions` above `base` in bands of `band` units from 0 up to
// `top`: share of the particles in the fullest band, and how many bands hold
// at least 1% of them. Anything outside [0, top] fails the test.
struct HeightSpread {
    // The defaults are also what a failed measurement returns; with no filled bands, the caller's
    // minimum fails as well.
    double Fullest = 0.0;
    int Filled = 0;
};
HeightSpread SpreadOfHeights(const std::vector<glm::vec3>& positions, float base, float top, float band) {
    // The extra slot is for a height of exactly top. With top = 8 and band = 0.5 there are 16
    // bands, but h = 8 gives index 16.
    std::vector<int> counts(static_cast<size_t>(std::ceil(top / band)) + 1, 0);
    for (const glm::vec3& p : positions) {
        const float h = p.y - base;
        EXPECT_GE(h, -1e-4f);
        EXPECT_LE(h, top);
        // The expectations above only record a failure and carry on, so this return keeps an
        // outlying height from indexing outside counts. Heights a hair below zero are rounding and
        // go into the first band.
        if (h < -1e-4f || h > top) return {};
        ++counts[static_cast<size_t>(std::max(h, 0.0f) / band)];
    }
    HeightSpread spread;
    for (int count : counts) {
        spread.Fullest = std::max(spread.Fullest, static_cast<double>(count) / positions.size());
        // Adds one when the band holds at least 1% of the particles, in integers to avoid
        // rounding: with 4000 particles, 40 are enough.
        spread.Filled += count * 100 >= static_cast<int>(positions.size());
    }
    return spread;
}

// At five seconds a frame, the fire still rises as a fountain of every
// height and the snow still falls as a spread-out cloud: neither collapses
// into respawned particles at their origins nor into synchronised sheets.
TEST(ParticleMotion, FireAndSnowKeepTheirShapeAtFiveSecondFrames) {
    struct Case {
        const char* kind;
        // Returning Particle reduces both kinds to their base fields, so one vector type and one
        // AdvanceParticles call serve both.
        std::function<Particle(unsigned)> make;
        float base;  // lowest height the kind can be at: the fire's origin, the snow's lowest fall
        float top;   // highest, above `base`
        int frames;
        float band;
        int minimumBands;
    };
    // Fire: up to 8.125 units/s, slowed by 2/s^2, for at most 1.125 s: 7.875
    // units high at most; 2 s of steps mix every generation. Snow: from
    // y = 10 at up to 1.625 units/s (+0.1/s^2) for at most 10.125 s: 21.6
    // units down at most; 12 s of steps spread the later, longer lives.
    const Case cases[] = {
        {"fire", [](unsigned i) { return ParticleBonfire(i, glm::vec3(0.0f)); }, 0.0f, 7.875f, 60, 0.5f, 12},
        {"snow", [](unsigned i) { return ParticleSnow(i, glm::vec3(0.0f, 10.0f, 0.0f)); }, 10.0f - 21.6f, 21.6f, 360,
         1.0f, 13},
    };
    for (const Case& c : cases) {
        ResetRandom();
        std::vector<Particle> particles;
        for (unsigned i = 0; i < 4000; ++i) particles.push_back(c.make(i));
        std::vector<glm::vec3> positions(particles.size());
        // The 5 s frame is limited to the maximum step, so the frame count, and not the frame
        // time, sets how much motion is simulated.
        for (int frame = 0; frame < c.frames; ++frame) AdvanceParticles(particles, positions, 5.0f);
        const HeightSpread spread = SpreadOfHeights(positions, c.base, c.top, c.band);
        // A pile at the origin or a sheet moving in step would put most particles in one band. The
        // second check is needed as well, since a few evenly filled bands could pass this one.
        EXPECT_LT(spread.Fullest, 0.25) << c.kind << ": no sheet or pile holds a quarter of them";
        EXPECT_GE(spread.Filled, c.minimumBands) << c.kind << ": heights spread over the whole range";
    }
}

TEST(SnowfallSpawn, RandomPointOfTheSquareAtTheOriginHeightXDrawnFirst) {
    const glm::vec3 origin(50.0f, 10.0f, 0.0f);
    ResetRandom();
    // Only two draws are expected, x and then z, because the height is copied from the origin.
    const std::vector<float> r = PeekRandom(2);
    ResetRandom();
    const glm::vec3 first = SnowfallSpawnPosition(origin, 20.0f, 20.0f);
    // The arguments of 20 are half sizes: a draw from 0 to 1 becomes -20 to 20 around the origin,
    // so x runs from 30 to 70.
    EXPECT_NEAR(first.x, r[0] * 40.0f - 20.0f + 50.0f, 1e-4f);
    EXPECT_NEAR(first.z, r[1] * 40.0f - 20.0f, 1e-4f);
    for (int i = 0; i < 2000; ++i) {
        const glm::vec3 p = SnowfallSpawnPosition(origin, 20.0f, 20.0f);
        ASSERT_EQ(p.y, 10.0f);
        ASSERT_GE(p.x, 30.0f);
        ASSERT_LE(p.x, 70.0f);
        ASSERT_GE(p.z, -20.0f);
        ASSERT_LE(p.z, 20.0f);
    }
}

TEST(GpuParticleRecords, StartAtTheOriginWithTheirFanAndFiveDrawsEach) {
    const glm::vec3 origin(1.0f, 2.0f, 3.0f);
    ResetRandom();
    // Ten draws cover particles 0 and 1. Checking particle 1 proves that particle 0 used exactly
    // five, which particle 0 alone couldn't show.
    const std::vector<float> r = PeekRandom(10);
    ResetRandom();
    const unsigned count = 20000;
    const GpuParticleRecords records = MakeGpuParticleRecords(origin, count);
    ASSERT_EQ(records.Positions.size(), count);
    ASSERT_EQ(records.Velocities.size(), count);

    // Particle 1 (a = 0.0167) from draws 5..9: life, respawn life, z, y, x.
    const float a = 0.0167f;
    const glm::vec4 p1 = records.Positions[1], v1 = records.Velocities[1];
    // The w components carry times: the current life beside the position, and the life to use at
    // respawn beside the velocity.
    EXPECT_NEAR(p1.w, r[5] * 10.0f, 1e-5f);
    EXPECT_NEAR(v1.w, r[6] * 10.0f, 1e-5f);
    EXPECT_NEAR(v1.z, std::sin(a) * 8.0f + r[7] * 16.0f - 8.0f, 1e-4f);
    EXPECT_NEAR(v1.y, r[8] * 20.0f + 30.0f, 1e-4f);
    EXPECT_NEAR(v1.x, std::cos(a) * 8.0f + r[9] * 16.0f - 8.0f, 1e-4f);

    for (unsigned i = 0; i < count; ++i) {
        const glm::vec4 p = records.Positions[i], v = records.Velocities[i];
        const float angle = i * 0.0167f;
        ASSERT_EQ(glm::vec3(p), origin) << i;
        ASSERT_GE(p.w, 0.0f) << i;
        ASSERT_LE(p.w, 10.0f) << i;
        ASSERT_GE(v.w, 0.0f) << i;
        ASSERT_LE(v.w, 10.0f) << i;
        ASSERT_GE(v.y, 30.0f) << i;
        ASSERT_LE(v.y, 50.0f) << i;
        // Taking away the circle of radius 8 leaves only the random part, which must stay within 8
        // either way. The small allowance is for float rounding.
        ASSERT_LE(std::abs(v.x - 8.0f * std::cos(angle)), 8.0f + 1e-4f) << i;
        ASSERT_LE(std::abs(v.z - 8.0f * std::sin(angle)), 8.0f + 1e-4f) << i;
    }

    ResetRandom();
    const GpuParticleRecords again = MakeGpuParticleRecords(origin, count);
    EXPECT_EQ(again.Positions, records.Positions) << "same generator state, same records";
    EXPECT_EQ(again.Velocities, records.Velocities);
}

TEST(GpuParticleTimeStep, GravityTimesDtAndDt) {
    const glm::vec3 gravity(0.0f, -9.8f, 0.0f);
    // The xyz part is the velocity change, -9.8 * 0.016 = -0.1568 in y, and w is the elapsed time
    // itself, with a positive sign.
    const glm::vec4 step = VelocityLifeChangeFor(gravity, 0.016f);
    EXPECT_FLOAT_EQ(step.x, 0.0f);
    EXPECT_NEAR(step.y, -0.1568f, 1e-6f);
    EXPECT_FLOAT_EQ(step.z, 0.0f);
    EXPECT_FLOAT_EQ(step.w, 0.016f);
    // Gravity times zero gives -0.0 in y, which still compares equal to 0.
    EXPECT_EQ(VelocityLifeChangeFor(gravity, 0.0f), glm::vec4(0.0f)) << "a paused frame changes nothing";
}

}  // namespace
