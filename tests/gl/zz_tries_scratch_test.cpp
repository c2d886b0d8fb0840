// Scratch (not committed): renders each "what to try" before and after.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <functional>
#include "SceneFixture.h"
#include "Workspace.h"
#include "app/App.h"
#include "app/Scene.h"
#include "input/Controller.h"

namespace {
std::string Out() { return getenv("TRIES_OUT"); }
// Shared by all tries and never set back, so time keeps rising from one scene to the next.
double Clock = 30.0;
// Runs n frames, each moving the clock on by a tenth of a second, and returns the pixels after the
// last one. The fixed step makes the simulated time independent of how fast the machine renders:
// 30 frames are always 3 seconds.
std::vector<unsigned char> Frames(int n) {
    for (int i = 0; i < n; ++i) { Clock += 1.0 / 10.0; glfwSetTime(Clock); Log::Capture q; RunFrame(); }
    return ReadFramePixels();
}
struct Try { int Id; std::string Name; std::function<void(::Scene&)> Do; int FramesAfter = 2; };
// Does nothing when the scene's controller is not a DemoController.
void Wire(::Scene& s, bool on) { if (auto* c = dynamic_cast<DemoController*>(s.InputController.get())) c->SetWireframe(on); }
}

TEST(Tries, Render) {
    const IsolatedWorkspace ws("tries");
    // Each row holds the scene number, a name for the picture files, the change to make and, where
    // 2 frames are too few to show it, how many to run afterwards. A name may recur in another
    // scene, as gravity0 does, because the scene number is part of the file name.
    std::vector<Try> tries = {
        {1, "shadowmap", [](Scene& s){ s.Controls().Set("Show shadow map", true);} },
        {1, "gunshadow_pcfoff_512", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[0]); s.Controls().Set("PCF filtering", false); s.Controls().Set("Shadow map size", 512);} },
        {1, "gunshadow", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[0]); } },
        {1, "gunandshadow", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[1]); } },
        {1, "bias0", [](Scene& s){ s.Controls().Set("Depth bias", 0.0f); s.Controls().Set("Normal offset", 0.0f);} },
        {1, "azimuth90", [](Scene& s){ s.Controls().Set("Light azimuth", 1.5f);} },
        {1, "shadowsoff", [](Scene& s){ s.Controls().Set("Shadows", false);} },
        {2, "beside_fire", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[0]); }, 6 },
        {2, "gravity0", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[0]); s.Controls().Set("Gravity", 0.0f);}, 30 },
        {2, "emission4", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[0]); s.Controls().Set("Emission rate", 4.0f);}, 20 },
        {2, "wire", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[0]); Wire(s, true);}, 2 },
        {3, "near", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[0]); }, 2 },
        {3, "beside", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[1]); }, 2 },
        {3, "gravity0", [](Scene& s){ s.Controls().Set("Gravity", 0.0f);}, 20 },
        {4, "normals", [](Scene& s){ s.Controls().Set("View", 2);} },
        {4, "lighting_red", [](Scene& s){ s.Controls().Set("View", 5); s.Controls().Set("Point light colour", glm::vec3(1,0,0)); s.Controls().Set("Show light position", true);} },
        {4, "forward_red", [](Scene& s){ s.Controls().Set("Point light colour", glm::vec3(1,0,0)); s.Controls().Set("Show light position", true);} },
        {5, "scan50", [](Scene& s){ s.Controls().Set("Effect", 4); s.Controls().Set("Scan-line count", 50);} },
        {5, "rain1", [](Scene& s){ s.Controls().Set("Effect", 3); s.Controls().Set("Rain amount", 1.0f);} },
        {5, "turn", [](Scene& s){ s.Controls().Set("Off-screen camera turn", 0.8f);} },
        {6, "rim", [](Scene& s){ s.Controls().Set("Rim strength", 2.0f); s.Controls().Set("Rim power", 1.0f);} },
        {6, "outline01", [](Scene& s){ s.Controls().Set("Outline width", 0.1f);} },
        {6, "scissoroff", [](Scene& s){ s.Controls().Set("Scissor band", false);} },
        {7, "over", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[0]); } },
        {7, "low", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[1]); } },
        {7, "over_scale05", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[0]); s.Controls().Set("Height scale", 0.5f);} , 3},
        {7, "over_snow60", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[0]); s.Controls().Set("Light dirt to snow", 60.0f);} },
        {7, "over_wire16", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[0]); Wire(s, true); s.Controls().Set("Terrain detail", 16.0f);} },
        {8, "above", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[0]); } },
        {8, "above_oct1", [](Scene& s){ s.GoTo(s.GuideText().Viewpoints[0]); s.Controls().Set("Octaves", 1);}, 3 },
        {9, "fog0", [](Scene& s){ s.Controls().Set("Fog density", 0.0f);} },
        {9, "fog01warm", [](Scene& s){ s.Controls().Set("Fog density", 0.01f); s.Controls().Set("Fog colour", glm::vec3(0.9f,0.6f,0.3f));} },
        {0, "speed0", [](Scene& s){ s.Controls().Set("Label speed", 0.0f);} },
        {0, "wire", [](Scene& s){ Wire(s, true);} },
    };
    // Unset runs all tries. The value is compared as text, so "2" selects the tries of scene 2
    // while "02" selects none.
    const char* only = getenv("TRIES_SCENE");
    for (const Try& t : tries) {
        if (only && std::to_string(t.Id) != only) continue;
        // The scene is entered again for each try, so the before picture does not show the
        // previous try's change.
        auto scene = EnterScene<Scene>(t.Id);
        // Fatal: a scene that cannot be entered ends the whole test, and the remaining tries are
        // not rendered.
        ASSERT_TRUE(scene);
        // Scenes 2 and 3 run 8 frames, or 0.8 seconds, before the first picture; the others run 2.
        auto before = Frames(t.Id == 2 || t.Id == 3 ? 8 : 2);
        // The suffix _0 marks the picture before the change and _1 the one after it, so scene 2's
        // gravity0 gives s2_gravity0_0.png and s2_gravity0_1.png.
        SaveFramePng(Out() + "/s" + std::to_string(t.Id) + "_" + t.Name + "_0.png", before);
        t.Do(*scene);
        auto after = Frames(t.FramesAfter);
        SaveFramePng(Out() + "/s" + std::to_string(t.Id) + "_" + t.Name + "_1.png", after);
        // Done for each try, whether or not it turned wireframe on, and before the scene is left,
        // while its controller can still be reached.
        Wire(*scene, false);
        ResetSceneGlobals();
    }
}
