/*
 * Draws the world twice per frame, first into a texture from a second camera and then into the
 * window, where a quad shows that texture through a chosen effect shader. EffectIndex is the
 * shared state: Tab and the settings panel change it, and ApplyEffect turns it into the quad's
 * shader and the label's text. Update must set the second camera and the uniforms before Render
 * uses them. If the terrain does not load, Init stops early and the quad stays empty, which the
 * effect methods check for.
 */
#include "scenes/SceneA02S03.h"

#include <iterator>

#include <GL/glew.h>

#include <cmath>

#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "terrain/HeightMap.h"

namespace {
// Reach of the settings: the off-screen camera's position on each axis, the
// largest aberration offset and the scan lines' count.
constexpr float ScreenCameraReach = 500.0f;
constexpr float AberrationOffsetMax = 0.06f;
constexpr int ScanLinesMin = 10;
constexpr int ScanLinesMax = 1080;

// Turn of the gun and the ball, in radians per second.
constexpr float TurnRate = 60.0f * DegToRad;

// All six effects share one vertex shader, so they can be swapped on the same quad and differ only
// in how they read the image.
std::shared_ptr<Shader> EffectShader(const std::string& fragment) {
    return std::make_shared<Shader>("Resources/Shaders/Default.vs", "Resources/Shaders/" + fragment);
}
}  // namespace

void SceneA02S03::Init() {
    Scene::Init();
    SkyDrawnLast = true;  // every object is opaque
    auto skyboxShader = CreateSkyboxShader();
    RimShader = CreateBlinnPhongRimShader();
    TerrainShader = CreateTerrainShader();
    TextureShader = EffectShader("Texture.fs");
    InvertShader = EffectShader("TextureInvert.fs");
    GreyscaleShader = EffectShader("TextureGreyscale.fs");
    RainShader = EffectShader("PP_Rain.fs");
    ScanlineShader = EffectShader("PP_Scanlines.fs");
    ChromaticAberrationShader = EffectShader("PP_ChromaticAberration.fs");
    // EffectIndex selects from this list, from the choices in Settings and from the names in
    // EffectName, so all three must keep the same order and length.
    Effects = {TextureShader, InvertShader, GreyscaleShader, RainShader, ScanlineShader, ChromaticAberrationShader};
    WriteStrengths();

    Sky = CreateMountainSkybox(skyboxShader);
    CreateTitle("Demo 2, Scene 3: Frame Buffer");

    ScreenBuffer = std::make_shared<Framebuffer>(GL_COLOR_ATTACHMENT0);
    // The off-screen pass needs its own depth buffer for near objects to hide far ones. It is
    // never sampled, so a renderbuffer does instead of a texture.
    ScreenBuffer->AttachRenderbuffer(GL_DEPTH24_STENCIL8);

    ScreenCamera = std::make_shared<Camera>();
    ScreenCamera->Transform->Position = ScreenCameraPosition;

    Gun = CreateGun(RimShader, glm::vec3(50.0f, 20.0f, 50.0f));

    Ball = CreateObject<Sphere>(MainCamera, RimShader, 10.0f, 20);
    Ball->AddTexture("Resources/Textures/space.jpg", 0);
    Ball->Transform->Position = glm::vec3(-50.0f, 20.0f, 50.0f);
    Ball->Transform->RotationAxis = glm::vec3(0.0f, 1.0f, 0.0f);
    Ball->Transform->RotationAngle = 0.0f;

    Terrain = CreateObject<HeightMap>(MainCamera, TerrainShader);
    // Leaving here skips the quad, its label and the first CycleEffect, so EffectIndex stays at
    // -1.
    if (!Terrain->Load(PerlinTerrainInfo(TerrainFile))) return;
    Terrain->Transform->Position = glm::vec3(-100.0f, -200.0f, 0.0f);
    LiftCamerasClearOf(*Terrain, {MainCamera, ScreenCamera});
    // Update copies this setting into the camera every frame, so the lifted position has to be
    // stored back or the lift would be lost on the first update.
    ScreenCameraPosition = ScreenCamera->Transform->Position;

    // Made directly and not through CreateObject, which keeps it out of the object list. The
    // off-screen pass draws that list, and the quad must not sample the texture that is being
    // drawn into.
    ScreenQuad = std::make_shared<Rectangle>(MainCamera, ScanlineShader);
    // The image's texture unit equals its index in Textures, so the unit is taken before the push.
    // The noise texture is added after it.
    const auto unit = static_cast<unsigned>(ScreenQuad->Textures.size());
    ScreenBuffer->TargetTexture->Bind(unit);
    ScreenQuad->Textures.push_back(ScreenBuffer->TargetTexture);
    ScreenQuad->ObjectShader->SetImageTexture(static_cast<int>(unit));
    ScreenQuad->AddTexture("Resources/Textures/noise1.jpg");
    ScreenQuad->Transform->Position = glm::vec3(0.0f, 0.0f, -100.0f);
    // 88.89 by 50 is a 16:9 shape, since 50 * 16 / 9 = 88.89.
    ScreenQuad->Transform->Scale = glm::vec3(88.888885f, 50.0f, 50.0f);

    Lights->AddShader(RimShader);
    Lights->AddShader(TerrainShader);
    EffectLabel = CreateLabel("", {0, 24}, {-900.0f, -532.0f});
    // Must follow the quad's creation, because CycleEffect does nothing without one. It steps
    // EffectIndex from -1 to 0.
    CycleEffect();
}

void SceneA02S03::Settings(SceneSettings& settings) {
    // Without a quad EffectIndex is still -1, which matches no entry of the choice below, so a
    // message replaces the controls.
    if (!ScreenQuad) {
        settings.Text("The terrain did not load: there is no screen to show effects on.");
        return;
    }
    // The choice only changes EffectIndex; the ApplyEffect call in Update puts the shader on the
    // quad.
    settings
        .Choice("Effect", EffectIndex,
                {"Plain copy", "Invert", "Greyscale", "Rain", "Scan lines", "Chromatic aberration"})
        .Tip("The shader the off-screen image is drawn through onto the screen (Tab)");
    settings.Slider("Aberration offset", AberrationOffset, 0.0f, AberrationOffsetMax, "%.3f")
        .Tip("How far red and blue split from green, as a share of the image (chromatic aberration)");
    settings.Slider("Scan-line count", ScanLines, ScanLinesMin, ScanLinesMax)
        .Tip("Dark lines over the screen's height (scan lines)");
    settings.Slider("Rain amount", RainAmount, 0.0f, 1.0f, "%.2f")
        .Tip("Share of the columns where rain streaks run down (rain)");
    settings.Position("Off-screen camera position", ScreenCameraPosition, -ScreenCameraReach, ScreenCameraReach)
        .Tip("Where the camera that draws the screen's picture stands");
    settings.Angle("Off-screen camera turn", ScreenCameraTurn, -Pi, Pi)
        .Tip("Turns the screen's camera left or right about the vertical");
    if (Terrain) TerrainDetailSetting(settings, *Terrain);
}

void SceneA02S03::PrepareFirstFrame() {
    Scene::PrepareFirstFrame();
    // This scene updates the second camera itself, here for the first frame and in Update from
    // then on, since Init moves it after creating it.
    ScreenCamera->UpdateMatrices();
}

void SceneA02S03::Update() {
    Scene::Update();
    // The gun and the ball turn at 60 degrees a second, opposite ways, from
    // the clock: a frame drawn again at the same time shows the same turn.
    const float turn = std::fmod(AnimationSeconds() * TurnRate, TwoPi);
    // The whole turns are taken off, so the angle stays small however long the scene runs: 9
    // seconds make 540 degrees, which leaves 180.
    Gun->Transform->RotationAngle = turn;
    Ball->Transform->RotationAngle = WrappedAngle(0.0f, -turn);
    ScreenCamera->Transform->Position = ScreenCameraPosition;
    // A level direction of length 1: turn 0 gives (0, 0, -1) and a quarter turn gives (1, 0, 0).
    // The matrices are updated after this, so they include both the position and the direction.
    ScreenCamera->Front = glm::vec3(std::sin(ScreenCameraTurn), 0.0f, -std::cos(ScreenCameraTurn));
    ScreenCamera->UpdateMatrices();
    FollowCameraByClock(*Sky);
    // The time goes to all three whichever effect is showing, so one that is switched to is
    // already at the current time.
    for (const auto& shader : {RainShader, ChromaticAberrationShader, ScanlineShader}) {
        shader->Use();
        shader->SetFloat("Time", SceneRenderer->CurrentTime);
    }
    WriteStrengths();
    ApplyEffect();
    Lights->UpdateShaders();
}

void SceneA02S03::Render() {
    Pass("off-screen world");
    ScreenBuffer->Bind();
    // Clears the off-screen buffer and not the window, because it is bound at this point.
    ScreenBuffer->Clear();
    RenderObjects(ScreenCamera);
    // The quad samples this texture next, and OpenGL leaves reading a texture undefined while it
    // is also the target being drawn to.
    ScreenBuffer->Unbind();
    PassTarget("off-screen world", *ScreenBuffer->TargetTexture);

    Pass("screen quad");
    if (ScreenQuad) ScreenQuad->Render();

    Pass("world");
    RenderObjects(MainCamera);
    RenderLabels();
}

void SceneA02S03::CycleEffect() {
    if (!ScreenQuad) return;
    // Unsigned arithmetic makes the start value work: -1 becomes the largest unsigned number, and
    // adding 1 wraps it to 0. After the last effect, (5 + 1) % 6 returns to 0.
    EffectIndex = static_cast<int>((static_cast<unsigned>(EffectIndex) + 1u) % Effects.size());
    ApplyEffect();
}

// Each shader is put in use before its uniform is set, so the rain shader is the one left in use
// afterwards.
void SceneA02S03::WriteStrengths() {
    ChromaticAberrationShader->Use();
    ChromaticAberrationShader->SetFloat("Offset", AberrationOffset);
    ScanlineShader->Use();
    ScanlineShader->SetFloat("Lines", static_cast<float>(ScanLines));
    RainShader->Use();
    RainShader->SetFloat("Amount", RainAmount);
}

std::string SceneA02S03::EffectName(int index) {
    const char* names[] = {"Plain copy", "Invert", "Greyscale", "Rain", "Scan lines", "Chromatic aberration"};
    constexpr int count = static_cast<int>(std::size(names));
    // Covers -1, the value before the first step, as well as 6 and above. Index 2 gives "Effect
    // 3/6: Greyscale" followed by the Tab hint.
    if (index < 0 || index >= count) return "";
    return "Effect " + std::to_string(index + 1) + "/" + std::to_string(count) + ": " + names[index] +
           "   (Tab: next effect)";
}

// Runs every frame and after each Tab step. The index is not checked here: a quad exists only once
// Init has made it, and Init then steps the index to 0, after which CycleEffect keeps it within
// the list.
void SceneA02S03::ApplyEffect() {
    if (!ScreenQuad) return;
    ScreenQuad->ObjectShader = Effects[static_cast<size_t>(EffectIndex)];
    const std::string line = EffectIndex == StartEffect ? "" : EffectName(EffectIndex);
    // The text is assigned only when it differs, so frames without a change of effect leave the
    // label alone.
    if (EffectLabel && EffectLabel->Text != line) EffectLabel->Text = line;
}

void SceneA02S03::Guide(SceneGuide& guide) const {
    guide.How(
        "Post-processing draws the world into an image first and then draws that image through a shader. The "
        "\"off-screen world\" pass renders the world from a second, fixed camera into a frame buffer's colour "
        "texture instead of the window. The \"screen quad\" pass draws a window-shaped quad standing in the "
        "world, textured with that image through one of six effect shaders: a plain copy, inverted colours, "
        "greyscale, rain streaks, scan lines or chromatic aberration. Each effect is a fragment shader that "
        "reads the image at and around its own texel. The \"world\" pass then draws the world again from your "
        "camera, quad included.");
    guide.Try(
        "Press Tab (or pick Effect) to step through the six effects; the one shown is named under the "
        "title while it is not the scene's first.");
    guide.Try("Pick Scan lines and lower Scan-line count to 50: the dark lines grow far apart.");
    guide.Try("Pick Rain and set Rain amount to 1: streaks run down every column of the quad.");
    guide.Try("Drag Off-screen camera turn: the picture on the quad pans while your own view stays still.");
    // Both views aim at the quad's centre as Init places it, so moving the quad means changing
    // these as well.
    guide.View("The screen up close", {0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -100.0f});
    guide.View("From the side", {180.0f, 40.0f, 40.0f}, {0.0f, 0.0f, -100.0f});
}
