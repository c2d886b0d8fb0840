#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../support/TestGrids.h"
#include "terrain/TerrainGrid.h"

namespace {

// A 2 x 2 grid (one cell, x and z from -0.5 to 0.5) with only its bottom-right
// sample (row 1, column 1: x = 0.5, z = -0.5) raised to 4. The cell is split
// from top-right to bottom-left, so the top-left triangle stays flat at 0 and
// the bottom-right triangle rises towards the raised corner.
const std::vector<float> RaisedCorner{0.0f, 0.0f, 0.0f, 4.0f};

struct Probe {
    std::string Name;
    std::vector<float> Heights;
    HeightMapInfo Info;
    glm::mat4 Model;
    float X, Z;
    std::optional<float> Expected;
};

void PrintTo(const Probe& probe, std::ostream* os) { *os << probe.Name; }

class SurfaceHeightProbe : public ::testing::TestWithParam<Probe> {};

TEST_P(SurfaceHeightProbe, FollowsTheDrawnTrianglesUnderTheTransform) {
    const Probe& p = GetParam();
    const std::optional<float> height = TerrainSurfaceHeight(p.Heights, p.Info, p.Model, p.X, p.Z);
    ASSERT_EQ(height.has_value(), p.Expected.has_value());
    if (p.Expected) {
        EXPECT_NEAR(*height, *p.Expected, 1e-4f);
    }
}

const glm::mat4 Identity(1.0f);
// Sloped 3 x 3 plane, local height = 2 x local x + 1 (columns at x = -1, 0, 1).
const std::vector<float> Ramp{-1.0f, 1.0f, 3.0f, -1.0f, 1.0f, 3.0f, -1.0f, 1.0f, 3.0f};

INSTANTIATE_TEST_SUITE_P(
    Terrain, SurfaceHeightProbe,
    ::testing::Values(Probe{"FlatTriangleOfTheCell", RaisedCorner, Grid(2, 2), Identity, -0.25f, 0.25f, 0.0f},
                      // On the split line, where a top-left to bottom-right split would already climb to 2.
                      Probe{"SplitLineFromTopRightToBottomLeft", RaisedCorner, Grid(2, 2), Identity, 0.0f, 0.0f, 0.0f},
                      Probe{"RisingTriangleOfTheCell", RaisedCorner, Grid(2, 2), Identity, 0.25f, -0.25f, 2.0f},
                      Probe{"RaisedCornerItself", RaisedCorner, Grid(2, 2), Identity, 0.5f, -0.5f, 4.0f},
                      Probe{"TranslatedGrid", RaisedCorner, Grid(2, 2),
                            glm::translate(Identity, glm::vec3(-100.0f, -200.0f, 10.0f)), -99.5f, 9.5f, -196.0f},
                      Probe{"OutsideTheTranslatedGrid", RaisedCorner, Grid(2, 2),
                            glm::translate(Identity, glm::vec3(-100.0f, -200.0f, 10.0f)), 0.5f, -0.5f, std::nullopt},
                      Probe{"CellSpacingStretchesTheGrid", Ramp, Grid(3, 3, 10.0f), Identity, 5.0f, 3.0f, 2.0f},
                      Probe{"ScaledGrid", Ramp, Grid(3, 3), glm::scale(Identity, glm::vec3(10.0f, 3.0f, 10.0f)), 5.0f,
                            0.0f, 6.0f},
                      // A quarter turn about y takes local +x to world -z.
                      Probe{"TurnedAboutY", Ramp, Grid(3, 3),
                            glm::rotate(Identity, 1.5707964f, glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f, -0.5f, 2.0f},
                      Probe{"JustPastTheEdge", Ramp, Grid(3, 3), Identity, 1.001f, 0.0f, std::nullopt},
                      Probe{"SingleRowHasNoSurface", std::vector<float>{1.0f, 2.0f, 3.0f}, Grid(1, 3), Identity, 0.0f,
                            0.0f, std::nullopt}),
    [](const ::testing::TestParamInfo<Probe>& row) { return row.param.Name; });

TEST(TerrainSurfaceHeight, MeetsEveryVertexOfTheBuiltGrid) {
    const HeightMapInfo info = Grid(5, 7, 2.5f);
    std::vector<float> heights(5 * 7);
    for (size_t k = 0; k < heights.size(); ++k) heights[k] = static_cast<float>((k * 37) % 11) - 5.0f;
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, -7.0f, 11.0f));
    const std::vector<float> vertices = TerrainVertices(heights, info);
    for (size_t k = 0; k < heights.size(); ++k) {
        const glm::vec4 world = model * glm::vec4(vertices[k * 8], vertices[k * 8 + 1], vertices[k * 8 + 2], 1.0f);
        const std::optional<float> height = TerrainSurfaceHeight(heights, info, model, world.x, world.z);
        ASSERT_TRUE(height.has_value()) << "vertex " << k;
        EXPECT_NEAR(*height, world.y, 1e-4f) << "vertex " << k;
    }
}

}  // namespace
