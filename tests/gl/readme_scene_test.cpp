// The example scene of the README's "Writing a scene", as the build cut it out
// of README.md (tests/ExtractReadmeScene.cmake): its two files and its table
// row compile against the kit and it runs as a scene, so the README cannot
// drift from the code. It stays out of the real scene table.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "GlTestEnvironment.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "core/Camera.h"
#include "mesh/Model.h"
#include "mesh/Skybox.h"
#include "scenes/SceneA04S01.h"
#include "scenes/SceneFactory.h"
#include "text/TextLabel.h"

namespace {

// What the scene table's Make<T> is, for the README's row.
template <typename T>
std::shared_ptr<Scene> Make() {
    return std::make_shared<T>();
}

const SceneEntry ReadmeRows[] = {
#include "SceneRow.inc"
#include "core/Log.h"
};

TEST_F(SceneSwitch, ReadmeExampleSceneBuildsAndRunsFrames) {
    ASSERT_EQ(std::size(ReadmeRows), 1u);
    const SceneEntry& row = ReadmeRows[0];
    EXPECT_EQ(FindScene(row.Id), nullptr) << "the example's id " << row.Id << " is taken";
    for (const SceneEntry& entry : SceneTable())
        EXPECT_NE(entry.Key, row.Key) << "the example's key is scene " << entry.Id << "'s";
    EXPECT_EQ(std::string(row.ClassName), "SceneA04S01");

    auto scene = std::dynamic_pointer_cast<SceneA04S01>(row.Make());
    ASSERT_NE(scene, nullptr);
    CurrentScene = scene;
    Log::Capture log;
    scene->Init();
    const std::string output = log.Out();
    EXPECT_EQ(output.find("rror"), std::string::npos) << output;
    ASSERT_NE(scene->Gun, nullptr);
    ASSERT_NE(scene->Sky, nullptr);
    EXPECT_NE(scene->Gun->BoundsMin, scene->Gun->BoundsMax) << "the gun model loaded";
    ASSERT_EQ(scene->Labels.size(), 1u);
    EXPECT_EQ(scene->Labels[0]->Text, "Demo 4, Scene 1: Something New");
    EXPECT_TRUE(Registered(*scene->Lights, scene->RimShader));

    for (int frame = 0; frame < 2; ++frame) RunFrame();
    EXPECT_NE(scene->Gun->Transform->RotationAngle, 0.0f) << "the gun turns";
    EXPECT_EQ(scene->Sky->Transform->Position, scene->MainCamera->Transform->Position) << "the sky follows";
    ExpectBackOnTheWindow("after the example's frame");
}

}  // namespace
