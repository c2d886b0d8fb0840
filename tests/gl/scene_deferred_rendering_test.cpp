#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "core/Log.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Mesh.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "scenes/SceneA03S04.h"
#include "terrain/HeightMap.h"

namespace {

constexpr int W = 1920;
constexpr int H = 1080;
constexpr double FixedClock = 5.0;
// Rows at the bottom of the frame where the title and the view's name are drawn.
constexpr int LabelRows = 100;

// A grass plain (world height -250) with gentle swells, and a ridge behind
// the guns that rises through dirt to snow on steep, stony flanks: every
// ground the terrain shader blends, seen from above.
std::string HillyTerrain() {
    std::vector<unsigned char> samples(512 * 512);
    for (int row = 0; row < 512; ++row)
        for (int column = 0; column < 512; ++column) {
            // World x and z of the sample once the scene has placed the terrain.
            const double x = column - 255.5 + 100.0, z = 255.5 - row + 100.0;
            const double swell = 2.0 * std::sin(x / 40.0) * std::cos(z / 45.0);
            const double dx = (x - 120.0) / 90.0, dz = (z + 90.0) / 45.0;
            const double ridge = 52.0 * std::exp(-(dx * dx + dz * dz));
            samples[static_cast<size_t>(row) * 512 + static_cast<size_t>(column)] =
                static_cast<unsigned char>(std::lround(90.0 + swell + ridge));
        }
    return WriteHeightFile(RunFolder().File("deferred-hills.raw"), samples);
}

using Frame = std::vector<unsigned char>;

// RGBA float texels of a G-buffer colour target, bottom row first like the frame.
std::vector<float> Texels(const Texture& texture) {
    std::vector<float> texels(static_cast<size_t>(W) * H * 4);
    glBindTexture(GL_TEXTURE_2D, texture.Id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

struct GBufferContents {
    std::vector<float> Position, Normal, Albedo;

    explicit GBufferContents(const GeometryBuffer& gbuffer)
        : Position(Texels(*gbuffer.ColorTextures[0])),
          Normal(Texels(*gbuffer.ColorTextures[1])),
          Albedo(Texels(*gbuffer.ColorTextures[2])) {}

    int Material(size_t pixel) const { return static_cast<int>(std::lround(Normal[4 * pixel + 3])); }
    glm::vec3 At(const std::vector<float>& target, size_t pixel) const {
        return glm::vec3(target[4 * pixel], target[4 * pixel + 1], target[4 * pixel + 2]);
    }
};

glm::vec3 Rgb(const Frame& frame, size_t pixel) {
    return glm::vec3(frame[4 * pixel], frame[4 * pixel + 1], frame[4 * pixel + 2]);
}

float MaxChannelGap(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 gap = glm::abs(a - b);
    return std::max({gap.x, gap.y, gap.z});
}

// Whether a pixel is where a label may be drawn over the picture.
bool UnderLabel(size_t pixel) { return static_cast<int>(pixel) / W < LabelRows; }

class DeferredViews : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scene = std::make_shared<SceneA03S04>();
        scene->TerrainFile = HillyTerrain();
        CurrentScene = scene;
        Log::Capture log;
        scene->Init();
        const std::string output = log.Out();
        EXPECT_EQ(output.find("not found"), std::string::npos) << "every uniform the scene sets exists:\n" << output;
        // Over the gun grid towards the ridge, so guns and every kind of ground fill the frame.
        const glm::vec3 eye(150.0f, 170.0f, 560.0f), target(150.0f, -170.0f, 40.0f);
        scene->MainCamera->Transform->Position = eye;
        scene->MainCamera->Front = glm::normalize(target - eye);
    }
    static void TearDownTestSuite() {
        ResetSceneGlobals();
        scene.reset();
    }
    void SetUp() override { CurrentScene = scene; }

    static void Show(DeferredView view) {
        while (scene->CurrentView() != view) scene->CycleView();
    }
    // One frame of `view` with the clock fixed, as the frame loop draws it.
    static Frame Draw(DeferredView view) {
        Show(view);
        glfwSetTime(FixedClock);
        scene->Update();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        scene->Render();
        return ReadFramePixels();
    }

    static inline std::shared_ptr<SceneA03S04> scene;
};

// The line under the title for a view: none for the forward view.
std::string ViewLine(DeferredView view) { return view == DeferredView::Forward ? "" : DeferredViewName(view); }

// ---- Tab ----

TEST_F(DeferredViews, TabStepsThroughTheSixViewsInOrderAndWrapsToForward) {
    Show(DeferredView::Forward);
    const std::array<DeferredView, 7> order{DeferredView::Position, DeferredView::Normals,  DeferredView::Albedo,
                                            DeferredView::Targets,  DeferredView::Lighting, DeferredView::Forward,
                                            DeferredView::Position};
    std::vector<std::string> names;
    for (DeferredView expected : order) {
        scene->InputController->OnKey(MainWindow, GLFW_KEY_TAB, 0, GLFW_PRESS, 0);
        scene->InputController->OnKey(MainWindow, GLFW_KEY_TAB, 0, GLFW_RELEASE, 0);
        ASSERT_EQ(scene->CurrentView(), expected) << "after " << names.size() + 1 << " presses";
        EXPECT_EQ(scene->ViewLabel->Text, ViewLine(expected));
        EXPECT_EQ(scene->Labels[0]->Text, "Demo 3, Scene 4: Deferred Rendering") << "the title stays first";
        if (expected == DeferredView::Lighting) {
            EXPECT_EQ(scene->ViewQuad->ObjectShader, scene->LightingShader);
        } else if (expected != DeferredView::Forward) {
            EXPECT_EQ(scene->ViewQuad->ObjectShader, scene->GBufferViewShader);
        }
        names.push_back(scene->ViewLabel->Text);
    }
    std::sort(names.begin(), names.begin() + 6);
    EXPECT_EQ(std::unique(names.begin(), names.begin() + 6), names.begin() + 6) << "six different names";
}

// The panel's list of views and Tab step the same index: the list shows
// where Tab left it, and a view picked in the list is drawn from the next
// frame, and Tab goes on from there.
TEST_F(DeferredViews, TheViewListAndTabStayInStep) {
    Show(DeferredView::Forward);  // the designed view, should the list be declared now
    SceneSettings& settings = scene->Controls();
    const SceneSettings::Control* list = settings.Find("View");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Choices.size(), static_cast<size_t>(DeferredViewCount));
    settings.Reset();
    for (int k = 1; k <= DeferredViewCount; ++k) {
        scene->OnTab();
        EXPECT_EQ(list->Current(), SceneSettings::Value(k % DeferredViewCount)) << "after " << k << " presses";
    }
    for (int picked : {4, 1, 5, 0, 3}) {
        ASSERT_TRUE(settings.Set("View", picked));
        scene->Update();
        const auto view = static_cast<DeferredView>(picked);
        EXPECT_EQ(scene->CurrentView(), view);
        EXPECT_EQ(scene->ViewLabel->Text, ViewLine(view));
        if (view != DeferredView::Forward) {
            EXPECT_EQ(scene->ViewQuad->ObjectShader,
                      view == DeferredView::Lighting ? scene->LightingShader : scene->GBufferViewShader);
        }
        scene->OnTab();
        EXPECT_EQ(scene->CurrentView(), static_cast<DeferredView>((picked + 1) % DeferredViewCount));
        EXPECT_EQ(list->Current(), SceneSettings::Value((picked + 1) % DeferredViewCount));
    }
    settings.Reset();
    scene->Update();
    EXPECT_EQ(scene->CurrentView(), DeferredView::Forward);
    EXPECT_EQ(scene->ViewLabel->Text, "") << "the forward view is the scene's own picture: no line names it";
}

// Window pixel (x right, y up) where `world` is seen by the scene's camera.
glm::ivec2 PixelOf(const SceneA03S04& scene, const glm::vec3& world) {
    const glm::vec4 clip = scene.MainCamera->Projection * scene.MainCamera->View * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return glm::ivec2((ndc * 0.5f + 0.5f) * glm::vec2(W, H));
}

// The marker stands where the point light is, in its colour, only when
// asked for, and the light itself follows the controls in the forward and
// the deferred-lit picture alike.
TEST_F(DeferredViews, LightMarkerShowsThePointLightWhereItStandsInItsColour) {
    Show(DeferredView::Forward);
    SceneSettings& settings = scene->Controls();
    settings.Reset();
    const glm::vec3 eye = scene->MainCamera->Transform->Position;
    const glm::vec3 place = eye + 200.0f * scene->MainCamera->Front + glm::vec3(30.0f, 10.0f, 0.0f);
    const glm::vec3 orange(1.0f, 0.5f, 0.0f);
    ASSERT_TRUE(settings.Set("Point light position", place));
    ASSERT_TRUE(settings.Set("Point light colour", orange));
    for (DeferredView view : {DeferredView::Forward, DeferredView::Lighting}) {
        SCOPED_TRACE(DeferredViewName(view));
        ASSERT_TRUE(settings.Set("Show light position", false));
        const Frame hidden = Draw(view);
        ASSERT_TRUE(settings.Set("Show light position", true));
        const Frame shown = Draw(view);
        ASSERT_EQ(scene->Lights->PointLights[0]->Position, place);
        ASSERT_EQ(scene->Lights->PointLights[0]->Color, orange);

        const glm::ivec2 centre = PixelOf(*scene, place);
        ASSERT_TRUE(centre.x > 0 && centre.x < W && centre.y > LabelRows && centre.y < H)
            << centre.x << "," << centre.y;
        const size_t middle = static_cast<size_t>(centre.y) * W + static_cast<size_t>(centre.x);
        EXPECT_LE(MaxChannelGap(Rgb(shown, middle), 255.0f * orange), 3.0f) << "full colour where it faces the eye";
        EXPECT_GT(MaxChannelGap(Rgb(hidden, middle), 255.0f * orange), 40.0f) << "not there when hidden";
        // Only the marker's pixels change: a sphere of radius
        // LightMarkerRadius 200 units away is about 26 pixels in radius.
        size_t changed = 0, far = 0;
        for (size_t p = 0; p < static_cast<size_t>(W) * H; ++p) {
            if (MaxChannelGap(Rgb(shown, p), Rgb(hidden, p)) <= 2.0f) continue;
            ++changed;
            const glm::ivec2 at(static_cast<int>(p % W), static_cast<int>(p / W));
            far += glm::length(glm::vec2(at - centre)) > 40.0f;
        }
        EXPECT_GT(changed, 500u);
        EXPECT_EQ(far, 0u) << "of " << changed << " changed pixels, some lie away from the light";
    }
    settings.Reset();
    scene->Update();
}

TEST(DeferredViewsReentry, LeavingTheSceneAndComingBackStartsAtForward) {
    ResetSceneGlobals();
    ChangeScene(4);
    auto first = std::dynamic_pointer_cast<SceneA03S04>(CurrentScene);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->CurrentView(), DeferredView::Forward);
    for (int press = 0; press < 3; ++press) first->InputController->OnKey(MainWindow, GLFW_KEY_TAB, 0, GLFW_PRESS, 0);
    EXPECT_EQ(first->CurrentView(), DeferredView::Albedo);
    const std::array<GLuint, 2> programs{first->GBufferViewShader->Program, first->LightingShader->Program};
    const GLuint quadVertexArray = static_cast<const StaticMesh&>(*first->ViewQuad->ObjectMesh).Vao.Id;
    first.reset();

    ChangeScene(2);
    RetiredScene.reset();
    for (GLuint program : programs) EXPECT_FALSE(glIsProgram(program)) << "view shaders released with the scene";
    EXPECT_FALSE(glIsVertexArray(quadVertexArray));
    ChangeScene(4);
    auto second = std::dynamic_pointer_cast<SceneA03S04>(CurrentScene);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->CurrentView(), DeferredView::Forward);
    EXPECT_EQ(second->ViewLabel->Text, "");
    ResetSceneGlobals();
}

// Pixels at least this close to white in a block of the frame (x0 <= x < x1, y0 <= y < y1, bottom-up).
size_t WhitePixels(const Frame& frame, int x0, int x1, int y0, int y1) {
    size_t white = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const glm::vec3 c = Rgb(frame, static_cast<size_t>(y) * W + static_cast<size_t>(x));
            white += std::min({c.x, c.y, c.z}) >= 250.0f;
        }
    return white;
}

// The title and the view's name are drawn over the picture, not hidden by
// it; the forward view, the scene's own picture, has no view line.
void ExpectLabelsOnTop(const Frame& frame, const char* what, bool viewLine = true) {
    EXPECT_GT(WhitePixels(frame, 60, 900, 55, 100), 1000u) << what << ": title";
    if (viewLine)
        EXPECT_GT(WhitePixels(frame, 60, 700, 0, 30), 300u) << what << ": view name";
    else
        EXPECT_EQ(WhitePixels(frame, 60, 700, 0, 30), 0u) << what << ": no view line";
}

// ---- The geometry pass ----

TEST(GeometryBufferBlending, IsOffWhileBoundAndAsBeforeAfterwards) {
    GeometryBuffer gBuffer(64, 32);
    for (bool enabled : {true, false}) {
        if (enabled)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        gBuffer.Bind();
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending was " << enabled;
        gBuffer.Unbind();
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, enabled);
    }
    glEnable(GL_BLEND);
}

// The program starts with blending on, and only the labels at the end of a
// frame turn it off: the first frame's G-buffer must be the same as later ones.
// ---- Wireframe (X) ----

// Each view past the forward one is a pass over the whole window: in
// wireframe its quad must still be filled, or the G-buffer views show only
// the quad's diagonal and the lighting pass loses every surface. The
// geometry pass draws the objects' edges then, which the views must show.
TEST_F(DeferredViews, EveryFullWindowViewFillsTheWindowInWireframe) {
    const DeferredView views[] = {DeferredView::Position, DeferredView::Normals, DeferredView::Albedo,
                                  DeferredView::Targets, DeferredView::Lighting};
    for (DeferredView view : views) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        const Frame frame = Draw(view);
        EXPECT_EQ(GlInteger(GL_POLYGON_MODE), GL_LINE) << "the view leaves wireframe on";
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // Lit pixels away from both diagonals of the window and from the labels.
        size_t lit = 0, counted = 0;
        for (int y = LabelRows; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int onDiagonal = x * H / W;
                if (std::abs(y - onDiagonal) < 8 || std::abs(y - (H - 1 - onDiagonal)) < 8) continue;
                const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
                ++counted;
                lit += frame[i] + frame[i + 1] + frame[i + 2] > 30;
            }
        EXPECT_GT(lit, counted / 50) << DeferredViewName(view) << ": " << lit << " of " << counted << " pixels lit";
    }
    Show(DeferredView::Forward);
}

TEST_F(DeferredViews, GeometryPassWritesTheSameTargetsWhetherBlendingWasOnOrOff) {
    glEnable(GL_BLEND);
    Draw(DeferredView::Normals);
    const GBufferContents first(*scene->GBuffer);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "the labels turned it off";
    Draw(DeferredView::Normals);
    const GBufferContents later(*scene->GBuffer);
    EXPECT_TRUE(first.Normal == later.Normal);
    EXPECT_TRUE(first.Albedo == later.Albedo);
    size_t sky = 0;
    for (size_t p = 0; p < static_cast<size_t>(W) * H; ++p) sky += first.Material(p) == SceneA03S04::NoSurface;
    EXPECT_GT(sky, 100000u);
}

// ---- Single-target views ----

// A view of one G-buffer target: the colour each covered pixel should show.
struct TargetView {
    const char* Name;
    DeferredView View;
    std::function<glm::vec3(const SceneA03S04&, const GBufferContents&, size_t)> Expected;  // 0 to 1
    double ExactShare;  // of covered pixels showing exactly that (the rest may only be darker)
};

void PrintTo(const TargetView& view, std::ostream* os) { *os << view.Name; }

class DeferredTargetViews : public DeferredViews, public ::testing::WithParamInterface<TargetView> {};

TEST_P(DeferredTargetViews, ShowTheirTargetOverTheSurfacesAndBlackElsewhere) {
    const TargetView& row = GetParam();
    const Frame frame = Draw(row.View);
    const GBufferContents g(*scene->GBuffer);
    size_t covered = 0, exact = 0, brighter = 0, litSky = 0;
    for (size_t p = 0; p < static_cast<size_t>(W) * H; ++p) {
        if (UnderLabel(p)) continue;
        const glm::vec3 shown = Rgb(frame, p);
        if (g.Material(p) == 0) {
            litSky += shown != glm::vec3(0.0f);
            continue;
        }
        ++covered;
        const glm::vec3 expected = glm::clamp(row.Expected(*scene, g, p), 0.0f, 1.0f) * 255.0f;
        exact += MaxChannelGap(shown, expected) <= 1.5f;
        const glm::vec3 over = shown - expected;
        brighter += std::max({over.x, over.y, over.z}) > 1.5f;
    }
    ASSERT_GT(covered, 300000u);
    EXPECT_GE(static_cast<double>(exact) / static_cast<double>(covered), row.ExactShare) << exact << " of " << covered;
    EXPECT_EQ(brighter, 0u);
    EXPECT_EQ(litSky, 0u) << "pixels without a surface stay black";
    ExpectLabelsOnTop(frame, row.Name);
    EXPECT_EQ(WhitePixels(frame, 0, 400, 1020, H), 0u) << "grid captions only in the grid";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, DeferredTargetViews,
    ::testing::Values(
        // Lines every few units darken a minority of the pixels.
        TargetView{"WorldPosition", DeferredView::Position,
                   [](const SceneA03S04& s, const GBufferContents& g, size_t p) {
                       const PositionBox& box = s.PositionView;
                       return (g.At(g.Position, p) - box.Min) / (box.Max - box.Min);
                   },
                   0.75},
        TargetView{
            "Normals", DeferredView::Normals,
            [](const SceneA03S04&, const GBufferContents& g, size_t p) { return g.At(g.Normal, p) * 0.5f + 0.5f; },
            0.999},
        TargetView{"Albedo", DeferredView::Albedo,
                   [](const SceneA03S04&, const GBufferContents& g, size_t p) { return g.At(g.Albedo, p); }, 0.999}),
    [](const ::testing::TestParamInfo<TargetView>& row) { return std::string(row.param.Name); });

TEST_F(DeferredViews, PositionViewSpreadsTheSceneOverTheColourRange) {
    const Frame frame = Draw(DeferredView::Position);
    const GBufferContents g(*scene->GBuffer);
    size_t covered = 0, clipped = 0;
    glm::vec3 low(255.0f), high(0.0f);
    for (size_t p = 0; p < static_cast<size_t>(W) * H; ++p) {
        if (UnderLabel(p) || g.Material(p) == 0) continue;
        ++covered;
        const glm::vec3 c = Rgb(frame, p);
        clipped += std::min({c.x, c.y, c.z}) < 1.0f || std::max({c.x, c.y, c.z}) > 254.0f;
        low = glm::min(low, c);
        high = glm::max(high, c);
    }
    EXPECT_LT(static_cast<double>(clipped) / static_cast<double>(covered), 0.05) << "positions scaled into range";
    for (int axis = 0; axis < 3; ++axis) EXPECT_GT(high[axis] - low[axis], 120.0f) << "axis " << axis;
}

TEST_F(DeferredViews, NormalsViewShowsTheTerrainFacingUpAsLightGreen) {
    const Frame frame = Draw(DeferredView::Normals);
    const GBufferContents g(*scene->GBuffer);
    size_t ground = 0, up = 0;
    glm::dvec3 mean(0.0);
    for (size_t p = 0; p < static_cast<size_t>(W) * H; ++p) {
        if (UnderLabel(p) || g.Material(p) != SceneA03S04::TerrainMaterial) continue;
        ++ground;
        const glm::vec3 c = Rgb(frame, p);
        up += c.y >= 240.0f && std::abs(c.x - 128.0f) < 30.0f && std::abs(c.z - 128.0f) < 30.0f;
        mean += glm::dvec3(c);
    }
    ASSERT_GT(ground, 300000u);
    EXPECT_GT(static_cast<double>(up) / static_cast<double>(ground), 0.6) << "mostly facing up";
    mean /= static_cast<double>(ground);
    EXPECT_GT(mean.y, std::max(mean.x, mean.z) + 60.0) << "green overall";
}

TEST_F(DeferredViews, AlbedoViewShowsTheGrassTextureColourOnTheLowPlain) {
    DecodedImage grass;
    ASSERT_EQ(DecodeImage("Resources/textures/Grass_Dark.png", true, ImageSideBound, grass), DecodeResult::Ok);
    glm::dvec3 textureMean(0.0);
    const auto channels = static_cast<size_t>(grass.Components);
    for (size_t k = 0; k < grass.Pixels.size(); k += channels)
        textureMean += glm::dvec3(grass.Pixels[k], grass.Pixels[k + 1], grass.Pixels[k + 2]);
    textureMean /= static_cast<double>(grass.Pixels.size() / channels);

    const Frame frame = Draw(DeferredView::Albedo);
    const GBufferContents g(*scene->GBuffer);
    glm::dvec3 shownMean(0.0);
    size_t plain = 0;
    for (size_t p = 0; p < static_cast<size_t>(W) * H; ++p) {
        // Low and flat: only grass grows there.
        if (UnderLabel(p) || g.Material(p) != SceneA03S04::TerrainMaterial) continue;
        if (g.At(g.Position, p).y > -240.0f || g.At(g.Normal, p).y < 0.995f) continue;
        ++plain;
        shownMean += glm::dvec3(Rgb(frame, p));
    }
    ASSERT_GT(plain, 20000u);
    shownMean /= static_cast<double>(plain);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(shownMean[c], textureMean[c], 6.0) << "channel " << c;
}

// ---- The 2 x 2 grid ----

TEST_F(DeferredViews, GridShowsPositionNormalsAlbedoAndLinearDepthAtHalfSize) {
    std::array<Frame, 3> single{Draw(DeferredView::Position), Draw(DeferredView::Normals), Draw(DeferredView::Albedo)};
    const Frame grid = Draw(DeferredView::Targets);
    const GBufferContents g(*scene->GBuffer);
    ExpectLabelsOnTop(grid, "grid");
    EXPECT_GT(WhitePixels(grid, 0, 400, 1020, H), 200u) << "caption of the top-left quadrant";

    const glm::vec3 eye = scene->MainCamera->Transform->Position;
    const glm::vec3 axis = glm::normalize(scene->MainCamera->Front);
    // Linear depth of one texel, shown as the depth quadrant should: near light, far dark.
    auto depthShade = [&](size_t p) {
        const float distance = glm::dot(g.At(g.Position, p) - eye, axis);
        return 255.0f * (1.0f - std::clamp(distance / SceneA03S04::DepthViewRange.y, 0.0f, 1.0f));
    };

    // Quadrant origins (bottom-up) of position, normals, albedo, depth.
    const std::array<glm::ivec2, 4> origins{glm::ivec2(0, H / 2), glm::ivec2(W / 2, H / 2), glm::ivec2(0, 0),
                                            glm::ivec2(W / 2, 0)};
    std::array<glm::dvec3, 4> means{};
    for (size_t q = 0; q < origins.size(); ++q) {
        size_t checked = 0, matching = 0;
        for (int y = 4; y < H / 2 - 4; ++y)
            for (int x = 4; x < W / 2 - 4; ++x) {
                const int gx = origins[q].x + x, gy = origins[q].y + y;
                // Skip labels: the captions, the title strip, and pixels whose source lay under it.
                if (y >= H / 2 - 70 || gy < LabelRows || 2 * y < LabelRows) continue;
                const glm::vec3 shown = Rgb(grid, static_cast<size_t>(gy) * W + static_cast<size_t>(gx));
                means[q] += glm::dvec3(shown);
                glm::vec3 expected(0.0f);
                for (int k = 0; k < 4; ++k) {
                    const size_t source = static_cast<size_t>(2 * y + k / 2) * W + static_cast<size_t>(2 * x + k % 2);
                    expected += q < 3 ? Rgb(single[q], source) : glm::vec3(depthShade(source));
                }
                ++checked;
                matching += MaxChannelGap(shown, expected / 4.0f) <= 2.0f;
            }
        means[q] /= static_cast<double>(checked);
        EXPECT_GT(static_cast<double>(matching) / static_cast<double>(checked), 0.99) << "quadrant " << q;
    }
    for (size_t a = 0; a < means.size(); ++a)
        for (size_t b = a + 1; b < means.size(); ++b) {
            const glm::dvec3 gap = glm::abs(means[a] - means[b]);
            EXPECT_GT(std::max({gap.x, gap.y, gap.z}), 8.0) << "quadrants " << a << " and " << b;
        }
}

// ---- Deferred lighting against the forward picture ----

// How closely the deferred-lit picture must match the forward one over the
// pixels the guns and terrain cover (the G-buffer's material is set there),
// outside the label strip. Both pictures come from the same lighting maths
// on the same fragment inputs, except that the deferred pass reads them back
// from RGBA16F targets: half floats keep 11 significant bits, so normals and
// colours come back within 5e-4 and positions within 0.125 units at 200
// units out, which moves a pixel by at most 2 levels of 255 (measured: 94%
// equal, 6% one level, 0.01% two). A few dozen pixels (under 0.01%) differ
// wholly: where two parts of a gun lie at the same depth, the window's depth
// buffer and the G-buffer's depth texture settle the tie differently. Hence
// at least 99.9% of the pixels within 2 levels on every channel, and a mean
// gap below 0.25 levels. The faintest light term, the blue point light's
// ambient (0.1 x the base colour's blue), alone moves most covered pixels by
// more than that (see the faults below). (This window has one sample per
// pixel; the program's has four, where silhouette edges differ as well,
// the G-buffer having one.)
constexpr float MatchLevels = 2.0f;
constexpr double MatchShare = 0.999;
constexpr double MatchMeanGap = 0.25;

struct Match {
    double Share = 0.0;    // of covered pixels within MatchLevels
    double MeanGap = 0.0;  // largest channel gap, averaged over covered pixels
    size_t Covered = 0;
    bool Holds() const { return Share >= MatchShare && MeanGap < MatchMeanGap; }
};

Match Compare(const Frame& forward, const Frame& deferred, const GBufferContents& g) {
    Match match;
    size_t within = 0;
    double gaps = 0.0;
    for (size_t p = 0; p < static_cast<size_t>(W) * H; ++p) {
        if (UnderLabel(p) || g.Material(p) == 0) continue;
        ++match.Covered;
        const float gap = MaxChannelGap(Rgb(forward, p), Rgb(deferred, p));
        within += gap <= MatchLevels;
        gaps += gap;
    }
    match.Share = static_cast<double>(within) / static_cast<double>(match.Covered);
    match.MeanGap = gaps / static_cast<double>(match.Covered);
    return match;
}

TEST_F(DeferredViews, DeferredLightingMatchesTheForwardPictureOverGunsAndTerrain) {
    const Frame forward = Draw(DeferredView::Forward);
    const Frame deferred = Draw(DeferredView::Lighting);
    const GBufferContents g(*scene->GBuffer);
    size_t guns = 0, ground = 0;
    for (size_t p = 0; p < static_cast<size_t>(W) * H; ++p) {
        guns += g.Material(p) == SceneA03S04::ModelMaterial;
        ground += g.Material(p) == SceneA03S04::TerrainMaterial;
    }
    EXPECT_GT(guns, 50000u);
    EXPECT_GT(ground, 300000u);

    ExpectLabelsOnTop(forward, "forward", false);
    ExpectLabelsOnTop(deferred, "deferred lighting");
    const Match match = Compare(forward, deferred, g);
    EXPECT_TRUE(match.Holds()) << "within " << MatchLevels << " levels: " << match.Share * 100.0 << "% of "
                               << match.Covered << " pixels, mean gap " << match.MeanGap;
    // Where nothing was covered the sky box shows, drawn forward in both.
    const size_t sky = static_cast<size_t>(1060) * W + 40;
    ASSERT_EQ(g.Material(sky), 0);
    EXPECT_LE(MaxChannelGap(Rgb(forward, sky), Rgb(deferred, sky)), 1.0f);
}

// A lighting pass with one piece wrong: it must fall outside the tolerance.
struct LightingFault {
    const char* Name;
    std::function<void(SceneA03S04&)> Apply;
};

void PrintTo(const LightingFault& fault, std::ostream* os) { *os << fault.Name; }

class DeferredLightingFaults : public DeferredViews, public ::testing::WithParamInterface<LightingFault> {};

TEST_P(DeferredLightingFaults, FallOutsideTheTolerance) {
    const Frame forward = Draw(DeferredView::Forward);
    Draw(DeferredView::Lighting);
    const GBufferContents g(*scene->GBuffer);
    // Redraw only the sky and the lighting pass over the G-buffer, with the fault in place.
    // (The next frame's Update and geometry pass undo it.)
    GetParam().Apply(*scene);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->Sky->Render();
    scene->ViewQuad->Render();
    const Match match = Compare(forward, ReadFramePixels(), g);
    EXPECT_FALSE(match.Holds()) << GetParam().Name << ": " << match.Share * 100.0 << "% within, mean gap "
                                << match.MeanGap;
}

// Rewrites every texel (normal xyz, material w) of the G-buffer's normal target.
void RewriteNormals(SceneA03S04& scene, const std::function<void(float* texel)>& rewrite) {
    const Texture& target = *scene.GBuffer->ColorTextures[1];
    std::vector<float> normals = Texels(target);
    for (size_t k = 0; k < normals.size(); k += 4) rewrite(&normals[k]);
    glBindTexture(GL_TEXTURE_2D, target.Id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, W, H, GL_RGBA, GL_FLOAT, normals.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DeferredLightingFaults,
    ::testing::Values(LightingFault{"PointLightMissing",
                                    [](SceneA03S04& s) {
                                        s.LightingShader->Use();
                                        s.LightingShader->SetInt("LightCount", 0);
                                    }},
                      LightingFault{"PointLightAmbientOnlyMissing",
                                    [](SceneA03S04& s) {
                                        s.LightingShader->Use();
                                        s.LightingShader->SetFloat("PointLights[0].AmbientStrength", 0.0f);
                                    }},
                      LightingFault{"SunMissing",
                                    [](SceneA03S04& s) {
                                        s.LightingShader->Use();
                                        s.LightingShader->SetVec3("DirLight.Color", glm::vec3(0.0f));
                                    }},
                      LightingFault{"NormalsFlipped",
                                    [](SceneA03S04& s) {
                                        RewriteNormals(s, [](float* texel) {
                                            texel[0] = -texel[0], texel[1] = -texel[1], texel[2] = -texel[2];
                                        });
                                    }},
                      LightingFault{"TerrainShadedAsAModel",
                                    [](SceneA03S04& s) {
                                        RewriteNormals(s, [](float* texel) {
                                            if (texel[3] > 0.5f)
                                                texel[3] = static_cast<float>(SceneA03S04::ModelMaterial);
                                        });
                                    }}),
    [](const ::testing::TestParamInfo<LightingFault>& row) { return std::string(row.param.Name); });

// ---- What the scene builds, its passes, and what it releases ----

// The GL objects the scene's own targets hold.
OwnedGl Owned(const SceneA03S04& scene) { return {{scene.GBuffer->Id}, {}, {}, {}}; }

using DeferredScene = SceneTest<SceneA03S04>;

TEST_F(DeferredScene, SkyThenSixteenGunsInGridOrderThenTerrainWithABluePointLight) {
    ASSERT_EQ(scene->Objects.size(), 18u);
    EXPECT_EQ(scene->Objects[0], scene->Sky);
    size_t k = 1;
    for (float x : {0.0f, 100.0f, 200.0f, 300.0f})
        for (float z : {0.0f, 100.0f, 200.0f, 300.0f}) {
            const auto& gun = scene->Objects[k++];
            ASSERT_NE(std::dynamic_pointer_cast<Model>(gun), nullptr) << k;
            EXPECT_EQ(gun->Transform->Position, glm::vec3(x, 0.0f, z)) << k;
            EXPECT_EQ(gun->Transform->RotationAngle, 0.0f);
            EXPECT_EQ(gun->ObjectShader, scene->RimShader);
        }
    EXPECT_EQ(scene->Objects[17], scene->Terrain);
    EXPECT_EQ(scene->Terrain->Transform->Position, glm::vec3(100.0f, -200.0f, 100.0f));

    ASSERT_EQ(scene->Lights->LightCount, 1);
    ASSERT_NE(scene->Lights->PointLights[0], nullptr);
    EXPECT_EQ(scene->Lights->PointLights[0]->Position, glm::vec3(100.0f));
    EXPECT_EQ(scene->Lights->PointLights[0]->Color, glm::vec3(0.0f, 0.0f, 1.0f));
    ASSERT_EQ(scene->Lights->Shaders.size(), 3u) << "rim, terrain and deferred lighting; never the deferred shader";
    EXPECT_EQ(scene->Lights->Shaders[0].lock(), scene->RimShader);
    EXPECT_EQ(scene->Lights->Shaders[2].lock(), scene->LightingShader);
}

TEST_F(DeferredScene, GeometryPassFillsTheGBufferThenTheWorldIsDrawnToTheWindow) {
    scene->Update();
    EXPECT_EQ(UniformInt(*scene->RimShader, "LightCount"), 1);
    glm::vec3 colour(-1.0f);
    glGetUniformfv(scene->RimShader->Program, glGetUniformLocation(scene->RimShader->Program, "PointLights[0].Color"),
                   glm::value_ptr(colour));
    EXPECT_EQ(colour, glm::vec3(0.0f, 0.0f, 1.0f));

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene->Render();
    ExpectBackOnTheWindow("after the frame");

    std::vector<float> normals(1920 * 1080 * 4), albedo(1920 * 1080 * 4);
    glBindTexture(GL_TEXTURE_2D, scene->GBuffer->ColorTextures[1]->Id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, normals.data());
    glBindTexture(GL_TEXTURE_2D, scene->GBuffer->ColorTextures[2]->Id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, albedo.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    size_t surfaces = 0, coloured = 0;
    for (size_t i = 0; i < normals.size(); i += 4) {
        const float length =
            std::sqrt(normals[i] * normals[i] + normals[i + 1] * normals[i + 1] + normals[i + 2] * normals[i + 2]);
        if (length > 0.0f) {
            ++surfaces;
            ASSERT_NEAR(length, 1.0f, 1e-2f) << "unit normals";
        }
        coloured += albedo[i] + albedo[i + 1] + albedo[i + 2] > 0.0f;
    }
    EXPECT_GT(surfaces, 10000u) << "guns and terrain";
    EXPECT_LT(surfaces, 1920u * 1080u) << "the sky has no surface normal";
    EXPECT_GT(coloured, 10000u);

    const std::vector<unsigned char> frame = ReadFramePixels();
    const size_t centre = 4 * (540 * 1920 + 960);
    EXPECT_GT(frame[centre] + frame[centre + 1] + frame[centre + 2], 0) << "the forward pass reaches the window";
}

TEST(DeferredSceneWithoutTerrain, AddsNoLightRegistersNothingAndReleasesItsGBuffer) {
    auto scene = BuildScene<SceneA03S04>(MissingTerrain);
    EXPECT_EQ(scene->Lights->LightCount, 0);
    EXPECT_TRUE(scene->Lights->Shaders.empty());
    EXPECT_EQ(scene->Objects.size(), 18u);

    ExpectReleasedWith(scene, Owned(*scene));
}

}  // namespace
