// Every scene entered as the switcher enters it and looked at from its start
// view, with the clock pinned through glfwSetTime, the random sequence at its
// start and the generated terrain fixed. Two tables share the pictures:
// - ScenePromise: what each scene's technique promises, checked on its pixels;
// - SceneReference: the start view, downscaled, against a stored reference image.
// A scene costs seconds per frame on a software rasteriser, so every scene is
// entered once per run and its start view rendered once for both tables.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "TemporaryFolder.h"
#include "app/App.h"
#include "app/Scene.h"
#include "core/Camera.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gpu/GlState.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystem_GPU.h"
#include "scenes/SceneA01S01.h"
#include "scenes/SceneA01S03.h"
#include "scenes/SceneA01S04.h"
#include "scenes/SceneA02S03.h"
#include "scenes/SceneA03S01.h"
#include "scenes/SceneA03S02.h"
#include "scenes/SceneA03S03.h"
#include "scenes/SceneA03S04.h"
#include "scenes/SceneFactory.h"
#include "scenes/SceneTesting.h"
#include "terrain/PerlinNoise.h"

namespace fs = std::filesystem;

namespace {

constexpr int Width = 1920, Height = 1080;

// ---- Pictures ----

struct Rgb {
    int R = 0, G = 0, B = 0;
};

// A bottom-up RGBA frame as read from the window.
struct Frame {
    std::vector<unsigned char> Rgba;

    Rgb At(int x, int y) const {
        const unsigned char* p = &Rgba[4 * (static_cast<size_t>(y) * Width + x)];
        return {p[0], p[1], p[2]};
    }
};

Frame ReadFrame() { return {ReadFramePixels()}; }

constexpr int ThumbWidth = 240, ThumbHeight = 135, ThumbScale = Width / ThumbWidth;

// Per-channel difference, out of 255, a thumbnail pixel may show against its
// reference. Each thumbnail pixel averages 8 x 8 frame pixels, so an edge
// that moves by one frame pixel (another rasteriser or font-library build
// placing a silhouette or glyph a sample differently) changes it by at most
// an eighth of the edge's contrast, which stays under this.
constexpr int PixelTolerance = 24;
// Fraction of thumbnail pixels allowed over the tolerance (0.5%, 162 of
// 32,400). llvmpipe draws the same picture for the same build, but another
// Mesa or FreeType build may place high-contrast edges (glyphs, the red
// outline, silhouettes against the sky) a sample differently, which moves
// some thumbnail pixels by more than the tolerance along those edges. A
// missing object, a wrong colour or a wrong effect changes far more. Small
// features (the fire, single flakes) are below this; the promise rows
// check them.
constexpr double AllowedOverTolerance = 0.005;

// RGB, top row first: the frame averaged over 8 x 8 blocks.
std::vector<unsigned char> Thumbnail(const Frame& frame) {
    std::vector<unsigned char> thumb(ThumbWidth * ThumbHeight * 3);
    for (int ty = 0; ty < ThumbHeight; ++ty)
        for (int tx = 0; tx < ThumbWidth; ++tx) {
            std::array<int, 3> sum{};
            for (int y = 0; y < ThumbScale; ++y)
                for (int x = 0; x < ThumbScale; ++x) {
                    const Rgb p = frame.At(tx * ThumbScale + x, Height - 1 - (ty * ThumbScale + y));
                    sum[0] += p.R;
                    sum[1] += p.G;
                    sum[2] += p.B;
                }
            for (int c = 0; c < 3; ++c)
                thumb[3 * (ty * ThumbWidth + tx) + c] =
                    static_cast<unsigned char>((sum[c] + ThumbScale * ThumbScale / 2) / (ThumbScale * ThumbScale));
        }
    return thumb;
}

}  // namespace

// ---- The fixed resources every scene reads ----

namespace {

// Seed of the noise terrain that the frame-buffer, shadow and deferred scenes
// load and that the noise scene generates here: one whose hills leave the
// frame-buffer scene's quad in view of the start camera.
constexpr std::int32_t TerrainSeed = 1700000197;
std::int32_t PinnedSeed() { return TerrainSeed; }

// A working folder whose Resources/ links every real resource except the
// generated maps: its Generated/ holds the noise map of TerrainSeed, so the
// scenes that load "PerlinMap.raw" see the same terrain on every run.
class FixedResources : public ::testing::Environment {
public:
    void SetUp() override {
        Previous = fs::current_path();
        Folder = std::make_unique<TemporaryFolder>("scene-promises");
        Root = Folder->Path();
        const fs::path real = Previous / "Resources";
        fs::create_directories(Root / "Resources/Textures/Generated");
        for (const auto& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "Textures")
                fs::create_directory_symlink(entry.path(), Root / "Resources" / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(real / "Textures"))
            if (entry.path().filename() != "Generated")
                fs::create_symlink(entry.path(), Root / "Resources/Textures" / entry.path().filename());
        const std::vector<unsigned char> map = PerlinNoise{TerrainSeed}.Generate();
        std::ofstream(Root / "Resources/Textures/Generated/PerlinMap.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(map.data()), static_cast<std::streamsize>(map.size()));
        fs::current_path(Root);
    }
    void TearDown() override {
        ResetSceneGlobals();
        fs::current_path(Previous);
        Folder.reset();
    }
    fs::path Previous, Root;
    std::unique_ptr<TemporaryFolder> Folder;
};

::testing::Environment* const InFixedResources = ::testing::AddGlobalTestEnvironment(new FixedResources);

}  // namespace

// ---- Entering a scene and looking at it ----

namespace {

// The clock of the start view. The outline scene's gun turns with the
// absolute clock and is seen side-on at whole multiples of 3 s; the clock
// cannot be set below 0, and the particle scenes run 15 s of frames before.
constexpr double StartTime = 30.0;
// Every pinned frame lasts this long (seconds): longer than the particle
// systems' longest step, so they advance by exactly that step whatever
// microseconds pass between setting the clock and reading it.
constexpr float FrameStep = 1.0f / 25.0f;
static_assert(FrameStep > MaxParticleStep);

// Sets the clock to `t` with the scene's previous frame FrameStep earlier.
void PinClock(Scene& scene, double t) {
    scene.SceneRenderer->CurrentTime = static_cast<float>(t) - FrameStep;
    glfwSetTime(t);
}

// One whole frame at clock time t, as the frame loop runs it.
Frame RenderAt(double t) {
    PinClock(*CurrentScene, t);
    RunFrame();
    return ReadFrame();
}

// Only the sky (the first object of every scene here), drawn as the scene
// would now draw it: the pixels a scene's own content covers differ from it.
Frame SkyOnly(Scene& scene) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    scene.Objects.front()->Render();
    return ReadFrame();
}

// `count` frames of Update only, ending FrameStep before the start view:
// what the scene has animated by the time the user looks at it.
void UpdateBeforeStart(Scene& scene, int count, const std::function<void()>& afterEach = {}) {
    for (int k = count; k > 0; --k) {
        PinClock(scene, StartTime - k * static_cast<double>(FrameStep));
        scene.Update();
        if (afterEach) afterEach();
    }
}

struct SceneInfo {
    int Id;
    const char* Name;
    // Frames run before the start view, for scenes whose picture builds up
    // over time; none when empty.
    void (*Settle)(Scene&) = nullptr;
};

// The fire needs a second to reach its height; the snow, which starts as one
// sheet, spreads over its full fall in twelve.
constexpr int CpuSettleFrames = 360;
void SettleCpuParticles(Scene& scene) { UpdateBeforeStart(scene, CpuSettleFrames); }

// The fountain rises and spreads for three seconds. Its simulation steps
// run in Render: step it directly instead of drawing a million sprites each time.
constexpr int GpuSettleFrames = 90;
void SettleGpuParticles(Scene& scene) {
    auto& particles = *static_cast<SceneA03S03&>(scene).Particles;
    UpdateBeforeStart(scene, GpuSettleFrames, [&] { particles.Simulate(); });
}

// Every scene, in id order.
const SceneInfo Scenes[] = {
    {0, "TestBench"},
    {1, "ShadowMapping"},
    {2, "CpuParticles", SettleCpuParticles},
    {3, "GpuParticles", SettleGpuParticles},
    {4, "DeferredRendering"},
    {5, "FrameBuffer"},
    {6, "Outline"},
    {7, "HeightMapTerrain"},
    {8, "NoiseTerrain"},
    {9, "FogAnd3DTextures"},
};

// The row of scene `id`; a row named "NoRow" when Scenes lacks one (which
// ScenePromiseTable reports).
const SceneInfo& InfoOf(int id) {
    for (const SceneInfo& info : Scenes)
        if (info.Id == id) return info;
    static const SceneInfo none{-1, "NoRow"};
    return none;
}

// Thumbnails of the start views seen in this run, by scene id.
std::map<int, std::vector<unsigned char>> Thumbnails;

// Where the camera and every object of a scene stood.
struct Placement {
    TransformState Eye;
    glm::vec3 Front{0.0f}, Up{0.0f};
    std::vector<std::pair<std::shared_ptr<RenderedObject>, TransformState>> Objects;
};

Placement PlacementOf(const Scene& scene) {
    Placement placed{*scene.MainCamera->Transform, scene.MainCamera->Front, scene.MainCamera->Up, {}};
    for (const auto& object : scene.Objects) placed.Objects.emplace_back(object, *object->Transform);
    return placed;
}

// The scene being looked at: entered once, its start view kept, and where
// everything stood just before the start view's frame.
struct Visit {
    int Id = -1;
    std::shared_ptr<Scene> Live;
    Frame Start;
    Placement BeforeStart;
};
Visit Current;

// Puts the camera and every object back where they stood before the start
// view's frame: the motions a scene adds frame by frame (the sky's turn, a
// turning gun) then draw the start view's picture again, and a table's row
// starts from the start view whatever ran before it (a promise moving the
// camera, another row, another order of the tests).
void Restore(Scene& scene, const Placement& placed) {
    Camera& camera = *scene.MainCamera;
    *camera.Transform = placed.Eye;
    camera.Front = placed.Front;
    camera.Up = placed.Up;
    for (const auto& [object, transform] : placed.Objects) *object->Transform = transform;
}
void BackToStart(const Visit& visit) { Restore(*visit.Live, visit.BeforeStart); }

// Enters scene `id` as the switcher does, with the random sequence at its
// start and the noise scene's seed pinned, and renders its start view.
Visit& Enter(int id) {
    if (Current.Id == id && CurrentScene == Current.Live) return Current;
    ResetSceneGlobals();
    Current = Visit{};
    ResetRandom();
    std::shared_ptr<Scene> scene = MakeScene(id);
    if (auto noise = std::dynamic_pointer_cast<SceneA01S03>(scene)) noise->SeedSource = PinnedSeed;
    CurrentScene = scene;
    {
        Log::Capture quiet;  // the kit's one-time uniform notices
        scene->Init();
    }
    scene->Controls();  // declared as the switcher declares them
    CurrentSceneId = id;
    if (InfoOf(id).Settle) InfoOf(id).Settle(*scene);
    Current.BeforeStart = PlacementOf(*scene);
    Current.Start = RenderAt(StartTime);
    Current.Id = id;
    Current.Live = scene;
    Thumbnails[id] = Thumbnail(Current.Start);
    if (const char* folder = std::getenv("RENDERDEMO_SAVE_FRAMES"))
        SaveFramePng((fs::path(folder) / ("scene" + std::to_string(id) + ".png")).string(), Current.Start.Rgba);
    return Current;
}

// The start view of scene `id`, downscaled: from the table that entered it
// first in this run, or entering it now.
const std::vector<unsigned char>& ThumbnailOf(int id) {
    auto found = Thumbnails.find(id);
    return found != Thumbnails.end() ? found->second : Thumbnails[Enter(id).Id];
}

std::string RowName(int id) { return "Scene" + std::to_string(id) + "_" + InfoOf(id).Name; }

}  // namespace

// ---- What each scene's technique promises ----

namespace {

int Difference(Rgb a, Rgb b) { return std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B); }
bool IsRed(Rgb p) { return p.R > 200 && p.G < 40 && p.B < 40; }
bool IsBlack(Rgb p) { return (p.R | p.G | p.B) == 0; }

// Window pixel (x right, y up from the bottom row) where `point` appears.
glm::vec2 PixelOf(const Camera& camera, const glm::vec3& point) {
    const glm::vec4 clip = camera.Projection * camera.View * glm::vec4(point, 1.0f);
    return {(clip.x / clip.w * 0.5f + 0.5f) * Width, (clip.y / clip.w * 0.5f + 0.5f) * Height};
}

// Mean colour of a box of the frame (x0 <= x < x1, y0 <= y < y1, bottom-up).
glm::vec3 MeanColour(const Frame& frame, int x0, int y0, int x1, int y1) {
    glm::vec3 sum(0.0f);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb p = frame.At(x, y);
            sum += glm::vec3(p.R, p.G, p.B);
        }
    return sum / static_cast<float>((x1 - x0) * (y1 - y0));
}

// ---- 0: text labels that scroll ----

// Label pixels (over black) of the text labels alone, as Update left them at clock time t.
Frame LabelsAt(Scene& scene, double t) {
    PinClock(scene, t);
    scene.Update();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const auto& label : scene.Labels) label->Draw();
    return ReadFrame();
}

// The horizontal shift (pixels, within +-range) that best lays the text of
// rows y0..y1 of `before` onto `after`.
int BestShift(const Frame& before, const Frame& after, int y0, int y1, int range) {
    int best = 0, bestOverlap = -1;
    for (int shift = -range; shift <= range; ++shift) {
        int overlap = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = std::max(0, -shift); x < std::min(Width, Width - shift); ++x)
                overlap += before.At(x, y).R > 128 && after.At(x + shift, y).R > 128;
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = shift;
        }
    }
    return best;
}

void MarqueesScrollWhileCaptionsStay(Scene& base, const Frame&) {
    auto& scene = static_cast<SceneTesting&>(base);
    // Half a second: a quarter of the way through each marquee's cycle.
    const Frame before = LabelsAt(scene, StartTime + 0.2);
    const Frame after = LabelsAt(scene, StartTime + 0.7);
    auto rowsOf = [](const TextLabel& label) {
        const int y = static_cast<int>(label.Position.y) + Height / 2;
        return std::pair{y - 10, y + 50};
    };
    for (const auto& [label, direction] : {std::pair{scene.LeftMarquee.get(), -1}, {scene.RightMarquee.get(), 1}}) {
        const float width = label->GetBounds().z;
        ASSERT_GT(width, 100.0f);
        const auto [y0, y1] = rowsOf(*label);
        const int shift = BestShift(before, after, y0, y1, static_cast<int>(width / 2));
        EXPECT_NEAR(shift, direction * width / 4.0f, width / 20.0f) << label->Text;
    }
    const auto [y0, y1] = rowsOf(*scene.HoverCaption);
    EXPECT_EQ(BestShift(before, after, y0, y1, 100), 0) << "a caption stays";
}

// ---- 2: fire and snow from CPU particles ----

void FireIsYellowWhiteAtTheBaseRedAboveAndSnowStaysWhite(Scene& base, const Frame& frame) {
    auto& scene = static_cast<SceneA03S02&>(base);
    const Frame sky = SkyOnly(scene);
    const Camera& camera = *scene.MainCamera;
    const glm::vec3 origin = scene.Fire->Origin;
    const glm::vec2 emitter = PixelOf(camera, origin);
    const float unit = PixelOf(camera, origin + glm::vec3(0.0f, 1.0f, 0.0f)).y - emitter.y;  // pixels per unit
    const float flame = scene.Fire->FlameHeight * unit;
    auto band = [&](float from, float to) {  // fractions of the flame's height, half a unit either side of the axis
        return MeanColour(frame, static_cast<int>(emitter.x - unit / 2), static_cast<int>(emitter.y + from * flame),
                          static_cast<int>(emitter.x + unit / 2), static_cast<int>(emitter.y + to * flame));
    };
    const glm::vec3 bottom = band(0.0f, 0.1f), middle = band(0.3f, 0.4f);
    EXPECT_GT(bottom.r, 230.0f);
    EXPECT_GT(bottom.g, 0.7f * bottom.r) << "yellow-white at the base";
    EXPECT_GT(middle.r, 200.0f);
    EXPECT_LT(middle.g, 0.45f * middle.r) << "red above";

    // Nothing of the fire shows near its top: it has faded out.
    int drawnNearTheTop = 0;
    for (int y = static_cast<int>(emitter.y + 0.8f * flame); y < emitter.y + 1.1f * flame; ++y)
        for (int x = static_cast<int>(emitter.x - 4 * unit); x < emitter.x + 4 * unit; ++x)
            drawnNearTheTop += Difference(frame.At(x, y), sky.At(x, y)) > 24;
    EXPECT_EQ(drawnNearTheTop, 0);

    // Snow falls from its square at (50, 10, 0), white whatever its height.
    const glm::vec2 snowTop = PixelOf(camera, scene.Snow->Origin);
    int flakes = 0, tinted = 0;
    for (int y = 0; y < static_cast<int>(snowTop.y) + 40; ++y)
        for (int x = Width / 2 + 100; x < Width; ++x) {
            const Rgb p = frame.At(x, y);
            if (Difference(p, sky.At(x, y)) < 60) continue;
            ++flakes;
            tinted += std::max({p.R, p.G, p.B}) - std::min({p.R, p.G, p.B}) > 60;
        }
    EXPECT_GT(flakes, 5000);
    EXPECT_LT(tinted, flakes / 50);
}

// Settings rows of scene 2. Each row's frame must show the particles the
// designed frame showed, but for the control: the systems start again from
// the random state Enter starts them from, and `frames` Updates run up to
// FrameStep before the row's frame, with the control set. The row starts
// from the start view's placement (BackToStart), which the Updates would
// move on (the sky turns with each): it is put back after them.
void RestartCpuParticles(Scene& base, int frames) {
    auto& scene = static_cast<SceneA03S02&>(base);
    const Placement placed = PlacementOf(scene);
    ResetRandom();
    scene.Restart();
    UpdateBeforeStart(scene, frames);
    Restore(scene, placed);
}

// The designed frame comes two Updates after the settled state (the start
// view's, then its own): the rows settle one Update fewer than that.
void CpuParticlesAsDesigned(Scene& scene) { RestartCpuParticles(scene, CpuSettleFrames + 1); }

// Paused, the row's frame shows the settled state itself, and the frame after
// Reset moves on by one Update, as the start view did: that frame is the
// start view again.
void CpuParticlesSettledThenPaused(Scene& base) {
    SceneSettings& settings = base.Controls();
    settings.Set("Pause", false);
    RestartCpuParticles(base, CpuSettleFrames);
    settings.Set("Pause", true);
}

// ---- 3: a million compute-shader snowflakes ----

void SnowflakeSpritesShowOverTheSky(Scene& base, const Frame& frame) {
    auto& scene = static_cast<SceneA03S03&>(base);
    auto& particles = *scene.Particles;
    const Camera& camera = *scene.MainCamera;
    const Frame sky = SkyOnly(scene);

    // The fountain rises over the sky: its white flakes cover much of the upper third.
    auto whiteOverSky = [&](const Frame& f, int x, int y) {
        const Rgb p = f.At(x, y);
        return Difference(p, sky.At(x, y)) > 60 && std::min({p.R, p.G, p.B}) > 170 &&
               std::max({p.R, p.G, p.B}) - std::min({p.R, p.G, p.B}) < 70;
    };
    int covered = 0;
    for (int y = Height * 2 / 3; y < Height; ++y)
        for (int x = 0; x < Width; ++x) covered += whiteOverSky(frame, x, y);
    EXPECT_GT(covered, Width * Height / 3 / 20);

    // Single flakes where the fountain's spray flies, 100 units from the
    // camera, high over the horizon: each one drawn on its own.
    const int count = 40;
    std::vector<glm::vec4> kept(ParticleSystem_GPU::ParticleCount);
    glGetNamedBufferSubData(particles.PositionBuffer->Id, 0, static_cast<GLsizeiptr>(kept.size() * sizeof(glm::vec4)),
                            kept.data());
    std::vector<glm::vec4> records(ParticleSystem_GPU::ParticleCount, glm::vec4(0.0f, 0.0f, 0.0f, -1.0f));  // spent
    for (int i = 0; i < count; ++i) records[i] = glm::vec4(-40.0f + 2.0f * i, 32.0f, 0.0f, 5.0f);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, particles.PositionBuffer->Id);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(records.size() * sizeof(glm::vec4)),
                    records.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    SkyOnly(scene);
    particles.Draw();
    const Frame flakes = ReadFrame();
    int wide = 0;
    for (int i = 0; i < count; ++i) {
        const glm::vec2 centre = PixelOf(camera, glm::vec3(records[i]));
        int minX = Width, maxX = -1;
        for (int y = static_cast<int>(centre.y) - 12; y <= centre.y + 12; ++y)
            for (int x = static_cast<int>(centre.x) - 12; x <= centre.x + 12; ++x)
                if (whiteOverSky(flakes, x, y)) minX = std::min(minX, x), maxX = std::max(maxX, x);
        wide += maxX - minX + 1 >= 3;
    }
    EXPECT_GE(wide, count * 4 / 5) << "white flakes at least 3 px across";

    // The settings table runs on from the particles the start view left.
    glNamedBufferSubData(particles.PositionBuffer->Id, 0, static_cast<GLsizeiptr>(kept.size() * sizeof(glm::vec4)),
                         kept.data());
}

// Settings rows of scene 3, as those of scene 2 (RestartCpuParticles): the
// particles start again from the records Enter made, rebuilt when the count
// changed, and `frames` frames of Update and simulation run before the row's.
void RestartGpuParticles(Scene& base, int frames) {
    auto& scene = static_cast<SceneA03S03&>(base);
    const Placement placed = PlacementOf(scene);
    ResetRandom();
    scene.Restart();
    UpdateBeforeStart(scene, frames, [&] { scene.Particles->Simulate(); });
    Restore(scene, placed);
}

void GpuParticlesAsDesigned(Scene& scene) { RestartGpuParticles(scene, GpuSettleFrames + 1); }

void GpuParticlesSettledThenPaused(Scene& base) {
    SceneSettings& settings = base.Controls();
    settings.Set("Pause", false);
    RestartGpuParticles(base, GpuSettleFrames);
    settings.Set("Pause", true);
}

// ---- 5: six post-processing effects on the frame-buffer quad ----

// RGB of a block inside the screen quad, which stands at the frame centre.
std::vector<int> QuadPixels(const Frame& frame) {
    std::vector<int> block;
    for (int y = 420; y < 660; y += 2)
        for (int x = 720; x < 1200; x += 2) {
            const Rgb p = frame.At(x, y);
            block.insert(block.end(), {p.R, p.G, p.B});
        }
    return block;
}

// Mean over the block of |f(a, b)| per channel value.
template <typename F>
double Mean(const std::vector<int>& a, const std::vector<int>& b, F f) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(f(a[i], b[i]));
    return sum / static_cast<double>(a.size());
}

void EveryEffectChangesTheQuadAsItShould(Scene& base, const Frame& frame) {
    auto& scene = static_cast<SceneA02S03&>(base);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    ExpectBackOnTheWindow("after the frame");
    for (const auto& object : scene.Objects) EXPECT_EQ(object->ObjectCamera, scene.MainCamera);
    ASSERT_EQ(scene.EffectIndex, 0) << "the start view shows the plain copy";

    const std::vector<int> plain = QuadPixels(frame);
    EXPECT_GT(Mean(plain, plain, [](int a, int) { return a; }), 10.0) << "the quad shows the off-screen picture";
    auto renderWithEffect = [&](int index) {
        while (scene.EffectIndex != index) scene.CycleEffect();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        scene.Render();
        return QuadPixels(ReadFrame());
    };

    const std::vector<int> inverted = renderWithEffect(1);
    EXPECT_LT(Mean(plain, inverted, [](int a, int b) { return a + b - 255; }), 2.0) << "negative";

    const std::vector<int> grey = renderWithEffect(2);
    int worstSpread = 0;
    for (size_t i = 0; i < grey.size(); i += 3)
        worstSpread = std::max({worstSpread, std::abs(grey[i] - grey[i + 1]), std::abs(grey[i + 1] - grey[i + 2])});
    EXPECT_LE(worstSpread, 1) << "no colour left";

    // The animated effects breathe with "Time"; pin it where each is near its strongest.
    for (const auto& shader : {scene.RainShader, scene.ChromaticAberrationShader, scene.ScanlineShader}) {
        shader->Use();
        shader->SetFloat("Time", 0.7853982f);
    }
    GlState::UseProgram(0);
    for (int effect : {3, 4, 5}) {
        const std::vector<int> shown = renderWithEffect(effect);
        EXPECT_GT(Mean(plain, shown, [](int a, int b) { return a - b; }), 2.0) << "effect " << effect;
    }
    renderWithEffect(0);
}

// ---- 6: the gun's red stencil outline, scissored to a band of the window ----

void OutlineHugsTheGunInsideTheScissorBand(Scene& base, const Frame& frame) {
    auto& scene = static_cast<SceneA01S01&>(base);
    EXPECT_EQ(scene.Objects.size(), 1u) << "only the sky is in the object list";
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(GlInteger(GL_STENCIL_WRITEMASK) & 0xFF, 0xFF) << "the next frame's stencil clear must work";

    // Outside the band only the title (bottom left) may be drawn.
    for (int y : {0, 20, 99, 980, 1040, 1079})
        for (int x = 0; x < Width; x += 3) {
            const bool titleArea = y < 100 && x < 500;
            if (!titleArea) {
                ASSERT_TRUE(IsBlack(frame.At(x, y))) << x << "," << y;
            }
        }
    bool titleDrawn = false;
    for (int y = 40; y < 90 && !titleDrawn; ++y)
        for (int x = 60; x < 300 && !titleDrawn; ++x) titleDrawn = frame.At(x, y).R > 200;
    EXPECT_TRUE(titleDrawn);

    // The gun alone, drawn the same way, gives its own pixels.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    scene.Gun->Render();
    const Frame gunOnly = ReadFrame();
    int redPixels = 0, redOnGun = 0;
    int gunMinX = Width, gunMaxX = -1, redMinX = Width, redMaxX = -1;
    for (int y = 100; y < 980; ++y)
        for (int x = 0; x < Width; ++x) {
            const bool gun = !IsBlack(gunOnly.At(x, y));
            if (gun) {
                gunMinX = std::min(gunMinX, x);
                gunMaxX = std::max(gunMaxX, x);
            }
            if (!IsRed(frame.At(x, y)) || IsRed(gunOnly.At(x, y))) continue;
            ++redPixels;
            redOnGun += gun;
            redMinX = std::min(redMinX, x);
            redMaxX = std::max(redMaxX, x);
        }
    EXPECT_GT(redPixels, 2000) << "a visible outline";
    EXPECT_EQ(redOnGun, 0) << "the outline never covers the gun";
    EXPECT_GE(redMinX, gunMinX - 30) << "the outline hugs the silhouette";
    EXPECT_LE(redMaxX, gunMaxX + 30);
}

// ---- 7 and 8: terrain under the camera ----

// Share of the lower half of the picture, seen from `eye` looking down by
// `pitch` degrees, that shows something other than the sky.
double TerrainShareLookingDown(Scene& scene, const glm::vec3& eye, float pitch) {
    const float radians = glm::radians(pitch);
    scene.MainCamera->Transform->Position = eye;
    scene.MainCamera->Front = glm::vec3(0.0f, -std::sin(radians), -std::cos(radians));
    const Frame frame = RenderAt(StartTime + FrameStep);
    const Frame sky = SkyOnly(scene);
    // By blocks of 16 x 16 pixels: where terrain and sky happen to have the
    // same colour, single pixels may match, but not a third of a block.
    int covered = 0, counted = 0;
    for (int by = 0; by < Height / 2; by += 16)
        for (int bx = 0; bx < Width; bx += 16) {
            if (bx < 700 && by < 110) continue;  // the title
            int differing = 0;
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x) differing += Difference(frame.At(x, y), sky.At(x, y)) > 24;
            ++counted;
            covered += differing * 3 > 16 * 16;
        }
    return static_cast<double>(covered) / counted;
}

// The height-map terrain lies below and around the start position.
void HeightMapTerrainFillsTheLowerHalf(Scene& scene, const Frame&) {
    EXPECT_GT(TerrainShareLookingDown(scene, scene.MainCamera->Transform->Position, 35.0f), 0.9);
}

// The noise terrain lies far below the start position, its highest point
// (for the pinned seed) at y = -265: look at it from 65 units above that.
void NoiseTerrainFillsTheLowerHalf(Scene& scene, const Frame&) {
    EXPECT_GT(TerrainShareLookingDown(scene, glm::vec3(0.0f, -200.0f, 0.0f), 60.0f), 0.9);
}

// ---- 9: fog, and guns carved from striped and checkered 3D textures ----

// Red-and-white pattern pixels within a box, and how often the pattern
// switches between red and white along rows and along columns (across the
// filtered edge between two cells, not across a gap of other colours).
struct Pattern {
    int Red = 0, White = 0, SwitchesAlongRows = 0, SwitchesAlongColumns = 0;
};
Pattern PatternIn(const Frame& frame, int x0, int y0, int x1, int y1) {
    auto kind = [&](int x, int y) {
        const Rgb p = frame.At(x, y);
        if (p.R > 180 && p.G < 90 && p.B < 90) return 1;
        if (p.R > 200 && p.G > 200 && p.B > 200) return 2;
        return 0;
    };
    // Switches along a line of pixels, `at(i)` giving the kind of the i-th.
    auto switches = [](int length, const auto& at) {
        int count = 0, last = 0, gap = 0;
        for (int i = 0; i < length; ++i) {
            const int k = at(i);
            if (k == 0) {
                if (++gap > 4) last = 0;
                continue;
            }
            count += last != 0 && last != k;
            last = k;
            gap = 0;
        }
        return count;
    };
    Pattern pattern;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int k = kind(x, y);
            pattern.Red += k == 1;
            pattern.White += k == 2;
        }
    for (int y = y0; y < y1; ++y)
        pattern.SwitchesAlongRows += switches(x1 - x0, [&](int i) { return kind(x0 + i, y); });
    for (int x = x0; x < x1; ++x)
        pattern.SwitchesAlongColumns += switches(y1 - y0, [&](int i) { return kind(x, y0 + i); });
    return pattern;
}

void FogThickensWithDistanceAndStripesAndCheckersShow(Scene& base, const Frame& frame) {
    auto& scene = static_cast<SceneA01S04&>(base);

    // The striped gun (left of centre) changes colour across its bands,
    // which run along the barrel; the checkered one (right) both ways.
    const Pattern stripes = PatternIn(frame, 0, 150, Width / 2, 540);
    const Pattern checker = PatternIn(frame, Width / 2, 150, Width, 540);
    for (const Pattern& p : {stripes, checker}) {
        EXPECT_GT(p.Red, 3000);
        EXPECT_GT(p.White, 3000);
    }
    EXPECT_GT(stripes.SwitchesAlongColumns, 3 * stripes.SwitchesAlongRows) << "bands";
    EXPECT_GT(checker.SwitchesAlongRows, checker.SwitchesAlongColumns / 3) << "squares";
    EXPECT_GT(checker.SwitchesAlongColumns, checker.SwitchesAlongRows / 3) << "squares";

    // The rim-lit sphere at the frame centre, 200 units away, keeps its own
    // colours; from 500 units further back the one there is nearly fog.
    const glm::vec3 fog = glm::vec3(0.62f, 0.67f, 0.72f) * 255.0f;
    auto distanceFromFog = [&](const Frame& f) {
        return glm::length(MeanColour(f, Width / 2 - 4, Height / 2 - 4, Width / 2 + 5, Height / 2 + 5) - fog);
    };
    const float near = distanceFromFog(frame);
    scene.MainCamera->Transform->Position.z += 500.0f;
    const float far = distanceFromFog(RenderAt(StartTime + FrameStep));
    EXPECT_GT(near, 30.0f);
    EXPECT_LT(far, near / 4.0f);
}

// ---- 1: the gun's shadow on the terrain ----

// Pixels of the start view that the gun's shadow darkens: compared with the
// same view with the gun lifted far out of the light's volume, they are
// clearly darker, and they are not the gun itself.
void GunCastsAShadowOnTheTerrain(Scene& base, const Frame& frame) {
    auto& scene = static_cast<SceneA03S01&>(base);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    scene.Gun->Render();
    const Frame gunOnly = ReadFrame();

    const glm::vec3 place = scene.Gun->Transform->Position;
    scene.Gun->Transform->Position.y += 5000.0f;
    const Frame withoutGun = RenderAt(StartTime);
    scene.Gun->Transform->Position = place;

    int shadowed = 0, lowestRow = Height;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (!IsBlack(gunOnly.At(x, y))) continue;
            const Rgb lit = withoutGun.At(x, y), now = frame.At(x, y);
            if (lit.R + lit.G + lit.B < 60) continue;  // already dark: no contrast to lose
            if (10 * (now.R + now.G + now.B) < 7 * (lit.R + lit.G + lit.B)) {
                ++shadowed;
                lowestRow = std::min(lowestRow, y);
            }
        }
    EXPECT_GT(shadowed, 1500) << "the gun's shadow shows in the start view";
    EXPECT_LT(lowestRow, PixelOf(*scene.MainCamera, place).y) << "and falls on the ground below the gun";
}

// ---- 4: the G-buffer's views, and lighting from it ----

// Tab steps through six views: each target view differs from the forward
// picture, and the deferred-lit view matches it over the guns and terrain
// (the pixels the normals view shows; the sky turns a little every frame).
// The title and view-name labels at the bottom left are left out.
void EveryGBufferViewShowsAndDeferredLightingMatchesForward(Scene& base, const Frame& forward) {
    auto& scene = static_cast<SceneA03S04&>(base);
    const Frame* surfaces = nullptr;  // the normals view, once drawn
    auto shareDiffering = [&](const Frame& other, int tolerance) {
        int differing = 0, counted = 0;
        for (int y = 160; y < Height; y += 2)
            for (int x = 0; x < Width; x += 2) {
                if (surfaces && IsBlack(surfaces->At(x, y))) continue;
                ++counted;
                differing += Difference(forward.At(x, y), other.At(x, y)) > tolerance;
            }
        return static_cast<double>(differing) / std::max(counted, 1);
    };
    std::vector<Frame> views;
    for (int k = 1; k < DeferredViewCount; ++k) {
        scene.CycleView();
        views.push_back(RenderAt(StartTime));
    }
    for (int k = 0; k + 1 < DeferredViewCount - 1; ++k)
        EXPECT_GT(shareDiffering(views[k], 30), 0.2) << "view " << k + 2;
    EXPECT_EQ(scene.CurrentView(), DeferredView::Lighting);
    surfaces = &views[1];
    // The lighting pass reads its inputs back from 16-bit float targets: a
    // level or two of difference, and a few pixels where gun parts meet.
    EXPECT_LT(shareDiffering(views.back(), 12), 0.005) << "deferred lighting matches forward";
    scene.CycleView();
    EXPECT_EQ(scene.CurrentView(), DeferredView::Forward);
}

// ---- The table ----

struct Promise {
    int Id;
    void (*Check)(Scene& scene, const Frame& startView);
};

// One row per scene.
const Promise Promises[] = {
    {0, MarqueesScrollWhileCaptionsStay},
    {1, GunCastsAShadowOnTheTerrain},
    {2, FireIsYellowWhiteAtTheBaseRedAboveAndSnowStaysWhite},
    {3, SnowflakeSpritesShowOverTheSky},
    {4, EveryGBufferViewShowsAndDeferredLightingMatchesForward},
    {5, EveryEffectChangesTheQuadAsItShould},
    {6, OutlineHugsTheGunInsideTheScissorBand},
    {7, HeightMapTerrainFillsTheLowerHalf},
    {8, NoiseTerrainFillsTheLowerHalf},
    {9, FogThickensWithDistanceAndStripesAndCheckersShow},
};

class ScenePromise : public ::testing::TestWithParam<Promise> {};

TEST_P(ScenePromise, ShowsItsTechnique) {
    const Visit& visit = Enter(GetParam().Id);
    ASSERT_NE(visit.Live, nullptr);
    GetParam().Check(*visit.Live, visit.Start);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ScenePromise, ::testing::ValuesIn(Promises),
                         [](const auto& row) { return RowName(row.param.Id); });

// A scene added to the scene table without its rows here would have no
// promise and no reference picture checked, and nothing else would notice.
TEST(ScenePromiseTable, HasOneRowOfEachKindForEverySceneOfTheSceneTable) {
    for (const SceneEntry& entry : SceneTable()) {
        const auto hasId = [&](const auto& row) { return row.Id == entry.Id; };
        EXPECT_EQ(std::count_if(std::begin(Scenes), std::end(Scenes), hasId), 1)
            << entry.ClassName << " (scene " << entry.Id << ") needs one row in Scenes";
        EXPECT_EQ(std::count_if(std::begin(Promises), std::end(Promises), hasId), 1)
            << entry.ClassName << " (scene " << entry.Id << ") needs one row in Promises";
    }
    for (const SceneInfo& info : Scenes) EXPECT_NE(FindScene(info.Id), nullptr) << "no scene " << info.Id;
    for (const Promise& promise : Promises) EXPECT_NE(FindScene(promise.Id), nullptr) << "no scene " << promise.Id;
}

}  // namespace

// ---- Reference images ----

namespace {

// A stored picture: "scene<N>" is scene N's start view, "scene<N>-<view>"
// another view of it.
fs::path ReferencePath(const std::string& name) { return fs::path(TEST_DATA_DIR) / "reference" / (name + ".png"); }
std::string StartViewName(int id) { return "scene" + std::to_string(id); }

// How a thumbnail differs from its reference, and whether that is close enough.
struct Comparison {
    double OverTolerance = 0.0;  // share of pixels with a channel off by more than PixelTolerance
    int Worst = 0;               // largest difference of one channel
    double Mean = 0.0;           // mean per-channel difference over the picture
    double WorstTile = 0.0;      // the same over the tile (TileWidth x TileHeight) where it is largest

    bool Passes() const {
        return OverTolerance <= AllowedOverTolerance && Mean <= MeanBound && WorstTile <= TileMeanBound;
    }
    std::string Describe() const {
        char text[200];
        std::snprintf(text, sizeof text,
                      "%.2f%% of the pixels over %d (worst %d; at most %.1f%%), mean difference %.2f (at most %.1f), "
                      "worst tile %.2f (at most %.1f)",
                      OverTolerance * 100.0, PixelTolerance, Worst, AllowedOverTolerance * 100.0, Mean, MeanBound,
                      WorstTile, TileMeanBound);
        return text;
    }

    // Mean per-channel difference, out of 255, the whole thumbnail may show.
    // The same build draws the same picture (0.04 at most over the ten start
    // views); a picture that is right but drawn a little differently (another
    // rasteriser or font build, the snow's flakes placed anew) differs along
    // edges and in small features only: 0.43 for a reference three days older
    // than a change to the snow. A shift of a whole surface's colour moves it
    // by more: the sky 16 levels brighter in scene 1 measures 1.18.
    static constexpr double MeanBound = 0.5;
    // The same over each of 8 x 5 tiles of 30 x 27 thumbnail pixels: a small
    // feature missing (the title, an outline) changes a few percent of the
    // picture by a lot, which the whole picture's mean dilutes and one tile
    // does not (the title missing in scene 7: 3.92). The same build measures
    // 0.63 at most.
    static constexpr double TileMeanBound = 2.5;
    static constexpr int TileWidth = 30, TileHeight = 27;
};

Comparison Compare(const std::vector<unsigned char>& expected, const std::vector<unsigned char>& actual) {
    constexpr int TilesAcross = ThumbWidth / Comparison::TileWidth, TilesDown = ThumbHeight / Comparison::TileHeight;
    static_assert(TilesAcross * Comparison::TileWidth == ThumbWidth);
    static_assert(TilesDown * Comparison::TileHeight == ThumbHeight);
    Comparison result;
    std::array<double, TilesAcross * TilesDown> tiles{};
    size_t over = 0;
    double sum = 0.0;
    for (int y = 0; y < ThumbHeight; ++y)
        for (int x = 0; x < ThumbWidth; ++x) {
            const size_t i = 3 * (static_cast<size_t>(y) * ThumbWidth + x);
            int largest = 0, total = 0;
            for (size_t c = 0; c < 3; ++c) {
                const int difference = std::abs(actual[i + c] - expected[i + c]);
                largest = std::max(largest, difference);
                total += difference;
            }
            result.Worst = std::max(result.Worst, largest);
            over += largest > PixelTolerance;
            sum += total / 3.0;
            tiles[(y / Comparison::TileHeight) * TilesAcross + x / Comparison::TileWidth] += total / 3.0;
        }
    result.OverTolerance = static_cast<double>(over) / (ThumbWidth * ThumbHeight);
    result.Mean = sum / (ThumbWidth * ThumbHeight);
    result.WorstTile = *std::max_element(tiles.begin(), tiles.end()) / (Comparison::TileWidth * Comparison::TileHeight);
    return result;
}

// The reference picture `name`, RGB top row first; empty, with `why` set, when there is none to compare with.
std::vector<unsigned char> LoadReference(const std::string& name, std::string& why) {
    const fs::path reference = ReferencePath(name);
    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load(0);  // the texture loader leaves it on
    unsigned char* loaded = stbi_load(reference.c_str(), &w, &h, &channels, 3);
    if (!loaded) {
        why = "no reference image " + reference.string() + "; tools/update_references.sh writes it";
        return {};
    }
    std::vector<unsigned char> expected(loaded, loaded + w * h * 3);
    stbi_image_free(loaded);
    if (w != ThumbWidth || h != ThumbHeight) {
        why = reference.string() + " is not 240 x 135";
        return {};
    }
    return expected;
}

// Empty when `actual` (a thumbnail) matches the reference picture `name`;
// otherwise why not, with the picture kept for a person.
std::string ReferenceMismatch(const std::string& name, const std::vector<unsigned char>& actual) {
    std::string why;
    const std::vector<unsigned char> expected = LoadReference(name, why);
    if (expected.empty()) return why;
    const Comparison comparison = Compare(expected, actual);
    if (comparison.Passes()) return "";
    // Kept for a person to compare with the reference.
    TemporaryFolder failed(name + "-actual");
    failed.Keep();
    const fs::path saved = failed / "actual.png";
    stbi_flip_vertically_on_write(0);
    stbi_write_png(saved.c_str(), ThumbWidth, ThumbHeight, 3, actual.data(), ThumbWidth * 3);
    return comparison.Describe() + " against " + ReferencePath(name).string() + "; this run's picture is " +
           saved.string() + ". If the change is meant, tools/update_references.sh rewrites it.";
}

const Promise& PromiseOf(int id) {
    for (const Promise& promise : Promises)
        if (promise.Id == id) return promise;
    static const Promise none{-1, [](Scene&, const Frame&) { ADD_FAILURE() << "no promise row"; }};
    return none;
}

// Compares `actual`, a picture of scene `id`, with the reference `name`; in
// update mode (RENDERDEMO_UPDATE_REFERENCES set) writes it instead, but only
// when the scene's promise row holds: a picture that has lost its technique
// is never stored as the one to match.
void CheckAgainstReference(const std::string& name, int id, const std::vector<unsigned char>& actual) {
    if (!std::getenv("RENDERDEMO_UPDATE_REFERENCES")) {
        const std::string mismatch = ReferenceMismatch(name, actual);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
        std::string why;
        if (const std::vector<unsigned char> expected = LoadReference(name, why); !expected.empty())
            std::printf("%s: %s\n", name.c_str(), Compare(expected, actual).Describe().c_str());
        return;
    }
    const Visit& visit = Enter(id);
    PromiseOf(id).Check(*visit.Live, visit.Start);
    BackToStart(visit);
    if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << ReferencePath(name) << " not written: scene " << id << " breaks its promise";
        return;
    }
    const fs::path reference = ReferencePath(name);
    fs::create_directories(reference.parent_path());
    stbi_flip_vertically_on_write(0);
    ASSERT_TRUE(stbi_write_png(reference.c_str(), ThumbWidth, ThumbHeight, 3, actual.data(), ThumbWidth * 3))
        << reference;
    std::printf("wrote %s\n", reference.c_str());
}

class SceneReference : public ::testing::TestWithParam<SceneInfo> {};

TEST_P(SceneReference, StartViewMatchesItsReferenceImage) {
    const int id = GetParam().Id;
    CheckAgainstReference(StartViewName(id), id, ThumbnailOf(id));
}

INSTANTIATE_TEST_SUITE_P(AllScenes, SceneReference, ::testing::ValuesIn(Scenes),
                         [](const auto& row) { return RowName(row.param.Id); });

// Scene 4 draws its G-buffer only into its other views: the normals view
// has a picture of its own, so a target drawn wrongly shows.
constexpr const char* NormalsViewName = "scene4-normals";

Frame NormalsView(const Visit& visit) {
    SceneSettings& settings = visit.Live->Controls();
    BackToStart(visit);
    settings.Set("View", static_cast<int>(DeferredView::Normals));
    const Frame frame = RenderAt(StartTime);
    settings.Reset();
    return frame;
}

TEST(SceneViewReference, Scene4_NormalsViewMatchesItsReferenceImage) {
    const std::vector<unsigned char> actual = Thumbnail(NormalsView(Enter(4)));
    CheckAgainstReference(NormalsViewName, 4, actual);
}

// ---- Faults a wrong picture would show, which the comparison must catch ----

// Each row draws a real scene with one fault, as it shows at the start view,
// and puts the scene back as it was.
struct Fault {
    const char* Name;
    int Id;
    const char* Reference;  // empty: the scene's start view
    Frame (*Draw)(const Visit& visit);
};

// The start view with one setting changed.
Frame WithSetting(const Visit& visit, const char* label, const SceneSettings::Value& value) {
    SceneSettings& settings = visit.Live->Controls();
    BackToStart(visit);
    EXPECT_TRUE(settings.Set(label, value)) << label;
    const Frame frame = RenderAt(StartTime);
    settings.Reset();
    return frame;
}

// The start view with every pixel that shows the sky 16 levels brighter.
Frame SkyBrighter(const Visit& visit) {
    Frame frame = visit.Start;
    const Frame sky = SkyOnly(*visit.Live);
    for (size_t i = 0; i < frame.Rgba.size(); i += 4)
        if (std::equal(&frame.Rgba[i], &frame.Rgba[i + 3], &sky.Rgba[i]))
            for (size_t c = 0; c < 3; ++c)
                frame.Rgba[i + c] = static_cast<unsigned char>(std::min(255, frame.Rgba[i + c] + 16));
    return frame;
}

// The start view drawn without the scene's title.
Frame TitleMissing(const Visit& visit) {
    std::vector<std::shared_ptr<TextLabel>>& labels = visit.Live->Labels;
    const auto title =
        std::find_if(labels.begin(), labels.end(), [](const auto& label) { return label->Position == TitlePosition; });
    EXPECT_NE(title, labels.end()) << "the scene has a title";
    if (title == labels.end()) return visit.Start;
    const std::shared_ptr<TextLabel> kept = *title;
    const auto place = labels.erase(title);
    BackToStart(visit);
    const Frame frame = RenderAt(StartTime);
    labels.insert(place, kept);
    return frame;
}

// The normals view with the normals target black: the view shows it alone.
Frame NormalsTargetBlack(const Visit& visit) {
    auto& scene = static_cast<SceneA03S04&>(*visit.Live);
    Framebuffer black(GL_COLOR_ATTACHMENT0);
    black.Bind();
    black.Clear();
    black.Unbind();
    std::shared_ptr<Texture>& normals = scene.ViewQuad->Textures.at(1);
    const std::shared_ptr<Texture> kept = normals;
    normals = black.TargetTexture;
    const Frame frame = NormalsView(visit);
    normals = kept;
    return frame;
}

const Fault Faults[] = {
    {"SkyBrighterBy16", 1, "", SkyBrighter},
    {"FogOff", 9, "", [](const Visit& v) { return WithSetting(v, "Fog density", 0.0f); }},
    {"TitleMissing", 7, "", TitleMissing},
    {"OutlineMissing", 6, "", [](const Visit& v) { return WithSetting(v, "Outline width", 0.0f); }},
    {"ShadowMapIgnored", 1, "", [](const Visit& v) { return WithSetting(v, "Shadows", false); }},
    {"NormalsTargetBlack", 4, NormalsViewName, NormalsTargetBlack},
};

class KnownFault : public ::testing::TestWithParam<Fault> {};

TEST_P(KnownFault, FailsTheReferenceComparison) {
    const Fault& fault = GetParam();
    const std::string name = *fault.Reference ? fault.Reference : StartViewName(fault.Id);
    std::string why;
    const std::vector<unsigned char> expected = LoadReference(name, why);
    ASSERT_FALSE(expected.empty()) << why;
    const Comparison comparison = Compare(expected, Thumbnail(fault.Draw(Enter(fault.Id))));
    EXPECT_FALSE(comparison.Passes()) << fault.Name << " passes: " << comparison.Describe();
    // The margins, for a person weighing the bounds.
    std::printf("%s in %s: %s\n", fault.Name, name.c_str(), comparison.Describe().c_str());
}

INSTANTIATE_TEST_SUITE_P(Faults, KnownFault, ::testing::ValuesIn(Faults),
                         [](const auto& row) { return std::string(row.param.Name); });

}  // namespace

// ---- Settings: every control changes its part of the picture ----
//
// One table of rows per scene. Each row starts from the designed values,
// sets one control (or presses a button), renders the start view again and
// checks the probe region changed as the control says. After the rows,
// Reset, and the start view must match the reference image again. Every
// control a scene declares has a row: a control added without one fails.

namespace {

// A rectangle of window pixels, x right and y up from the bottom-left, ends excluded.
struct Region {
    int X0 = 0, Y0 = 0, X1 = Width, Y1 = Height;
};
constexpr Region WholeWindow{};

enum class Expect {
    Changes,   // the mean per-channel difference from the designed picture is at least Amount
    Brighter,  // the mean brightness (0-255) rises by at least Amount
    Darker,    // the mean brightness falls by at least Amount
    Nothing,   // the designed picture drawn again: every other row's measure stays well under its Amount
};

struct ControlRow {
    const char* Label;
    // The value the row sets; empty for a button, which the row presses.
    std::optional<SceneSettings::Value> Set;
    Region Probe;
    Expect Change = Expect::Changes;
    double Amount = 4.0;
    // Runs before the row's frame, after the control is set: for rows that
    // need a step of their own (frames to let a change show).
    void (*Prepare)(Scene&) = nullptr;
};

struct ControlTable {
    int Id;
    std::vector<ControlRow> Rows;
};

// Each table's row that changes nothing: the same frame as the designed
// one, drawn again (after `prepare`, the steps the other rows take to get
// back to the designed frame). What the other rows measure on it is what
// they would measure with a control that does nothing.
ControlRow NothingChanged(void (*prepare)(Scene&) = nullptr) {
    return {"nothing changed", std::nullopt, WholeWindow, Expect::Nothing, 0.0, prepare};
}
// How far above what the "nothing changed" row measures a row's Amount must sit.
constexpr double Headroom = 3.0;

double MeanBrightness(const Frame& frame, Region r) {
    double sum = 0.0;
    for (int y = r.Y0; y < r.Y1; ++y)
        for (int x = r.X0; x < r.X1; ++x) {
            const Rgb p = frame.At(x, y);
            sum += (p.R + p.G + p.B) / 3.0;
        }
    return sum / std::max(1, (r.X1 - r.X0) * (r.Y1 - r.Y0));
}

double MeanDifference(const Frame& a, const Frame& b, Region r) {
    double sum = 0.0;
    for (int y = r.Y0; y < r.Y1; ++y)
        for (int x = r.X0; x < r.X1; ++x) sum += Difference(a.At(x, y), b.At(x, y)) / 3.0;
    return sum / std::max(1, (r.X1 - r.X0) * (r.Y1 - r.Y0));
}

// What `row` measures between the designed frame and a changed one.
double Measure(const ControlRow& row, const Frame& designed, const Frame& changed) {
    switch (row.Change) {
        case Expect::Brighter:
            return MeanBrightness(changed, row.Probe) - MeanBrightness(designed, row.Probe);
        case Expect::Darker:
            return MeanBrightness(designed, row.Probe) - MeanBrightness(changed, row.Probe);
        default:
            return MeanDifference(designed, changed, row.Probe);
    }
}

// clang-format off
const ControlTable ControlTables[] = {
    // Scene 0: the test bench. The marquees scroll through the band at the
    // left, a cycle every two seconds: at 1.5 times the speed the start view
    // shows them half a cycle on. The pause row pauses a second before the
    // start view, so that view shows the labels and shapes where they were then.
    {0, {
        NothingChanged(),
        {"Label speed", 1.5f, {100, 320, 800, 600}, Expect::Changes, 2.5},
        {"Pause", true, {100, 320, 800, 600}, Expect::Changes, 15.0,
         [](Scene& scene) {
             auto& bench = static_cast<SceneTesting&>(scene);
             bench.Paused = false;
             PinClock(scene, StartTime - 1.0);
             scene.Update();
             bench.Paused = true;
         }},
    }},

    // Scene 1: shadow mapping. The probes leave out the gun (top right) and
    // its shadow (bottom left).
    {1, {
        NothingChanged(),
        {"Shadows", false, {700, 260, 1150, 620}, Expect::Brighter, 4.0},
        {"Show shadow map", true, {1424, 16, 1904, 286}, Expect::Changes, 40.0},
        {"PCF filtering", false, {0, 260, 1250, 1080}, Expect::Changes, 0.3},
        {"Depth bias", 0.0f, {0, 260, 1250, 1080}, Expect::Darker, 3.0},
        {"Normal offset", 0.0f, {0, 260, 1250, 1080}, Expect::Darker, 0.8},
        {"Light azimuth", 90.0f * DegToRad, {0, 260, 1250, 1080}, Expect::Changes, 12.0},
        {"Light elevation", 15.0f * DegToRad, {0, 260, 1250, 1080}, Expect::Darker, 6.0},
        {"Shadow map size", 512, {0, 260, 1250, 1080}, Expect::Changes, 1.0},
        {"Terrain detail", 64.0f, WholeWindow, Expect::Changes, 10.0},
        {"Light view", true, WholeWindow, Expect::Changes, 10.0},
    }},

    // Scene 2: CPU particles. The fire stands at the frame's centre, the
    // snow to the right. Rows restart the systems and run the frames the
    // start view had (a paused scene stays as restarted); the last row leaves
    // them settled and paused for the check after Reset.
    {2, {
        NothingChanged(CpuParticlesAsDesigned),
        {"Restart", std::nullopt, {1300, 400, 1920, 720}, Expect::Changes, 30.0},
        {"Fire", false, {920, 500, 1000, 640}, Expect::Darker, 5.0, CpuParticlesAsDesigned},
        {"Snow", false, {1300, 400, 1920, 720}, Expect::Darker, 30.0, CpuParticlesAsDesigned},
        {"Gravity", 6.0f, {920, 500, 1000, 640}, Expect::Changes, 6.0, CpuParticlesAsDesigned},
        {"Emission rate", 3.0f, {1300, 400, 1920, 720}, Expect::Brighter, 15.0, CpuParticlesAsDesigned},
        {"Pause", true, {1300, 400, 1920, 720}, Expect::Changes, 30.0, CpuParticlesAsDesigned},
        {"Pause", true, {920, 500, 1000, 640}, Expect::Changes, 0.5, CpuParticlesSettledThenPaused},
    }},

    // Scene 3: GPU particles. The fountain rises from the frame's centre
    // over the upper half; rows as in scene 2.
    {3, {
        NothingChanged(GpuParticlesAsDesigned),
        {"Restart", std::nullopt, {480, 720, 1440, 1080}, Expect::Darker, 8.0},
        {"Particle count", 128000, {480, 720, 1440, 1080}, Expect::Darker, 4.0, GpuParticlesAsDesigned},
        {"Gravity", 25.0f, {480, 720, 1440, 1080}, Expect::Changes, 10.0, GpuParticlesAsDesigned},
        {"Simulation step", 0.01f, {480, 720, 1440, 1080}, Expect::Darker, 2.5, GpuParticlesAsDesigned},
        // Splatted, the flakes cover what the sprites cover; only where they
        // overlap is the colour a mean rather than the last flake drawn.
        {"Compute splatting", true, {480, 720, 1440, 1080}, Expect::Changes, 0.8, GpuParticlesAsDesigned},
        {"Pause", true, {480, 720, 1440, 1080}, Expect::Darker, 8.0, GpuParticlesAsDesigned},
        {"Pause", true, {480, 720, 1440, 1080}, Expect::Changes, 2.5, GpuParticlesSettledThenPaused},
    }},

    // Scene 4: deferred rendering. The views as the list picks them; the
    // lighting view matches the forward picture, so its row reads the label
    // naming it. The light's marker is looked for against the sky, where
    // moving the light changes nothing else; the depth view's far distance
    // in the grid's depth quarter, over the gun (white at the designed
    // distance, black when everything lies beyond it).
    {4, {
        NothingChanged(),
        {"View", 1, WholeWindow, Expect::Changes, 60.0},
        {"View", 2, WholeWindow, Expect::Changes, 60.0},
        {"View", 3, WholeWindow, Expect::Changes, 60.0},
        {"View", 4, WholeWindow, Expect::Changes, 60.0},
        {"View", 5, {60, 5, 800, 30}, Expect::Changes, 10.0},
        {"Point light colour", glm::vec3(1.0f, 0.0f, 0.0f), {480, 200, 1440, 540}, Expect::Changes, 4.0},
        {"Point light position", glm::vec3(-300.0f, 100.0f, 100.0f), {900, 440, 1400, 500}, Expect::Changes, 5.0},
        {"Show light position", true, {940, 910, 980, 950}, Expect::Changes, 40.0,
         [](Scene& s) { s.Controls().Set("Point light position", glm::vec3(0.0f, 60.0f, -100.0f)); }},
        {"Depth view far distance", 100.0f, {1300, 225, 1660, 245}, Expect::Darker, 40.0,
         [](Scene& s) { s.Controls().Set("View", 4); }},
        {"Terrain detail", 64.0f, WholeWindow, Expect::Changes, 1.0},
    }},

    // Scene 5: frame-buffer post-processing, probed on the screen quad. A
    // strength row shows its effect first, so its amount is set above what
    // that effect draws at its designed strength where one region can tell
    // them apart (the aberration; the scan lines in a band where ten lines
    // put a dark one); more rain is checked against less in the scene's own test.
    {5, {
        NothingChanged(),
        {"Effect", 1, {690, 400, 1230, 680}, Expect::Changes, 40.0},
        {"Effect", 2, {690, 400, 1230, 680}, Expect::Changes, 5.0},
        // The designed offset differs from the plain copy by 3.9 here, 0.06 by 9.4.
        {"Aberration offset", 0.06f, {690, 400, 1230, 680}, Expect::Changes, 6.5,
         [](Scene& s) { s.Controls().Set("Effect", 5); }},
        // Darker than the plain copy by 83 with the designed 270 lines, by 121 with ten.
        {"Scan-line count", 10, {690, 658, 1230, 665}, Expect::Darker, 100.0,
         [](Scene& s) { s.Controls().Set("Effect", 4); }},
        {"Rain amount", 1.0f, {690, 400, 1230, 680}, Expect::Changes, 8.0,
         [](Scene& s) { s.Controls().Set("Effect", 3); }},
        {"Off-screen camera position", glm::vec3(0.0f, 150.0f, 200.0f), {690, 400, 1230, 680}, Expect::Changes, 3.0},
        {"Off-screen camera turn", 0.5f, {690, 400, 1230, 680}, Expect::Changes, 8.0},
        {"Terrain detail", 64.0f, WholeWindow, Expect::Changes, 0.5},
    }},

    // Scene 6: rim light and outline. The gun with its outline lies in
    // {180, 700, 880, 985}; the scissor band keeps 100 rows free at the bottom and the top.
    {6, {
        NothingChanged(),
        {"Rim strength", 2.0f, {180, 700, 880, 985}, Expect::Brighter, 1.3},
        {"Rim power", 1.0f, {180, 700, 880, 985}, Expect::Brighter, 1.5},
        {"Outline width", 0.1f, {180, 700, 880, 985}, Expect::Changes, 12.0},
        {"Outline colour", glm::vec3(0.0f, 1.0f, 0.0f), {180, 700, 880, 985}, Expect::Changes, 8.0},
        {"Scissor band", false, {0, 980, 1920, 1080}, Expect::Brighter, 60.0},
        {"Scissor margin", 300, {0, 100, 1920, 300}, Expect::Darker, 40.0},
    }},

    // Scene 7: height-map terrain. The plain ahead is the sky's picture; the
    // terrain is the two steep slopes in the lower corners (light dirt and
    // stone on the left, dirt on the right) and a patch of grass at the foot
    // of the left one. The rows stay few: the sky turns a little every frame.
    {7, {
        NothingChanged(),
        {"Height scale", 0.5f, {1560, 0, Width, 400}, Expect::Changes, 20.0},
        {"Grass to dirt", -100.0f, {440, 0, 540, 30}, Expect::Changes, 3.0},
        {"Dirt to light dirt", -100.0f, {0, 0, 660, 300}, Expect::Changes, 10.0},
        {"Light dirt to snow", -100.0f, {0, 0, 660, 300}, Expect::Brighter, 30.0},
        {"Band blend", 150.0f, {0, 0, 660, 300}, Expect::Changes, 3.5},
        {"Wireframe", true, WholeWindow, Expect::Changes, 10.0},
        {"Terrain detail", 64.0f, WholeWindow, Expect::Changes, 1.8},
    }},

    // Scene 8: noise terrain. The start view shows the map's image on the
    // quad at the centre (the terrain lies far below, out of view); every
    // control makes a new map. Its terrain is checked in the scene's own test.
    {8, {
        NothingChanged(),
        {"Seed offset", 12345, {660, 240, 1260, 840}, Expect::Changes, 20.0},
        {"Octaves", 1, {660, 240, 1260, 840}, Expect::Changes, 10.0},
        {"Frequency", 0.02f, {660, 240, 1260, 840}, Expect::Changes, 20.0},
        {"Generate", std::nullopt, {660, 240, 1260, 840}, Expect::Changes, 20.0},
    }},

    // Scene 9: 3D textures and fog. The fog covers the lit models and the
    // sky over the whole window. The stripes (8 of 64 texels, 0.125 units a
    // period) move with the clock: at 0.9 times the speed they stand 0.6 of a
    // period away from the designed place at the start view.
    {9, {
        NothingChanged(),
        {"Fog density", 0.0f, WholeWindow, Expect::Changes, 20.0},
        {"Fog colour", glm::vec3(0.9f, 0.3f, 0.2f), WholeWindow, Expect::Changes, 30.0},
        {"Stripe speed", 0.9f, {200, 300, 860, 550}, Expect::Changes, 15.0},
    }},
};
// clang-format on

const ControlTable& ControlsOf(int id) {
    for (const ControlTable& table : ControlTables)
        if (table.Id == id) return table;
    static const ControlTable none{-1, {}};
    return none;
}

class SceneControls : public ::testing::TestWithParam<SceneInfo> {};

TEST_P(SceneControls, EachControlChangesItsRegionAndResetBringsBackTheReference) {
    const int id = GetParam().Id;
    Visit& visit = Enter(id);
    Scene& scene = *visit.Live;
    SceneSettings& settings = scene.Controls();
    const ControlTable& table = ControlsOf(id);

    // Every control the scene declares has a row.
    for (const SceneSettings::Control& control : settings.All()) {
        if (control.Type == SceneSettings::Kind::Text) continue;
        const bool tested = std::any_of(table.Rows.begin(), table.Rows.end(),
                                        [&](const ControlRow& row) { return control.Label == row.Label; });
        EXPECT_TRUE(tested) << "scene " << id << " declares \"" << control.Label << "\" but no row sets it";
    }
    if (table.Rows.empty()) return;

    // The designed picture at the rows' clock: the start view again. Every
    // row starts from the start view's placement (BackToStart).
    BackToStart(visit);
    const Frame designed = RenderAt(StartTime);
    std::optional<Frame> unchanged;
    for (const ControlRow& row : table.Rows) {
        SCOPED_TRACE(row.Label);
        settings.Reset();
        BackToStart(visit);
        if (row.Change == Expect::Nothing)
            ;
        else if (row.Set)
            ASSERT_TRUE(settings.Set(row.Label, *row.Set)) << "no control \"" << row.Label << "\" of that type";
        else
            ASSERT_TRUE(settings.Press(row.Label)) << "no button \"" << row.Label << "\"";
        if (row.Prepare) row.Prepare(scene);
        Frame changed = RenderAt(StartTime);
        if (row.Change == Expect::Nothing)
            unchanged = std::move(changed);
        else
            EXPECT_GE(Measure(row, designed, changed), row.Amount);
    }
    ASSERT_TRUE(unchanged) << "scene " << id << "'s table has no \"nothing changed\" row";
    double largest = 0.0;
    for (const ControlRow& row : table.Rows) {
        if (row.Change == Expect::Nothing) continue;
        const double still = std::abs(Measure(row, designed, *unchanged));
        largest = std::max(largest, still / row.Amount);
        EXPECT_LE(Headroom * still, row.Amount)
            << row.Label << ": the same frame drawn twice already measures " << still;
    }
    std::printf("scene %d: with nothing changed, each row measures at most %.3f of its amount\n", id, largest);
    settings.Reset();
    BackToStart(visit);
    const std::string mismatch = ReferenceMismatch(StartViewName(id), Thumbnail(RenderAt(StartTime)));
    EXPECT_TRUE(mismatch.empty()) << "after Reset: " << mismatch;
    EXPECT_FALSE(settings.Rebuilding()) << "the frame after Reset rebuilt what Reset changed";
}

INSTANTIATE_TEST_SUITE_P(AllScenes, SceneControls, ::testing::ValuesIn(Scenes),
                         [](const auto& row) { return RowName(row.param.Id); });

}  // namespace
