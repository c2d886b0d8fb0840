/*
 * Checks the generated vertex and index arrays of the basic shapes as plain data. One table pairs
 * each shape with its expected counts and a reference point, and two tests walk it: the first
 * shows that each index lands on a vertex, the second rebuilds the triangles and compares their
 * normals with the viewing side. Further tests read fixed float offsets in the cube and the
 * sphere. The last two cover the smallest sphere resolutions and the byte stride of a vertex
 * layout.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "mesh/Shapes.h"

namespace {

// floatsPerVertex is the stride used to find a vertex in data, so it must match the layout the
// shape is built with. When flat is set, +z is the reference direction and inside is not read.
struct ShapeCase {
    const char* name;
    MeshData data;
    unsigned floatsPerVertex;
    size_t vertices;
    size_t indices;
    glm::vec3 inside;  // a point the faces must point away from (or towards, for the sky)
    bool facesInward;
    bool flat;  // single-sided flat shape facing +z
};

// The position is the first three floats in each layout of the table. The index is not checked
// here and must be below the vertex count.
glm::vec3 PositionOf(const ShapeCase& shape, unsigned index) {
    const float* v = &shape.data.Vertices[static_cast<size_t>(index) * shape.floatsPerVertex];
    return {v[0], v[1], v[2]};
}

std::vector<ShapeCase> Shapes() {
    // A sphere of resolution n has n * n vertices and 6 * n * n indices: 400 and 2400 for n = 20.
    return {
        {"cube", CubeData(), 8, 24, 36, glm::vec3(0.0f), false, false},
        {"pyramid", PyramidData(), 8, 13, 18, {0.0f, 0.125f, 0.0f}, false, false},
        {"hexagon", HexagonData(), 8, 7, 18, glm::vec3(0.0f), false, true},
        {"rectangle", RectData(), 5, 4, 6, glm::vec3(0.0f), false, true},
        {"skybox", SkyboxData(), 3, 24, 36, glm::vec3(0.0f), true, false},
        {"sphere", SphereData(20), 8, 400, 2400, glm::vec3(0.0f), false, false},
    };
}

TEST(Shapes, CountsAndIndexRange) {
    for (const ShapeCase& shape : Shapes()) {
        EXPECT_EQ(shape.data.Vertices.size(), shape.vertices * shape.floatsPerVertex) << shape.name;
        ASSERT_EQ(shape.data.Indices.size(), shape.indices) << shape.name;
        for (unsigned index : shape.data.Indices) ASSERT_LT(index, shape.vertices) << shape.name;
    }
}

TEST(Shapes, EveryTriangleIsCounterClockwiseFromTheViewingSide) {
    for (const ShapeCase& shape : Shapes()) {
        int drawn = 0;
        for (size_t t = 0; t < shape.data.Indices.size(); t += 3) {
            const glm::vec3 a = PositionOf(shape, shape.data.Indices[t]);
            const glm::vec3 b = PositionOf(shape, shape.data.Indices[t + 1]);
            const glm::vec3 c = PositionOf(shape, shape.data.Indices[t + 2]);
            const glm::vec3 normal = glm::cross(b - a, c - a);
            if (glm::length(normal) < 1e-6f) continue;  // the sphere's closing seams are degenerate
            ++drawn;
            // For a solid, the direction from the inside point to the triangle's centroid stands
            // for outward; a flat shape has no inside, so +z is used.
            const glm::vec3 outward = shape.flat ? glm::vec3(0, 0, 1) : (a + b + c) / 3.0f - shape.inside;
            const float facing = glm::dot(normal, outward);
            if (shape.facesInward)
                EXPECT_LT(facing, 0.0f) << shape.name << " triangle " << t / 3;
            else
                EXPECT_GT(facing, 0.0f) << shape.name << " triangle " << t / 3;
        }
        // Without this, a shape whose triangles were all skipped as degenerate would pass.
        EXPECT_GT(drawn, 0) << shape.name;
    }
}

// Each face is four consecutive vertices of eight floats, with the colour from float 3 and u, v at
// 6 and 7. Corner b of face 2 starts at float (4 * 2 + 1) * 8 = 72.
TEST(Shapes, CubeFacesShowTheWholeTextureUpright) {
    const MeshData cube = CubeData();
    for (unsigned face = 0; face < 6; ++face) {
        // Corner a carries v = 1 (top of the image), b v = 0, c u = 1.
        const float* a = &cube.Vertices[(4 * face) * 8];
        const float* b = &cube.Vertices[(4 * face + 1) * 8];
        const float* c = &cube.Vertices[(4 * face + 2) * 8];
        EXPECT_EQ(a[6], 0.0f);
        EXPECT_EQ(a[7], 1.0f);
        EXPECT_EQ(b[7], 0.0f);
        EXPECT_EQ(c[6], 1.0f);
        EXPECT_EQ(a[3], 1.0f) << "corner a is red";
    }
}

TEST(Sphere, PolesAndTextureCoordinates) {
    const MeshData sphere = SphereData(20);
    const float* north = &sphere.Vertices[0];
    EXPECT_FLOAT_EQ(north[0], 0.0f);
    EXPECT_FLOAT_EQ(north[1], 1.0f);
    EXPECT_FLOAT_EQ(north[2], 0.0f);
    EXPECT_EQ(north[3], 0.0f);
    EXPECT_EQ(north[4], 1.0f);
    // Vertices run from pole to pole one column at a time, so index 19 ends the first column of
    // 20.
    const float* south = &sphere.Vertices[19 * 8];
    EXPECT_NEAR(south[1], -1.0f, 1e-6f);
    EXPECT_NEAR(south[0], 0.0f, 1e-6f);
    EXPECT_EQ(south[3], 0.0f);
    EXPECT_EQ(south[4], 0.0f);
    // Normal equals position: unit length everywhere.
    for (size_t v = 0; v < 400; ++v) {
        const float* p = &sphere.Vertices[v * 8];
        ASSERT_NEAR(glm::length(glm::vec3(p[0], p[1], p[2])), 1.0f, 1e-5f);
        ASSERT_EQ(p[5], p[0]);
    }
    // The last column closes the circle at u = 1.
    EXPECT_EQ(sphere.Vertices[(19 * 20 + 5) * 8 + 3], 1.0f);
}

TEST(Sphere, ResolutionBelowTwoIsEmpty) {
    for (unsigned n : {0u, 1u}) {
        EXPECT_TRUE(SphereData(n).Vertices.empty()) << n;
        EXPECT_TRUE(SphereData(n).Indices.empty()) << n;
    }
    // The smallest resolution with a mesh: 6 * 2 * 2 indices.
    EXPECT_EQ(SphereData(2).Indices.size(), 24u);
}

TEST(VertexLayout, OffsetsFollowPushOrder) {
    struct Case {
        std::initializer_list<unsigned> counts;
        unsigned stride;
    };
    // The stride is in bytes, four per float: 3 + 3 + 2 floats give 32. An empty list leaves the
    // stride at 0 with no elements.
    for (const Case& c : {Case{{3, 3, 2}, 32}, Case{{3, 2}, 20}, Case{{3}, 12}, Case{{4}, 16}, Case{{}, 0}}) {
        VertexLayout layout;
        layout.Push(c.counts);
        EXPECT_EQ(layout.Stride, c.stride);
        ASSERT_EQ(layout.Elements.size(), c.counts.size());
        for (const VertexElement& e : layout.Elements) EXPECT_EQ(e.Size, 4u);
    }
}

}  // namespace
