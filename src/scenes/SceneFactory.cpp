/*
 * Keeps the fixed table of scenes and hands it to the application while static objects are being
 * constructed, before main runs. Each row joins an id, a key and texts to a function that builds
 * the scene, so listing a scene creates nothing. The table is constexpr: its rules are checked
 * during the build, and it is ready before Registrar's constructor reads it.
 */
#include "scenes/SceneFactory.h"

#include <array>
#include <vector>

#include "scenes/SceneA01S01.h"
#include "scenes/SceneA01S02.h"
#include "scenes/SceneA01S03.h"
#include "scenes/SceneA01S04.h"
#include "scenes/SceneA02S03.h"
#include "scenes/SceneA03S01.h"
#include "scenes/SceneA03S02.h"
#include "scenes/SceneA03S03.h"
#include "scenes/SceneA03S04.h"
#include "scenes/SceneTesting.h"

namespace {

// Gives every scene class a maker of the same signature, so that rows for different classes fit
// one array. It only constructs the scene and does not call Init.
template <typename T>
std::shared_ptr<Scene> Make() {
    return std::make_shared<T>();
}

// clang-format off
constexpr std::array Table{
    SceneEntry{0, '0', "SceneTesting", "Test bench", "Test bench: lit and textured primitives, a texture-mixing shader, marquee and pulsing labels", Make<SceneTesting>},
    SceneEntry{1, '1', "SceneA03S01", "Shadow mapping", "Shadow mapping: a depth pass from the directional light before the lit pass", Make<SceneA03S01>},
    SceneEntry{2, '2', "SceneA03S02", "CPU particles", "CPU particles: fire and snowfall, billboarded by a geometry shader", Make<SceneA03S02>},
    SceneEntry{3, '3', "SceneA03S03", "GPU compute particles", "GPU particles: 1,280,000 particles moved by a compute shader", Make<SceneA03S03>},
    SceneEntry{4, '4', "SceneA03S04", "Deferred G-buffer", "Deferred rendering into a G-buffer, with views of its targets cycled by Tab", Make<SceneA03S04>},
    SceneEntry{5, '5', "SceneA02S03", "Frame-buffer post-processing", "Frame-buffer post-processing with six effects cycled by Tab", Make<SceneA02S03>},
    SceneEntry{6, '6', "SceneA01S01", "Rim light and stencil outline", "Blinn-Phong with rim light and a stencil-buffer outline, scissored", Make<SceneA01S01>},
    SceneEntry{7, '7', "SceneA01S02", "Height-map terrain", "Terrain from a RAW height file, textured by height", Make<SceneA01S02>},
    SceneEntry{8, '8', "SceneA01S03", "Procedural noise terrain", "Value noise made at start, written as RAW and JPEG, shown as image and terrain", Make<SceneA01S03>},
    SceneEntry{9, '9', "SceneA01S04", "3D textures and fog", "3D textures, fog and animated lit spheres", Make<SceneA01S04>},
};
// clang-format on

constexpr bool IdsRunFromZero() {
    // Swapping rows 3 and 4 would make Table[3].Id equal 4, and the assertion below would stop the
    // build.
    for (size_t i = 0; i < Table.size(); ++i)
        if (Table[i].Id != static_cast<int>(i)) return false;
    return true;
}
static_assert(IdsRunFromZero(), "scene table rows must be sorted by id, from 0 without gaps");
static_assert(Table.size() <= 32, "scene keys are kept as bits of one unsigned");
// Ids run from 0, so with ten rows the highest start scene is 9.
static_assert(StartSceneId < static_cast<int>(Table.size()));

// Hands the table to the application when the program starts, before the
// start-up code of every other file, which may already read it.
struct Registrar {
    Registrar() { UseSceneTable(Table); }
};
// Lower priorities are constructed first, and globals without one come after them all. The
// attribute is a GCC and Clang extension; standard C++ leaves the order between source files open.
__attribute__((init_priority(200))) const Registrar RegisterTable;

}  // namespace

// The span owns nothing, but the table is static, so it stays valid for the whole run.
std::span<const SceneEntry> DemoScenes() { return Table; }
