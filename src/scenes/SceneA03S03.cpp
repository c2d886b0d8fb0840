/*
 * Runs a particle fountain in GPU buffers, with a compute pass that moves the particles and a draw
 * pass that reads them in place. Update hands over gravity, the step limit and the frame time,
 * which the simulation in Render then uses, so it has to come first in a frame. A new particle
 * count replaces the whole system, while the other settings act on the existing one. Drawing goes
 * either through points or through a splatting object that exists only while its setting is on.
 */
#include "scenes/SceneA03S03.h"

#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Skybox.h"
#include "particles/ParticleSplatting.h"

void SceneA03S03::Init() {
    Scene::Init();
    Sky = CreateMountainSkybox(CreateSkyboxShader());
    CreateTitle("Demo 3, Scene 3: GPU Particles");
    ComputeShader =
        std::make_shared<Shader>(ShaderCombo::Compute, std::vector<std::string>{"Resources/Shaders/Particle.cs"});
    RenderShader = std::make_shared<Shader>(
        ShaderCombo::VertexGeometryFragment,
        std::vector<std::string>{"Resources/Shaders/ParticleGPU.vs", "Resources/Shaders/Particle.gs",
                                 "Resources/Shaders/ParticleGPU.fs"});
    SnowTexture = std::make_shared<Texture2D>("Resources/Textures/snowflake.png", 0);
    // Comes last because the system is built from the two shaders and the texture loaded above.
    Rebuild();
}

void SceneA03S03::Settings(SceneSettings& settings) {
    settings.Check("Pause", Paused).Tip("Stops the compute dispatch: the particles hold still");
    settings.Button("Restart", [this] { Restart(); }).Tip("Every particle back at the emitter with its first velocity");
    // The lower limit also keeps Count positive, as the unsigned cast in Rebuild needs.
    settings.Slider("Particle count", Count, 128000, 5120000)
        .Tip("Particles in the storage buffers: rebuilt, and the fountain starts again")
        .Rebuilt();
    settings.Slider("Gravity", Gravity, 0.0f, 40.0f, "%.1f units/s^2")
        .Tip("Downward pull on every particle: the stronger, the sooner and lower the fountain falls back");
    // A cap on the frame time, not a fixed step: at 60 frames a second a cap of 1/240 s runs the
    // fountain at a quarter of its speed, while 0.2 s keeps real time down to 5 frames a second.
    settings.Slider("Simulation step", SimulationStep, 1.0f / 240.0f, 0.2f, "%.4f s")
        .Tip("Longest time one frame advances the particles: slow motion below the frame time");
    settings.Check("Compute splatting", ComputeSplatting)
        .Tip("Adds each sprite into a window-sized buffer with atomics in a compute pass instead of drawing points");
}

// Shared by Init, Restart and Update. Asking for the change first marks it as handled, so a
// following Update does not build the same system twice.
void SceneA03S03::Rebuild() {
    Controls().Changed(Count);  // built with it here
    // Otherwise the old system would live until the assignment below, and both sets of buffers
    // would take memory at once, up to 5,120,000 particles each.
    Particles.reset();          // the old buffers go before the new ones are made
    Particles = std::make_shared<ParticleSystem_GPU>(MainCamera, RenderShader, ComputeShader, glm::vec3(0.0f),
                                                     static_cast<unsigned>(Count));
    // The texture belongs to the system, so each new one has to be given it again.
    Particles->ParticleTexture = SnowTexture;
}

void SceneA03S03::Restart() {
    // With a new count still pending, a rebuild already starts every particle afresh; restarting
    // the old buffers first would be wasted work.
    if (Controls().Changed(Count)) {
        Rebuild();
        return;
    }
    Particles->Restart();
}

void SceneA03S03::Update() {
    Scene::Update();
    FollowCamera(*Sky);
    if (Controls().Changed(Count)) Rebuild();
    // The slider holds a strength from 0 upwards, so the sign is turned here to pull along -y.
    Particles->Gravity = glm::vec3(0.0f, -Gravity, 0.0f);
    Particles->MaxStep = SimulationStep;
    Particles->SetTimeStep(Paused ? 0.0f : SceneRenderer->DeltaTime);  // a dispatch while paused moves nothing
    // Made on first use and dropped when the setting goes off, so its resources are held only
    // while needed. This follows the setting once a frame, ahead of Render.
    if (ComputeSplatting && !Splatting) Splatting = std::make_shared<ParticleSplatting>();
    if (!ComputeSplatting) Splatting.reset();
}

void SceneA03S03::Render() {
    Pass("objects");
    RenderObjects();
    // Simulating before drawing shows this frame's positions. While paused the pass is not even
    // opened, so it drops out of the pass timings.
    if (!Paused) {
        Pass("particle simulation");
        Particles->Simulate();
    }
    Pass("particle draw");
    // Tests the object rather than the setting, so the call never meets a null pointer if the two
    // differ until the next Update.
    if (Splatting)
        Splatting->Draw(*Particles);
    else
        Particles->Draw();
    RenderLabels();
}

void SceneA03S03::Guide(SceneGuide& guide) const {
    // The pass names quoted here have to match the Pass calls in Render, and the particle count is
    // fixed text that does not follow the slider.
    guide.How(
        "1,280,000 particles live only on the GPU, in shader storage buffers, and never travel to the CPU. The "
        "\"objects\" pass draws the sky. The \"particle simulation\" pass runs a compute shader with one "
        "invocation per particle: it adds gravity to the velocity, moves the particle by one simulation step and "
        "throws a particle whose life ran out back up from the emitter at the origin. A memory barrier makes the "
        "new positions visible to drawing. The \"particle draw\" pass then draws the same buffer as points, each "
        "turned into a small textured sprite facing the camera and tinted by its remaining life. With Compute "
        "splatting on, a second compute shader adds every particle into a screen-sized buffer with atomic "
        "operations and one full-screen pass resolves it, instead of rasterising points.");
    guide.Try(
        "Raise Simulation step to 0.2 s: a frame moves the particles by at most one step, so at a few "
        "frames a second the cloud stays a narrow wedge; with the longer step the fountain opens within a "
        "few frames.");
    guide.Try("Set Gravity to 0: the particles fly out in straight lines and the fountain opens into a cone.");
    guide.Try(
        "Lower Particle count to 128000: the cloud thins, and \"particle draw\" in Passes takes a fraction "
        "of its time.");
    guide.Try("Turn Compute splatting on and compare the \"particle draw\" time with the points it replaces.");
    guide.Try(
        "Turn Pause on: the simulation pass disappears from the frame (its row reads \"-\") and the cloud "
        "holds still.");
    guide.View("Near the fountain", {0.0f, 4.0f, 55.0f}, {0.0f, 6.0f, 0.0f});
    guide.View("Beside the fountain", {45.0f, 10.0f, 30.0f}, {0.0f, 8.0f, 0.0f});
}
