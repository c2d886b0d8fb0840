#pragma once

// Building scenes for GL tests the way the switcher does, and what the scene
// tests share: height files, one fixture template that keeps a scene for a
// whole suite, GL state queries and release checks.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GlTestEnvironment.h"
#include "TemporaryFolder.h"
#include "app/App.h"
#include "app/Scene.h"
#include "core/Log.h"

// A height file that does not exist: the scenes then keep an empty terrain.
inline const std::string MissingTerrain = RunFolder().File("no-such-terrain.raw");

// Writes `samples` (one byte each, row by row) to the height file at `path`; returns `path`.
std::string WriteHeightFile(const std::string& path, const std::vector<unsigned char>& samples);

// A 512 x 512 height file in the run's folder with every sample `value`
// (world height value x 5 - 500 before a scene moves its terrain); written
// once per call.
std::string UniformTerrain(unsigned char value);

// Makes the scene current and runs its Init, as ChangeScene does, with the
// frame clock started at 0 and the terrain read from `terrainFile` where the
// scene has one. The scene's output is captured; on MissingTerrain it must
// report the missing file.
template <typename T>
std::shared_ptr<T> BuildScene(const std::string& terrainFile = UniformTerrain(100)) {
    glfwSetTime(0.0);
    auto scene = std::make_shared<T>();
    if constexpr (requires { scene->TerrainFile; }) scene->TerrainFile = terrainFile;
    CurrentScene = scene;
    Log::Capture log;
    scene->Init();
    scene->Controls();  // declared as the switcher declares them, before anything moves a value
    const std::string output = log.Out();
    if (terrainFile == MissingTerrain) {
        EXPECT_NE(output.find("ERROR: Height map failed to load: " + MissingTerrain), std::string::npos) << output;
    }
    return scene;
}

// One scene of class T for a whole suite, built once on flat terrain and
// current during each test; released, with the scene globals, after the suite.
template <typename T>
class SceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { scene = BuildScene<T>(); }
    static void TearDownTestSuite() {
        ResetSceneGlobals();
        scene.reset();
    }
    void SetUp() override { CurrentScene = scene; }
    static inline std::shared_ptr<T> scene;
};

// Switches from no scene to scene `id` through ChangeScene, the scene's
// one-time notices captured; null when that scene is not a T.
template <typename T>
std::shared_ptr<T> EnterScene(int id) {
    ResetSceneGlobals();
    {
        Log::Capture quiet;
        ChangeScene(id);
    }
    return std::dynamic_pointer_cast<T>(CurrentScene);
}

// Tests that switch scenes through ChangeScene start and end with no scene.
class SceneSwitch : public ::testing::Test {
protected:
    void SetUp() override { ResetSceneGlobals(); }
    void TearDown() override { ResetSceneGlobals(); }
};

// Whether the scene's light manager writes its lights into `shader`.
bool Registered(const LightManager& lights, const std::shared_ptr<Shader>& shader);

// A pass left the window's framebuffer bound and no program in use.
void ExpectBackOnTheWindow(const std::string& what);

// Depth values of a 1920 x 1080 depth texture.
std::vector<float> DepthTexels(GLuint texture);

// GL objects a scene owns; ExpectReleased checks they are all gone once the scene is.
struct OwnedGl {
    std::vector<GLuint> Framebuffers, Renderbuffers, Buffers, VertexArrays;
    void ExpectReleased() const;
};

// Releases the scene and the scene globals, then checks that `owned` went with it.
template <typename T>
void ExpectReleasedWith(std::shared_ptr<T>& scene, const OwnedGl& owned) {
    ResetSceneGlobals();
    scene.reset();
    owned.ExpectReleased();
}
