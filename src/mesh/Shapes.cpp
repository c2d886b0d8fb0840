/*
 * Builds the vertex and index tables of the built-in shapes as plain data, which the SM
 * constructors then upload. A table interleaves its attributes in the order of the counts its
 * constructor gives to Layout; the two must change together, because the upload derives the vertex
 * count from the layout's stride. The cube and the skybox share one corner table and differ in
 * attributes and winding.
 */
#include "mesh/Shapes.h"

#include <array>
#include <cmath>

namespace {

using Vec3 = std::array<float, 3>;

// The cube's 24 corner positions, four per face (front, back, right, left, top, bottom).
constexpr std::array<Vec3, 24> CubeCorners{{
    {-0.5f, 0.5f, 0.5f},  {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},    {0.5f, 0.5f, -0.5f},
    {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f},    {0.5f, -0.5f, 0.5f},
    {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},   {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f},
    {-0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, -0.5f},  {-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},    {0.5f, 0.5f, -0.5f},
    {-0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f},
}};

void Append(std::vector<float>& out, std::initializer_list<float> values) { out.insert(out.end(), values); }

// Counts are floats per attribute: {3, 3, 2} is 8 floats a vertex, so the cube's 192 floats make
// 24 vertices.
VertexLayout Layout(std::initializer_list<unsigned> counts) {
    VertexLayout layout;
    layout.Push(counts);
    return layout;
}

}  // namespace

MeshData CubeData() {
    // Per-corner colour and texture coordinate, the same on every face.
    constexpr std::array<std::array<float, 5>, 4> corner{{
        {1, 0, 0, 0, 1},
        {1, 0, 0, 0, 0},
        {0, 1, 0, 1, 0},
        {1, 0, 1, 1, 1},
    }};
    MeshData data;
    for (unsigned v = 0; v < 24; ++v) {
        const Vec3& p = CubeCorners[v];
        // v % 4 is the corner within the face: v = 6 is corner 2 of the second face, coloured {0,
        // 1, 0} with texture coordinate (1, 0).
        const auto& c = corner[v % 4];
        Append(data.Vertices, {p[0], p[1], p[2], c[0], c[1], c[2], c[3], c[4]});
    }
    // The two triangles of a face share the diagonal from corner 0 to corner 2: f = 1 gives 4, 5,
    // 6 and 4, 6, 7.
    for (unsigned f = 0; f < 6; ++f)
        data.Indices.insert(data.Indices.end(), {4 * f, 4 * f + 1, 4 * f + 2, 4 * f, 4 * f + 2, 4 * f + 3});
    return data;
}

MeshData SkyboxData() {
    MeshData data;
    for (const Vec3& p : CubeCorners) Append(data.Vertices, {p[0], p[1], p[2]});
    // The last two indices of each triangle are swapped against CubeData, which reverses the
    // winding: f = 1 gives 4, 6, 5 and 4, 7, 6.
    for (unsigned f = 0; f < 6; ++f)
        data.Indices.insert(data.Indices.end(), {4 * f, 4 * f + 2, 4 * f + 1, 4 * f, 4 * f + 3, 4 * f + 2});
    return data;
}

MeshData PyramidData() {
    MeshData data;
    // Base corners are repeated because the sides need other texture coordinates than the base:
    // rows 0 to 3 are the base, rows 4 to 11 hold a pair per side, and row 12 is the apex shared
    // by all four sides.
    data.Vertices = {
        -0.5f, 0.0f, -0.5f, 1, 0, 0, 0.0f, 1.0f,  //
        -0.5f, 0.0f, 0.5f,  1, 0, 0, 0.0f, 0.0f,  //
        0.5f,  0.0f, 0.5f,  0, 1, 0, 1.0f, 0.0f,  //
        0.5f,  0.0f, -0.5f, 1, 0, 1, 1.0f, 1.0f,  //
        -0.5f, 0.0f, -0.5f, 1, 0, 0, 0.0f, 0.0f,  //
        -0.5f, 0.0f, 0.5f,  1, 0, 0, 1.0f, 0.0f,  //
        -0.5f, 0.0f, 0.5f,  1, 0, 0, 0.0f, 0.0f,  //
        0.5f,  0.0f, 0.5f,  1, 0, 0, 1.0f, 0.0f,  //
        0.5f,  0.0f, 0.5f,  1, 0, 0, 0.0f, 0.0f,  //
        0.5f,  0.0f, -0.5f, 1, 0, 0, 1.0f, 0.0f,  //
        0.5f,  0.0f, -0.5f, 1, 0, 0, 0.0f, 0.0f,  //
        -0.5f, 0.0f, -0.5f, 1, 0, 0, 1.0f, 0.0f,  //
        0.0f,  0.5f, 0.0f,  0, 1, 1, 0.5f, 0.5f,  //
    };
    data.Indices = {1, 0, 3, 1, 3, 2, 4, 5, 12, 6, 7, 12, 8, 9, 12, 10, 11, 12};
    return data;
}

MeshData HexagonData() {
    MeshData data;
    data.Vertices = {
        0.0f,   0.0f,  0.0f, 1, 0, 0, 0.5f,  0.5f,  //
        -0.25f, 0.5f,  0.0f, 1, 0, 0, 0.25f, 1.0f,  //
        0.25f,  0.5f,  0.0f, 0, 1, 0, 0.75f, 1.0f,  //
        0.5f,   0.0f,  0.0f, 1, 0, 1, 1.0f,  0.5f,  //
        0.25f,  -0.5f, 0.0f, 0, 1, 1, 0.75f, 0.0f,  //
        -0.25f, -0.5f, 0.0f, 0, 1, 1, 0.25f, 0.0f,  //
        -0.5f,  0.0f,  0.0f, 0, 1, 1, 0.0f,  0.5f,  //
    };
    // A fan round centre vertex 0; the last triangle returns to rim vertex 1 to close it.
    data.Indices = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 5, 4, 0, 6, 5, 0, 1, 6};
    return data;
}

MeshData RectData() {
    MeshData data;
    data.Vertices = {
        -0.5f, 0.5f,  0.0f, 0.0f, 1.0f,  //
        -0.5f, -0.5f, 0.0f, 0.0f, 0.0f,  //
        0.5f,  -0.5f, 0.0f, 1.0f, 0.0f,  //
        0.5f,  0.5f,  0.0f, 1.0f, 1.0f,  //
    };
    data.Indices = {0, 1, 2, 0, 2, 3};
    return data;
}

MeshData SphereData(unsigned n) {
    MeshData data;
    if (n < 2) return data;
    // n samples span n - 1 steps, so the first and last meridians coincide, one with u = 0 and one
    // with u = 1, and the texture can close at the seam. For n = 3, u is 0, 0.5 and 1.
    const float lonStep = 6.2831855f / (static_cast<float>(n) - 1.0f);
    const float latStep = 3.1415927f / (static_cast<float>(n) - 1.0f);
    const float last = static_cast<float>(n - 1);
    data.Vertices.reserve(static_cast<size_t>(n) * n * 8);
    float phi = 0.0f;
    for (unsigned j = 0; j < n; ++j) {
        float theta = 0.0f;
        for (unsigned k = 0; k < n; ++k) {
            const float x = std::sin(theta) * std::cos(phi);
            const float y = std::cos(theta);
            const float z = std::sin(theta) * std::sin(phi);
            const float u = static_cast<float>(j) / last;
            const float v = 1.0f - static_cast<float>(k) / last;
            Append(data.Vertices, {x, y, z, u, v, x, y, z});
            theta += latStep;
        }
        phi += lonStep;
    }
    data.Indices.reserve(static_cast<size_t>(n) * n * 6);
    for (unsigned j = 0; j < n; ++j) {
        // Vertex (j, k) sits at index j * n + k. The modulo keeps neighbours inside the table:
        // with n = 3, j = 2 is joined to 0.
        const unsigned j1 = (j + 1) % n;
        for (unsigned k = 0; k < n; ++k) {
            const unsigned k1 = (k + 1) % n;
            data.Indices.insert(data.Indices.end(),
                                {j1 * n + k1, j * n + k, j1 * n + k, j * n + k1, j * n + k, j1 * n + k1});
        }
    }
    return data;
}

SMCube::SMCube() { Upload(CubeData(), Layout({3, 3, 2})); }
SMPyramid::SMPyramid() {
    const MeshData data = PyramidData();
    UploadRaw(GL_TRIANGLES, data.Vertices.data(), static_cast<unsigned>(data.Vertices.size()), data.Indices.data(),
              static_cast<unsigned>(data.Indices.size()), Layout({3, 3, 2}));
}
SMHexagon::SMHexagon() { Upload(HexagonData(), Layout({3, 3, 2})); }
SMRect::SMRect() { Upload(RectData(), Layout({3, 2})); }
SMSkybox::SMSkybox() { Upload(SkyboxData(), Layout({3})); }
SMSphere::SMSphere(unsigned resolution) : Resolution(resolution) { Upload(SphereData(resolution), Layout({3, 2, 3})); }
