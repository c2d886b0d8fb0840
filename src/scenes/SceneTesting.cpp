/*
 * Sets up lit, plain-coloured and texture-mixing shapes with animated labels, and moves them from
 * one animation clock. Update derives nearly all motion from the clock's value, not by adding up
 * frame steps, so it does not depend on the frame rate; the pyramid is the exception. The label
 * maths sits in free functions that take a time and touch no scene state.
 */
#include "scenes/SceneTesting.h"

#include <GL/glew.h>

#include <cmath>

#include "gpu/Shader.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"

BouncyPlacement PlaceBouncy(float time, const glm::vec4& bounds) {
    // The scale swings between 0.75 and 1.25, with one full pulse every 2 pi / 3, about 2.09 units
    // of label time.
    const float s = 1.0f + 0.25f * std::cos(3.0f * time);
    // Half the measured size is taken off so the centre stays put while the label grows: at a
    // width of 200 the left edge is at -700 - 100 = -800.
    return {{s, s}, {-700.0f - bounds.z / 2.0f, 400.0f - bounds.w / 2.0f}};
}

// Keeps only the fraction, so one pass takes 2 units of time: at 3, 1.5 - 1 = 0.5.
float RightMarqueePhase(float time) { return 0.5f * time - std::floor(0.5f * time); }

// floor rounds down, not towards zero, which keeps the phase from going negative: at 0.5, -0.25 -
// (-1) = 0.75.
float LeftMarqueePhase(float time) { return -0.5f * time - std::floor(-0.5f * time); }

void SceneTesting::Init() {
    Scene::Init();
    SceneRenderer = std::make_shared<Renderer>();
    Lights = std::make_shared<LightManager>();

    SkyboxShader = CreateSkyboxShader();
    RimShader = CreateBlinnPhongRimShader();
    RedShader = std::make_shared<Shader>("Resources/Shaders/ClipSpace.vs", "Resources/Shaders/PlainRed.fs");
    BlueShader = std::make_shared<Shader>("Resources/Shaders/ClipSpace.vs", "Resources/Shaders/PlainBlue.fs");
    MixShader = std::make_shared<Shader>("Resources/Shaders/ClipSpace.vs", "Resources/Shaders/TextureMix.fs");

    Sky = CreateMountainSkybox(SkyboxShader);
    Spheres = CreateSphereWall(RimShader);
    // Relies on CreateSphereWall putting the lone sphere last.
    TenthSphere = Spheres.back();

    BlueCube = CreateObject<Cube>(MainCamera, BlueShader);
    BlueCube->Transform->Scale = glm::vec3(5.0f);
    BlueCube->Transform->Position = glm::vec3(100.0f, 100.0f, 100.0f);
    RedCube = CreateObject<Cube>(MainCamera, RedShader);
    RedCube->Transform->Scale = glm::vec3(5.0f);
    RedCube->Transform->Position = glm::vec3(-200.0f, -100.0f, -200.0f);

    Gun = CreateGun(RimShader, glm::vec3(-50.0f, 50.0f, -50.0f));

    MixPyramid = CreateObject<Pyramid>(MainCamera, MixShader);
    MixPyramid->AddTexture("Resources/Textures/space.jpg", 0);
    MixPyramid->Transform->Scale = glm::vec3(100.0f);
    MixPyramid->Transform->Position = glm::vec3(300.0f, 0.0f, -500.0f);
    auto hexagon = CreateObject<Hexagon>(MainCamera, MixShader);
    hexagon->AddTexture("Resources/Textures/space.jpg", 0);
    hexagon->Transform->Scale = glm::vec3(100.0f);

    // These positions repeat those of the red and the blue cube above. Nothing links them, so a
    // light and the cube marking it must be moved together.
    Lights->AddPointLight({-200.0f, -100.0f, -200.0f}, {1.0f, 0.0f, 0.0f}, 0.1f, 1.0f);
    Lights->AddPointLight({100.0f, 100.0f, 100.0f}, {0.0f, 0.0f, 1.0f}, 0.1f, 1.0f);

    const glm::ivec2 size{0, 48};
    CreateTitle("Testing Scene");
    // The position given to CreateLabel here is replaced at once by the real one. BouncyLabel does
    // without this because Update places it every frame.
    auto placed = [&](const std::string& text, glm::vec2 position) {
        auto label = CreateLabel(text, size, {100.0f, 100.0f});
        label->Position = position;
        return label;
    };
    HoverCaption = placed("Mouse over me", {-800.0f, 200.0f});
    EditCaption = placed("Press enter to edit", {-800.0f, -400.0f});
    LeftMarquee = placed("<=  Scroll left  ", {-800.0f, 0.0f});
    RightMarquee = placed("Scroll Right  =>  ", {-800.0f, -200.0f});
    BouncyLabel = CreateLabel("Bouncy", size, {100.0f, 100.0f});

    Lights->AddShader(RimShader);
    RestampClock();
}

void SceneTesting::Settings(SceneSettings& settings) {
    settings.Slider("Label speed", LabelSpeed, 0.0f, 4.0f, "%.2f")
        .Tip("How fast the marquees scroll and the \"Bouncy\" label pulses (1: the designed speed)");
    settings.Check("Pause", Paused).Tip("Holds the turning objects, the texture blend and the labels where they are");
}

void SceneTesting::Update() {
    // Read before Scene::Update moves the clock on, so that the first frame already turns the
    // objects by its own length.
    const float before = SceneRenderer->CurrentTime;
    Scene::Update();
    // Runs on the first Update only. The angles are stored as spheres, red cube, blue cube, gun,
    // and the loops below must walk in that same order, since only the index ties an angle to its
    // object.
    if (!TurnClockStart) {
        TurnClockStart = before;
        for (const auto& sphere : Spheres) TurnStartAngles.push_back(sphere->Transform->RotationAngle);
        for (TransformState* object : {RedCube->Transform.get(), BlueCube->Transform.get(), Gun->Transform.get()})
            TurnStartAngles.push_back(object->RotationAngle);
    }
    if (!Paused) AnimationClock = SceneRenderer->CurrentTime;
    const float t = AnimationClock;
    const float dt = Paused ? 0.0f : SceneRenderer->DeltaTime;
    // Measured from the start each time, so rounding errors do not pile up: 2 seconds give 120
    // degrees, in radians.
    const float turn = (t - *TurnClockStart) * 60.0f * DegToRad;

    FollowCamera(*Sky);
    for (size_t i = 0; i < Spheres.size(); ++i)
        Spheres[i]->Transform->RotationAngle = WrappedAngle(TurnStartAngles[i], turn);
    // Carries on where the spheres end: with ten of them, index 10 is the red cube, 11 the blue
    // cube and 12 the gun.
    size_t next = Spheres.size();
    for (TransformState* object : {RedCube->Transform.get(), BlueCube->Transform.get(), Gun->Transform.get()})
        object->RotationAngle = WrappedAngle(TurnStartAngles[next++], turn);
    // Adds to the current angle, so after a pause the pyramid goes on from where it stopped
    // instead of catching up. For short frames sin(dt) is nearly dt, about 60 degrees a second,
    // and a paused dt of 0 adds nothing.
    MixPyramid->Transform->RotationAngle =
        WrappedAngle(MixPyramid->Transform->RotationAngle, std::sin(dt) * 60.0f * DegToRad);

    MixShader->Use();
    // abs folds the sine, so the blend goes from 0 to 1 and back every pi seconds.
    MixShader->SetFloat("BlendRatio", std::abs(std::sin(t)));

    // The speed scales the whole clock, not each step: at t = 10, a change from 1 to 2 takes label
    // time from 10 to 20 at once. Speed 0 pins it at 0, where both marquee phases are 0.
    const float labelTime = t * LabelSpeed;
    const BouncyPlacement bouncy = PlaceBouncy(labelTime, BouncyLabel->GetBounds());
    BouncyLabel->Scale = bouncy.Scale;
    BouncyLabel->Position = bouncy.Position;
    RightMarquee->Marquee = true;
    RightMarquee->ScrollPhase = RightMarqueePhase(labelTime);
    LeftMarquee->Marquee = true;
    LeftMarquee->ScrollPhase = LeftMarqueePhase(labelTime);

    Lights->UpdateShaders();
}

void SceneTesting::Render() { RenderContents(); }

void SceneTesting::Guide(SceneGuide& guide) const {
    guide.How(
        "The test bench shows the basics every other scene builds on. Lit spheres and cubes use Blinn-Phong "
        "lighting from the directional light and the point lights (the small cubes mark them). The pyramid "
        "mixes two textures in one fragment shader, with a blend that changes over time. The labels are "
        "FreeType glyphs drawn as textured quads in screen space: two marquees scroll and \"Bouncy\" pulses. "
        "The \"objects\" pass draws the 3D content, \"labels\" the text on top.");
    guide.Try("Set Label speed to 0: the marquees stop scrolling and \"Bouncy\" stops pulsing.");
    guide.Try("Turn Pause on: the turning objects, the texture blend and the labels hold still.");
    guide.Try("Press X for wireframe: the spheres and cubes show their triangles; the labels stay solid.");
    guide.View("The mixing pyramid", {220.0f, 40.0f, -300.0f}, {300.0f, 0.0f, -500.0f});
}
