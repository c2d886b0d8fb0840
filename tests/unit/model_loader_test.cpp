/*
 * Loads small OBJ files from the test data folder and checks the flat vertex array that comes out.
 * Good files are compared float by float; bad ones must end the process, so those loads run in a
 * child process.
 */
#include <gtest/gtest.h>

#include "mesh/Model.h"

namespace {

const std::string Dir = std::string(TEST_DATA_DIR) + "/models/";

// The quad is split into two triangles, which repeats the shared corners: 6 corners of 8 floats.
TEST(ObjFlattening, QuadWithoutTexCoordsOrNormalsBecomesSixCorners) {
    const ObjContents quad = LoadObj(Dir, "quad.obj");
    ASSERT_EQ(quad.Vertices.size(), 6u * 8u);
    // First triangle's first corner: vertex 1 with zero texture coordinate and normal.
    const std::vector<float> first(quad.Vertices.begin(), quad.Vertices.begin() + 8);
    EXPECT_EQ(first, (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0}));
    for (size_t corner = 0; corner < 6; ++corner)
        for (size_t k = 3; k < 8; ++k) EXPECT_EQ(quad.Vertices[corner * 8 + k], 0.0f);
    EXPECT_TRUE(quad.FirstDiffuseMap.empty()) << "no material: no texture, no crash";
}

TEST(ObjFlattening, CornersKeepFileOrderAndFirstMaterialWins) {
    const ObjContents model = LoadObj(Dir, "twomat.obj");
    ASSERT_EQ(model.Vertices.size(), 6u * 8u);
    // Each row is one corner: position, texture coordinate, normal. Only the first 4 of the 6
    // corners are compared.
    const std::vector<float> expected{
        0, 0, 0, 0.25f, 0.75f, 0, 0, 1,  // f 1/1/1
        1, 0, 0, 0.5f,  0.5f,  0, 0, 1,  // 2/2/1
        0, 1, 0, 0.25f, 0.75f, 0, 0, 1,  // 3/1/1
        1, 0, 0, 0,     0,     0, 0, 1,  // f 2//1: no texture coordinate
    };
    EXPECT_EQ(std::vector<float>(model.Vertices.begin(), model.Vertices.begin() + 32), expected);
    EXPECT_EQ(model.FirstDiffuseMap, "first.png");
}

TEST(ObjRejection, BadFilesEndTheProcessWithStatusOne) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"missing.obj", "^TinyObjReader: .+"},
        {"zero_index.obj", "^TinyObjReader: .+"},
        {"out_of_range.obj", "^TinyObjReader: face index out of range in .*out_of_range.obj"},
    };
    // This style starts the test binary afresh for each child, instead of only forking it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) EXPECT_EXIT(LoadObj(Dir, c.file), ::testing::ExitedWithCode(1), c.message) << c.file;
}

}  // namespace
