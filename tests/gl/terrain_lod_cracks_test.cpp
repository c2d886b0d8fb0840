/*
 * Draws a rough terrain at several error tolerances and looks for the clear colour showing through
 * where chunks of different levels meet. The fixture writes a height grid to a temporary file,
 * loads it and draws it over magenta from one fixed view. The test first shows that the
 * full-detail frame hides the background, so magenta in a coarser frame points to a gap. The
 * triangle counts and chunk levels kept from the last draw then prove that the coarser frames
 * really mixed levels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "GlTestEnvironment.h"
#include "TemporaryFolder.h"
#include "core/Camera.h"
#include "gpu/Shader.h"
#include "terrain/HeightMap.h"

namespace {

// A rough 129 x 129 grid (4 x 4 chunks) whose coarse levels miss its
// samples by many units, so a gap between two levels would be wide.
class LevelBoundary : public ::testing::Test {
protected:
    void SetUp() override {
        const std::uint32_t side = 129;
        std::vector<unsigned char> bytes(side * side);
        // The sine product moves a sample at most 60 from 100 and the added step is 0 to 20, so
        // values run from 40 to 180 and fit a byte without wrapping.
        for (std::uint32_t r = 0; r < side; ++r)
            for (std::uint32_t c = 0; c < side; ++c)
                bytes[r * side + c] = static_cast<unsigned char>(100 + 60 * std::sin(r * 0.2) * std::cos(c * 0.15) +
                                                                 (((r * 7 + c * 13) % 11) * 2));
        const std::string path = folder.File("rough.raw");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before Load reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        camera = std::make_shared<Camera>();
        shader = std::make_shared<Shader>("Resources/Shaders/Terrain.vs", "Resources/Shaders/Terrain.fs");
        terrain = std::make_shared<HeightMap>(camera, shader);
        ASSERT_TRUE(terrain->Load({path, side, side, 0.5f, 0.0f, 4.0f}));
    }

    // The frame drawn over a magenta clear colour from above and to the
    // side, low enough that the ground fills the whole window.
    std::vector<unsigned char> Draw() {
        camera->Transform->Position = {0.0f, 150.0f, 200.0f};
        camera->Front = glm::normalize(glm::vec3(0.2f, -1.4f, -1.0f));
        camera->UpdateMatrices();
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        terrain->Render();
        glClearColor(0, 0, 0, 1);
        return ReadFramePixels();
    }

    TemporaryFolder folder{"terrain-lod"};
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Shader> shader;
    std::shared_ptr<HeightMap> terrain;
};

size_t BackgroundPixels(const std::vector<unsigned char>& rgba) {
    size_t count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) count += rgba[i] == 255 && rgba[i + 1] == 0 && rgba[i + 2] == 255;
    return count;
}

}  // namespace

TEST_F(LevelBoundary, NoBackgroundShowsThroughWhereLevelsMeet) {
    auto& grid = static_cast<SMHeightMap&>(*terrain->ObjectMesh);
    const std::vector<unsigned char> full = [&] {
        terrain->MaxPixelError = 0.0f;
        return Draw();
    }();
    // Fatal on purpose: if background were visible in this view at full detail, the counts below
    // would say nothing about gaps.
    ASSERT_EQ(BackgroundPixels(full), 0u) << "the ground fills the window";
    EXPECT_EQ(grid.LastDraw.Triangles, grid.LastDraw.FullTriangles);
    size_t mixed = 0;
    for (const float pixels : {64.0f, 256.0f}) {
        terrain->MaxPixelError = pixels;
        const std::vector<unsigned char> coarse = Draw();
        std::set<unsigned> levels;
        for (const unsigned chunk : grid.LastDraw.Drawn) levels.insert(grid.LastDraw.Levels[chunk]);
        // Adds 1 when at least three levels were drawn, so the final count of 2 needs both
        // tolerances to mix levels.
        mixed += levels.size() >= 3;
        std::string seen;
        for (unsigned level : levels) seen += " " + std::to_string(level);
        EXPECT_LT(grid.LastDraw.Triangles, grid.LastDraw.FullTriangles);
        EXPECT_EQ(BackgroundPixels(coarse), 0u) << "gaps between levels" << seen << " at " << pixels << " pixels";
    }
    EXPECT_EQ(mixed, 2u) << "chunks of different levels side by side";
}
