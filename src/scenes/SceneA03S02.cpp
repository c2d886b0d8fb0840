/*
 * Simulates a fire and a snowfall on the CPU and draws both as blended sprites over the sky. Init
 * makes the two systems, and Update, Restart and Render dereference them, so it has to run first.
 * The settings write plain values; Update carries these to the systems each frame before it
 * advances them, and Render draws whatever state that left. Both systems use one shader program
 * and one pool size, so the emission rate acts on them together.
 */
#include "scenes/SceneA03S02.h"

#include <cmath>

#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Skybox.h"
#include "particles/ParticleSystem.h"

void SceneA03S02::Init() {
    Scene::Init();
    Sky = CreateMountainSkybox(CreateSkyboxShader());
    CreateTitle("Demo 3, Scene 2: CPU Particles");
    // The GPU particle scene links the same Particle.gs, so a change to its inputs has to suit the
    // vertex shaders of both programs.
    ParticleShader = std::make_shared<Shader>(
        ShaderCombo::VertexGeometryFragment,
        std::vector<std::string>{"Resources/Shaders/Particle.vs", "Resources/Shaders/Particle.gs",
                                 "Resources/Shaders/Particle.fs"});

    auto fireTexture = std::make_shared<Texture2D>("Resources/Textures/fire.png", 0);
    Fire = std::make_shared<PSBonfire>(MainCamera, ParticleShader, glm::vec3(0.0f, 0.0f, 0.0f));
    Fire->ParticleTexture = fireTexture;
    Fire->Build();

    auto snowTexture = std::make_shared<Texture2D>("Resources/Textures/snowflake.png", 0);
    Snow = std::make_shared<PSSnowfall>(MainCamera, ParticleShader, glm::vec3(50.0f, 10.0f, 0.0f));
    Snow->ParticleTexture = snowTexture;
    Snow->CullingOff = true;
    Snow->Build();
}

void SceneA03S02::Settings(SceneSettings& settings) {
    settings.Check("Pause", Paused).Tip("Freezes both systems; the camera still moves");
    settings.Check("Fire", ShowFire).Tip("The fire fountain: simulated and drawn only while on");
    settings.Check("Snow", ShowSnow).Tip("The snowfall: simulated and drawn only while on");
    settings.Slider("Gravity", Gravity, -2.0f, 10.0f, "%.2fx")
        .Tip("Scales each system's pull: the fire rises less and the snow falls faster as it grows");
    settings.Slider("Emission rate", EmissionRate, 0.1f, 4.0f, "%.2fx")
        .Tip("Particles emitted per second (fire 6,400, snow 780 as designed): each pool grows or shrinks")
        .Rebuilt();
    settings.Button("Restart", [this] { Restart(); })
        .Tip("Every particle new: the fire bursts, the snow falls as a sheet");
}

// Scales the designed count and rounds to the nearest whole particle: a rate of 0.5 gives half the
// count, 4 four times it. The slider's lower end of 0.1 keeps the product positive; a negative one
// would wrap to a huge number in the unsigned cast.
unsigned SceneA03S02::PoolSize() const {
    return static_cast<unsigned>(std::lround(static_cast<float>(ParticleSystem::DesignedParticleCount) * EmissionRate));
}

void SceneA03S02::Restart() {
    // The result is dropped on purpose: asking takes the pending change, so the next Update does
    // not resize pools that were just made at the new size.
    Controls().Changed(EmissionRate);  // the pools are made at its size here
    Fire->Restart(PoolSize());
    Snow->Restart(PoolSize());
}

void SceneA03S02::Update() {
    Scene::Update();
    FollowCamera(*Sky);
    if (Controls().Changed(EmissionRate)) {
        Fire->Resize(PoolSize());
        Snow->Resize(PoolSize());
    }
    // A factor, not an acceleration: at 10 the snow's 0.1 units/s^2 becomes 1, and below 0 the
    // pull points upwards.
    Fire->Gravity = Gravity;
    Snow->Gravity = Gravity;
    // Placed after the resize and the gravity so that both sliders still reach the systems during
    // a pause.
    if (Paused) return;
    const float dt = SceneRenderer->DeltaTime;
    // A hidden system gets no time at all, so it comes back in the state it was left in, without
    // catching up.
    if (ShowFire) Fire->Update(dt);
    if (ShowSnow) Snow->Update(dt);
}

void SceneA03S02::Render() {
    Pass("objects");
    RenderObjects();
    Pass("particle draw");
    // Sprites write no depth, so the order of the calls decides the overlap: the fire blends over
    // the snow even where the snow is nearer.
    if (ShowSnow) Snow->Draw();
    if (ShowFire) Fire->Draw();
    RenderLabels();
}

void SceneA03S02::Guide(SceneGuide& guide) const {
    guide.How(
        "Particles are many small sprites, each with a position, a velocity and a life. Here the CPU simulates "
        "two systems every frame, in \"update\": a fire fountain at the origin throws particles up that slow, "
        "fade from yellow-white to red and die, and snow falls from a square above. Dead particles are reborn at "
        "their emitter. The \"objects\" pass draws the sky. The \"particle draw\" pass uploads the positions to a "
        "vertex buffer and draws them as points; a geometry shader turns each point into a quad that faces the "
        "camera (a billboard), textured and blended over what is behind. Blended sprites are drawn after the "
        "opaque world, without writing depth, so they never hide one another.");
    guide.Try(
        "Turn Pause on: both systems freeze, and you can fly round the still sprites (W/A/S/D) to see that "
        "each one keeps facing you.");
    guide.Try(
        "Go to \"Beside the fire\" and set Gravity to 0: the fire no longer falls back into a wide head "
        "but rises as a straight, taller column.");
    guide.Try(
        "Raise Emission rate to 4x: the fire thickens, and the \"update\" time in Passes grows with the "
        "number of particles.");
    guide.Try(
        "Turn Snow off: the snowfall is neither simulated nor drawn, and the \"update\" and \"particle "
        "draw\" times in Passes fall.");
    guide.View("Beside the fire", {2.0f, 2.0f, 9.0f}, {0.0f, 1.5f, 0.0f});
    // The target is the snow emitter's position from Init and has to move with it; from 30 units
    // below and 60 away the view tilts up about 27 degrees.
    guide.View("Under the snow", {50.0f, -20.0f, 60.0f}, {50.0f, 10.0f, 0.0f});
}
