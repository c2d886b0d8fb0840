/*
 * Checks the pass timer, the frame capture, the overdraw counter and one scene's light view by
 * drawing real frames and comparing counts and pixels. A quad covering the whole window gives
 * known numbers of draws, triangles and fragments. The timing tests point the global
 * FramePassTimer at a local timer, split the frame with BeginFrame and MarkPass, then clear the
 * pointer and call Finish before reading Latest. GL state and the current scene are shared by the
 * tests, so those that change the depth test or load a scene reset them at their end.
 */
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GlTestEnvironment.h"
#include "app/App.h"
#include "app/FrameCapture.h"
#include "app/FramePasses.h"
#include "app/Overdraw.h"
#include "app/Scene.h"
#include "core/Log.h"
#include "gpu/DrawCounter.h"
#include "gpu/PassTimer.h"
#include "mesh/Model.h"
#include "scenes/SceneA03S01.h"

// The frame breakdown on meshes whose counts are known: full-window quads.

namespace {

// The size the window's pictures must have; fragment counts are measured against its 1920 x 1080 =
// 2,073,600 pixels.
constexpr int Width = 1920;
constexpr int Height = 1080;

// A program drawing the window-filling quad from gl_VertexID alone (two
// triangles, six vertices), in one flat colour.
class QuadProgram {
public:
    // Needs a current GL context. The vertex array gets no attributes, as the corners are
    // constants in the shader, but a core profile draws nothing without one bound.
    QuadProgram() {
        const char* vertex =
            "#version 460 core\n"
            "const vec2 Corners[6] = vec2[](vec2(-1,-1), vec2(1,-1), vec2(1,1), vec2(-1,-1), vec2(1,1), vec2(-1,1));\n"
            "uniform float Depth;\n"
            "void main() { gl_Position = vec4(Corners[gl_VertexID], Depth, 1.0); }\n";
        const char* fragment =
            "#version 460 core\n"
            "out vec4 Colour;\n"
            "void main() { Colour = vec4(0.5, 0.25, 1.0, 1.0); }\n";
        Program = glCreateProgram();
        for (const auto& [type, source] :
             {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(Program, shader);
            // An attached shader is only marked for deletion here; GL frees it together with the
            // program.
            glDeleteShader(shader);
        }
        glLinkProgram(Program);
        glGenVertexArrays(1, &Vao);
    }
    ~QuadProgram() {
        glDeleteVertexArrays(1, &Vao);
        glDeleteProgram(Program);
    }
    // A copy would hold the same GL names, and both destructors would delete them.
    QuadProgram(const QuadProgram&) = delete;
    QuadProgram& operator=(const QuadProgram&) = delete;

    // One draw call, counted as every draw of the program is.
    void Draw(float depth = 0.0f) const {
        // The program in use is remembered and put back at the end, so a draw between other passes
        // does not change what they draw with. The vertex array binding is not restored: it ends
        // at 0.
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glUseProgram(Program);
        glUniform1f(glGetUniformLocation(Program, "Depth"), depth);
        glBindVertexArray(Vao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        // The raw GL call does not touch the counter, so it is raised by hand; the Draws checks
        // rely on this.
        ++DrawCallCount;
        glBindVertexArray(0);
        glUseProgram(static_cast<GLuint>(program));
    }

    GLuint Program = 0;
    GLuint Vao = 0;
};

// Gives the first pass of that name, or null if there is none. The pointer leads into the vector
// passed in, so it holds only while that vector lives unchanged.
const PassTime* Find(const std::vector<PassTime>& passes, const std::string& name) {
    for (const PassTime& pass : passes)
        if (pass.Name == name) return &pass;
    return nullptr;
}

TEST(PassStatistics, AFullWindowQuadSubmitsTwoTrianglesAndShadesEachPixelOnce) {
    // What the driver can count. Counts it does not offer must be absent rather than zero, and
    // their number checks are skipped.
    const PipelineStatistics available = AvailablePipelineStatistics();
    const QuadProgram quad;
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    // Both quads of a pass lie at the same depth: under GL_LESS the second would be rejected and
    // "two quads" would not read 2 fragments per pixel.
    glDisable(GL_DEPTH_TEST);
    // The counts must come out the same whichever clock measures the time.
    for (const PassClock clock : {PassClock::GpuTimestamps, PassClock::FinishedCpu}) {
        PassTimer timer(clock, true);
        DrawCallCount = 0;
        FramePassTimer = &timer;
        timer.BeginFrame("update");
        MarkPass("clear");
        glClear(GL_COLOR_BUFFER_BIT);
        MarkPass("quad");
        quad.Draw();
        MarkPass("two quads");
        quad.Draw();
        quad.Draw();
        // A pass without draws must read zero, not carry over the counts of the pass before it.
        MarkPass("nothing");
        timer.EndFrame();
        // The timer is local to this loop turn; the global must not point at it once it is gone.
        FramePassTimer = nullptr;
        timer.Finish();
        const std::vector<PassTime>& passes = timer.Latest();
        const PassTime* one = Find(passes, "quad");
        const PassTime* two = Find(passes, "two quads");
        const PassTime* none = Find(passes, "nothing");
        // Stops here if a pass is missing, before the pointers are followed.
        ASSERT_TRUE(one && two && none);
        EXPECT_EQ(one->Counts.Draws, 1u);
        EXPECT_EQ(two->Counts.Draws, 2u);
        EXPECT_EQ(none->Counts.Draws, 0u);
        EXPECT_EQ(one->Counts.Primitives.has_value(), available.Primitives);
        EXPECT_EQ(one->Counts.Fragments.has_value(), available.Fragments);
        if (available.Primitives) {
            EXPECT_EQ(*one->Counts.Primitives, 2u);
            EXPECT_EQ(*two->Counts.Primitives, 4u);
            EXPECT_EQ(*none->Counts.Primitives, 0u);
        }
        if (available.Fragments) {
            // Every pixel is shaded once. Drivers shade in 2 x 2 blocks, and
            // those cut by the diagonal both triangles share run in both
            // (helper invocations, which a driver may count): llvmpipe counts
            // 0.4 % more. A count twice the pixels, or missing any, fails.
            const auto pixels = static_cast<std::uint64_t>(Width) * Height;
            EXPECT_GE(*one->Counts.Fragments, pixels);
            // One percent of slack: 2,073,600 + 20,736 = 2,094,336 fragments at most.
            EXPECT_LE(*one->Counts.Fragments, pixels + pixels / 100);
            EXPECT_NEAR(*FragmentsPerPixel(one->Counts, Width, Height), 1.0, 0.01);
            EXPECT_NEAR(*FragmentsPerPixel(two->Counts, Width, Height), 2.0, 0.02);
            EXPECT_EQ(*none->Counts.Fragments, 0u);
        }
    }
    if (depthTest) glEnable(GL_DEPTH_TEST);
}

TEST(PassStatistics, ATimerWithoutStatisticsCountsDrawsButLeavesTheQueriesUnknown) {
    const QuadProgram quad;
    PassTimer timer(PassClock::GpuTimestamps);
    DrawCallCount = 0;
    FramePassTimer = &timer;
    // The name given to BeginFrame opens the first pass, so with no MarkPass the frame holds
    // exactly this one.
    timer.BeginFrame("quad");
    quad.Draw();
    timer.EndFrame();
    FramePassTimer = nullptr;
    timer.Finish();
    ASSERT_EQ(timer.Latest().size(), 1u);
    EXPECT_EQ(timer.Latest()[0].Counts.Draws, 1u);
    EXPECT_FALSE(timer.Latest()[0].Counts.Primitives.has_value());
    EXPECT_FALSE(timer.Latest()[0].Counts.Fragments.has_value());
}

// Passes and Targets run in parallel: Targets[i] lists what Passes[i] draws into besides the
// window, and is empty for a pass with no target of its own. In scene 4 the G-buffer pass has
// four, the forward pass none.
struct CaptureCase {
    int Scene;
    std::vector<std::string> Passes;
    std::vector<std::vector<std::string>> Targets;  // per pass
};

// The start views of the scenes with targets of their own.
const CaptureCase CaptureCases[] = {
    {1, {"shadow depth", "lit pass", "labels"}, {{"shadow map"}, {}, {}}},
    {4, {"G-buffer", "forward", "labels"}, {{"position", "normal", "albedo", "depth"}, {}, {}}},
    {5, {"off-screen world", "screen quad", "world", "labels"}, {{"off-screen world"}, {}, {}, {}}},
};

// Alpha is ignored, so an opaque black picture counts as black. The size must be a multiple of
// four; an empty picture gives true.
bool AllBlack(const std::vector<unsigned char>& rgba) {
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] || rgba[i + 1] || rgba[i + 2]) return false;
    return true;
}

// Compares each byte with the same channel of the first pixel, alpha included: byte 6 is checked
// against byte 2, both blue. A picture of one pixel or none gives true.
bool AllOneColour(const std::vector<unsigned char>& rgba) {
    for (size_t i = 4; i < rgba.size(); ++i)
        if (rgba[i] != rgba[i % 4]) return false;
    return true;
}

TEST(FrameCapture, OnePicturePerNamedPassInOrderPlusTheTargetsThePassesDrawInto) {
    for (const CaptureCase& c : CaptureCases) {
        ResetSceneGlobals();
        {
            Log::Capture quiet;
            ChangeScene(c.Scene);
        }
        ASSERT_NE(CurrentScene, nullptr);
        // The frame as the pass timer sees it gives the passes the scene names.
        PassTimer timer(PassClock::FinishedCpu);
        FramePassTimer = &timer;
        timer.BeginFrame("update");
        RunFrame();
        MarkPass("present");
        timer.EndFrame();
        FramePassTimer = nullptr;
        timer.Finish();
        // Read before the captured frame is drawn, as the reference for the last captured picture
        // and for the window afterwards.
        const std::vector<unsigned char> drawn = ReadFramePixels();
        // The application's own passes are left out, so the list can be compared with the scene's
        // names alone.
        std::vector<std::string> timed;
        for (const PassTime& pass : timer.Latest())
            if (!IsApplicationPass(pass.Name)) timed.push_back(pass.Name);
        EXPECT_EQ(timed, c.Passes) << "scene " << c.Scene;

        FrameCapture capture;
        RenderCapturedFrame(capture);
        EXPECT_EQ(ActiveFrameCapture, nullptr) << "only the captured frame copies";
        std::vector<std::string> captured;
        for (const CapturedPass& pass : capture.Passes) captured.push_back(pass.Name);
        EXPECT_EQ(captured, c.Passes) << "scene " << c.Scene;
        // Guards the indexing of c.Targets below, and makes sure there is a second pass to look
        // at.
        ASSERT_EQ(capture.Passes.size(), c.Targets.size());
        for (size_t i = 0; i < capture.Passes.size(); ++i) {
            const CapturedPass& pass = capture.Passes[i];
            EXPECT_EQ(pass.Window.Width, Width);
            EXPECT_EQ(pass.Window.Height, Height);
            EXPECT_EQ(pass.Window.Rgba.size(), static_cast<size_t>(Width) * Height * 4);
            std::vector<std::string> targets;
            for (const CapturedImage& target : pass.Targets) {
                targets.push_back(target.Target);
                EXPECT_GT(target.Width, 0);
                EXPECT_EQ(target.Rgba.size(), static_cast<size_t>(target.Width) * target.Height * 4);
                EXPECT_FALSE(AllOneColour(target.Rgba)) << pass.Name << ": " << target.Target << " shows nothing";
            }
            EXPECT_EQ(targets, c.Targets[i]) << pass.Name;
        }
        // The first pass draws into its own target: the window is still clear
        // after it. The last picture is the frame as drawn without copies.
        EXPECT_TRUE(AllBlack(capture.Passes.front().Window.Rgba)) << "scene " << c.Scene;
        EXPECT_FALSE(AllBlack(capture.Passes[1].Window.Rgba)) << "scene " << c.Scene;
        EXPECT_EQ(capture.Passes.back().Window.Rgba, drawn) << "scene " << c.Scene;
        EXPECT_EQ(ReadFramePixels(), drawn) << "the copies leave the picture as it was";
    }
    ResetSceneGlobals();
    LeaveScene();
}

TEST(Overdraw, TwoFullWindowQuadsReadTwoEverywhereUnlessTheSecondFailsTheDepthTest) {
    const QuadProgram quad;
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    // Clears colour and depth before each count, so no run tests against depths left by another.
    // With GL's default depth range and clear value, depth 0.5 is stored as 0.75: the first quad
    // passes against 1.0, the second fails against 0.75.
    auto countsOf = [&](bool depth) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (depth)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        return CountOverdraw(
            [&] {
                MarkPass("first");
                quad.Draw(0.5f);
                glDisable(GL_STENCIL_TEST);  // as a pass using the stencil itself leaves it
                MarkPass("second");          // each pass starts the counting again
                quad.Draw(0.5f);
            },
            Width, Height);
    };
    const std::vector<unsigned char> both = countsOf(false);
    // The counts are one byte per pixel, not four as in the RGBA pictures.
    ASSERT_EQ(both.size(), static_cast<size_t>(Width) * Height);
    EXPECT_EQ(std::count(both.begin(), both.end(), 2), static_cast<std::ptrdiff_t>(both.size())) << "2 everywhere";
    // With the depth test the second quad, at the same depth, fails GL_LESS
    // everywhere: it shades nothing, and the view counts only what is shaded.
    const std::vector<unsigned char> hidden = countsOf(true);
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), 1), static_cast<std::ptrdiff_t>(hidden.size()));
    EXPECT_FALSE(OverdrawCounting);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST)) << "the counting state is put back";
    // Counted 0, 1, 2, 16 and 255 times: black, then the legend's colours, 16 and more all red.
    const CapturedImage heat = OverdrawHeatMap({0, 1, 2, 16, 255}, 5, 1);
    // Four bytes per pixel: 0 is opaque black, 1 blue, 2 cyan, and both 16 and 255 red.
    const std::vector<unsigned char> expected = {0,   0,   0,   255, 0, 0,   255, 255, 0, 255,
                                                 255, 255, 255, 0,   0, 255, 255, 0,   0, 255};
    EXPECT_EQ(heat.Rgba, expected);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

// Counts a pixel once however many of its colour channels differ, and ignores alpha. If the sizes
// differ, only the part both pictures have is compared.
size_t DifferentPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t different = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++different;
    return different;
}

TEST(LightView, OffByDefaultAndShowsTheGunFromTheLight) {
    ResetSceneGlobals();
    {
        Log::Capture quiet;
        ChangeScene(1);
    }
    auto scene = std::dynamic_pointer_cast<SceneA03S01>(CurrentScene);
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->LightView) << "a setting, off by default";
    // Sets the GLFW clock to the same second before every frame, so movement driven by it hardly
    // differs between the three pictures and the changes come from the setting or the gun.
    auto frame = [&] {
        glfwSetTime(1.0);
        scene->Update();
        DrawScene();
        return ReadFramePixels();
    };
    const std::vector<unsigned char> usual = frame();
    ASSERT_TRUE(scene->Controls().Set("Light view", true));
    const std::vector<unsigned char> fromLight = frame();
    // Four bytes make a pixel, so the limit is half the picture: 8,294,400 / 4 / 2 = 1,036,800
    // pixels.
    EXPECT_GT(DifferentPixels(usual, fromLight), usual.size() / 4 / 2) << "the view moved to the light";
    // Taken out of the light's volume, the gun leaves the picture: the pixels
    // that change are the gun's (and its shadow's) in the light's view.
    const glm::vec3 at = scene->Gun->Transform->Position;
    scene->Gun->Transform->Position = at + glm::vec3(0.0f, 100000.0f, 0.0f);
    const std::vector<unsigned char> withoutGun = frame();
    // Put back before the check, as the scene still holds the gun.
    scene->Gun->Transform->Position = at;
    EXPECT_GT(DifferentPixels(fromLight, withoutGun), 200u) << "the gun shows in the light's view";
    ResetSceneGlobals();
    LeaveScene();
}

}  // namespace
