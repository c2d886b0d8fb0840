// Long use: touring every scene again and again, the settings panel
// shown, must not accumulate GL objects or memory.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "GlTestEnvironment.h"
#include "Workspace.h"
#include "app/App.h"
#include "app/Overlay.h"
#include "app/Panel.h"
#include "app/Scene.h"
#include "gpu/DrawCounter.h"
#include "gpu/GlState.h"
#include "scenes/SceneFactory.h"

namespace {

// Live GL objects of each kind, counted with glIs* over every name up to a
// bound past the highest name handed out so far.
struct GlCounts {
    int Textures = 0, Buffers = 0, VertexArrays = 0, Framebuffers = 0, Renderbuffers = 0, Programs = 0, Shaders = 0;
    bool operator==(const GlCounts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const GlCounts& c) {
    return out << "textures " << c.Textures << ", buffers " << c.Buffers << ", vertex arrays " << c.VertexArrays
               << ", frame buffers " << c.Framebuffers << ", render buffers " << c.Renderbuffers << ", programs "
               << c.Programs << ", shaders " << c.Shaders;
}

GLuint NameBound() {
    // A fresh name of each kind shows how far the names have got.
    GLuint highest = 0, name = 0;
    glGenTextures(1, &name);
    highest = std::max(highest, name);
    glDeleteTextures(1, &name);
    glGenBuffers(1, &name);
    highest = std::max(highest, name);
    glDeleteBuffers(1, &name);
    const GLuint program = glCreateProgram();
    highest = std::max(highest, program);
    GlState::DeleteProgram(program);
    return std::max<GLuint>(highest + 4096, 32768);
}

GlCounts CountGlObjects() {
    GlCounts c;
    const GLuint bound = NameBound();
    for (GLuint n = 1; n <= bound; ++n) {
        c.Textures += glIsTexture(n);
        c.Buffers += glIsBuffer(n);
        c.VertexArrays += glIsVertexArray(n);
        c.Framebuffers += glIsFramebuffer(n);
        c.Renderbuffers += glIsRenderbuffer(n);
        c.Programs += glIsProgram(n);
        c.Shaders += glIsShader(n);
    }
    return c;
}

// Resident memory after handing freed heap pages back to the system, so the
// figure follows what is live rather than what the allocator keeps around.
long ResidentKiB() {
    ::malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// Tours every scene of the table, from the start scene on, through
// ChangeScene, drawing one frame in each (the frame in which the previous
// scene is released) with the settings panel shown over it, as the frame
// loop draws it; the panel lives across the scene switches. One
// frame per scene keeps the tours affordable on a software renderer;
// building and releasing the scenes is what could leak.
void DrawPanel(SettingsPanel& panel);

void Tour(SettingsPanel& panel) {
    for (int id : SceneTour()) {
        ChangeScene(id);
        panel.ResetStats();
        DrawCallCount = 0;
        RunFrame();
        DrawPanel(panel);
    }
}

// The panel over the current scene, with the scene's settings.
void DrawPanel(SettingsPanel& panel) {
    PanelView view;
    view.SceneId = CurrentSceneId;
    view.Title = SceneTitle(CurrentScene->Labels);
    view.DrawCalls = DrawCallCount;
    view.Settings = &CurrentScene->Controls();
    panel.Draw(MainWindow, view, {{"scene", 1.0}}, "one frame per scene");
    panel.AddFrameTime(1.0 / 60.0);
}

// Every control of the scene moved to one end of its range at once: check
// boxes flipped, sliders at their top (those that rebuild at their bottom,
// the cheaper end), the last choice of each list, every button pressed.
void PushToTheEnds(SceneSettings& settings) {
    using Kind = SceneSettings::Kind;
    for (SceneSettings::Control& control : settings.All()) {
        const SceneSettings::Value now = control.Current();
        const float end = control.Rebuilds ? control.Min : control.Max;
        switch (control.Type) {
            case Kind::Check:
                control.Store(!std::get<bool>(now));
                break;
            case Kind::Slider:
            case Kind::Angle:
                if (std::holds_alternative<int>(now))
                    control.Store(static_cast<int>(end));
                else
                    control.Store(end);
                break;
            case Kind::Color:
                control.Store(glm::vec3(1.0f, 0.0f, 1.0f));
                break;
            case Kind::Position:
                control.Store(glm::vec3(end));
                break;
            case Kind::Choice:
                control.Store(static_cast<int>(control.Choices.size()) - 1);
                break;
            case Kind::Button:
                control.Action();
                break;
            case Kind::Text:
                break;
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
// Three tours under the sanitizers keep the suite's time in bounds; the
// plain build runs the long soak.
constexpr int Tours = 3;
// AddressSanitizer keeps freed blocks in a 256 MiB quarantine.
constexpr long NoiseKiB = 384 * 1024;
constexpr long SettledNoiseKiB = 384 * 1024;
#else
// Ten tours keep the whole suite within half an hour.
constexpr int Tours = 10;
// Over ten tours the trimmed resident size moved within 40 MiB of tour 2;
// keeping one tour's scenes would add that much or more with every tour.
constexpr long NoiseKiB = 96 * 1024;
// Once settled (from the fourth tour on), soaks of sixteen tours moved
// within about 30 MB.
constexpr long SettledNoiseKiB = 32 * 1024;
#endif
// The tours after which resident memory must have levelled off.
constexpr int SettledTours = Tours - 3;

// A soak as a user leaves the program on, the panel shown: GL objects stay
// as after the first tour, resident memory levels off, and any GL error fails
// the test through the harness.
TEST(LongUse, ToursOfEverySceneLeaveNoGlObjectsOrMemoryBehind) {
    IsolatedWorkspace workspace("long_use_tour");
    SettingsPanel panel;
    panel.Toggle(MainWindow);
    panel.Draw(MainWindow, PanelView{}, {}, "");  // the panel's own GL objects are made once, before the counts
    const GlCounts empty = CountGlObjects();

    const auto start = std::chrono::steady_clock::now();
    // The first two tours warm the driver's shader caches and the allocator.
    Tour(panel);
    const GlCounts afterFirst = CountGlObjects();
    std::printf("tour 1: %s; resident %ld KiB\n", ::testing::PrintToString(afterFirst).c_str(), ResidentKiB());
    ASSERT_GT(afterFirst.Textures, 0) << "the count sees the scene's objects";
    Tour(panel);
    EXPECT_EQ(CountGlObjects(), afterFirst) << "after tour 2";
    const long warm = ResidentKiB();
    std::printf("tour 2: resident %ld KiB\n", warm);

    long settled = 0;
    for (int tour = 3; tour <= Tours; ++tour) {
        Tour(panel);
        const GlCounts counts = CountGlObjects();
        const long resident = ResidentKiB();
        std::printf("tour %d: resident %ld KiB\n", tour, resident);
        std::fflush(stdout);
        EXPECT_EQ(counts, afterFirst) << "after tour " << tour;
        EXPECT_LE(resident, warm + NoiseKiB) << "after tour " << tour;
        if (tour == Tours - SettledTours + 1) settled = resident;
        if (tour > Tours - SettledTours + 1) {
            EXPECT_LE(resident, settled + SettledNoiseKiB)
                << "tour " << tour << " grew past tour " << Tours - SettledTours + 1 << ": no levelling off";
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d tours in %.1f s\n", Tours, seconds);

    ResetSceneGlobals();
    EXPECT_EQ(CountGlObjects(), empty) << "with no scene left, nothing of any scene is left";
    panel.Release();
}

// Leaving a scene gives its memory back by the next scene's first frame: the
// render targets and terrain buffers its frames read do not stay behind with
// the driver. Each heavy scene is entered from a light one and left for it
// again; the light scene's resident size must come back to what it was.
TEST(LongUse, LeavingASceneGivesItsMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer holds freed memory in quarantine";
#endif
    IsolatedWorkspace workspace("long_use_leaving");
    constexpr int Light = 6;  // the outlined models: no render targets, no terrain
    struct Heavy {
        int Id;
        const char* Holds;
    };
    const Heavy heavy[] = {{4, "a G-buffer (58 MB) and a terrain"},
                           {1, "a shadow map, terrain surface targets (41 MB) and a terrain"},
                           {5, "an off-screen frame and a terrain"}};
    ChangeScene(Light);
    RunFrame();
    RunFrame();
    const long light = ResidentKiB();
    for (const Heavy& scene : heavy) {
        ChangeScene(scene.Id);
        RunFrame();
        RunFrame();
        const long inside = ResidentKiB();
        ChangeScene(Light);
        RunFrame();  // the frame that releases the heavy scene
        const long after = ResidentKiB();
        std::printf("scene %d: light %ld KiB, inside %ld KiB, after %ld KiB\n", scene.Id, light, inside, after);
        // Shaders compiled again and the allocator's own keep: a few MB.
        EXPECT_LE(after, light + 16 * 1024) << "after scene " << scene.Id << ", which holds " << scene.Holds;
    }
    ResetSceneGlobals();
}

// Each scene with every control at an end of its range, then Reset: what a
// rebuild makes is released by its owner, and a frame after Reset rebuilds
// the designed state, the panel drawing the controls over both frames.
TEST(LongUse, EveryControlAtItsEndAndBackLeavesNoGlObjectsBehind) {
    IsolatedWorkspace workspace("long_use_controls");
    SettingsPanel panel;
    panel.Toggle(MainWindow);
    panel.Draw(MainWindow, PanelView{}, {}, "");
    const GlCounts empty = CountGlObjects();
    int controls = 0;
    for (int id : SceneTour()) {
        ChangeScene(id);
        RunFrame();
        SceneSettings& settings = CurrentScene->Controls();
        controls += static_cast<int>(settings.All().size());
        PushToTheEnds(settings);
        RunFrame();
        DrawPanel(panel);
        EXPECT_FALSE(settings.Rebuilding()) << "scene " << id << ": a frame applies every change";
        settings.Reset();
        RunFrame();
        DrawPanel(panel);
        EXPECT_FALSE(settings.Rebuilding()) << "scene " << id << ": a frame applies Reset";
    }
    EXPECT_GT(controls, 0) << "the scenes declare controls";
    ResetSceneGlobals();
    EXPECT_EQ(CountGlObjects(), empty) << "with no scene left, nothing any control built is left";
    panel.Release();
}

}  // namespace
