// Checks the files written by tools/assetgen (built and run by the `assets`
// target) the way the scenes will read them: decoded by stb_image, parsed by
// tinyobjloader, sampled as a cube map.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <tiny_obj_loader.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Decoded {
    int Width = 0, Height = 0, Channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> Pixels{nullptr, stbi_image_free};
    const unsigned char* At(int x, int y) const {
        return Pixels.get() + (static_cast<size_t>(y) * Width + x) * Channels;
    }
};

// Decodes with the file's own channel count and no flip, as the cube-map loader does.
Decoded Load(const std::string& path) {
    stbi_set_flip_vertically_on_load(0);
    Decoded d;
    d.Pixels.reset(stbi_load(path.c_str(), &d.Width, &d.Height, &d.Channels, 0));
    return d;
}

struct ImageCase {
    const char* Path;
    int Width, Height, Channels;
};

const ImageCase Images[] = {
    {"Resources/Textures/Cubemaps/MountainOutpost/Right.jpg", 512, 512, 3},
    {"Resources/Textures/Cubemaps/MountainOutpost/Left.jpg", 512, 512, 3},
    {"Resources/Textures/Cubemaps/MountainOutpost/Up.jpg", 512, 512, 3},
    {"Resources/Textures/Cubemaps/MountainOutpost/Down.jpg", 512, 512, 3},
    {"Resources/Textures/Cubemaps/MountainOutpost/Back.jpg", 512, 512, 3},
    {"Resources/Textures/Cubemaps/MountainOutpost/Front.jpg", 512, 512, 3},
    // 2D textures are uploaded as RGB or RGBA only, so even grey noise needs 3 channels.
    {"Resources/Textures/space.jpg", 512, 512, 3},
    {"Resources/Textures/BigBird.jpg", 512, 512, 3},
    {"Resources/Textures/noise1.jpg", 512, 512, 3},
    {"Resources/Textures/fire.png", 128, 128, 4},
    {"Resources/Textures/snowflake.png", 128, 128, 4},
    {"Resources/textures/Grass_Dark.png", 512, 512, 3},
    {"Resources/textures/Dirt_Dark.png", 512, 512, 3},
    {"Resources/textures/Dirt_Light.png", 512, 512, 3},
    {"Resources/textures/Stone.png", 512, 512, 3},
    {"Resources/textures/Snow.png", 512, 512, 3},
    {"Resources/Models/Flintlock/Gun_Diffuse.png", 512, 512, 3},
};

TEST(GeneratedAssets, ImagesDecodeWithExpectedSizeAndChannels) {
    for (const ImageCase& c : Images) {
        SCOPED_TRACE(c.Path);
        const Decoded d = Load(c.Path);
        ASSERT_TRUE(d.Pixels) << stbi_failure_reason();
        EXPECT_EQ(d.Width, c.Width);
        EXPECT_EQ(d.Height, c.Height);
        EXPECT_EQ(d.Channels, c.Channels);
    }
}

// Sprites are drawn as blended billboards: the square's border must be fully
// transparent, the middle opaque, with a soft ramp between.
TEST(GeneratedAssets, SpritesHaveSoftAlpha) {
    for (const char* path : {"Resources/Textures/fire.png", "Resources/Textures/snowflake.png"}) {
        SCOPED_TRACE(path);
        const Decoded d = Load(path);
        ASSERT_TRUE(d.Pixels);
        ASSERT_EQ(d.Channels, 4);
        int borderMax = 0, partial = 0;
        for (int i = 0; i < d.Width; ++i) {
            borderMax = std::max({borderMax, int{d.At(i, 0)[3]}, int{d.At(i, d.Height - 1)[3]}, int{d.At(0, i)[3]},
                                  int{d.At(d.Width - 1, i)[3]}});
        }
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) partial += d.At(x, y)[3] > 10 && d.At(x, y)[3] < 245;
        EXPECT_LE(borderMax, 2);
        EXPECT_GE(d.At(d.Width / 2, d.Height / 2)[3], 200);
        EXPECT_GT(partial, d.Width * d.Height / 50) << "alpha has no soft edge";
    }
}

// Mean absolute difference per channel between two pixel runs.
double EdgeDifference(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const glm::vec3 d = glm::abs(a[i] - b[i]);
        sum += d.r + d.g + d.b;
    }
    return sum / (3.0 * static_cast<double>(a.size()));
}

std::vector<glm::vec3> Column(const Decoded& d, int x) {
    std::vector<glm::vec3> out;
    for (int y = 0; y < d.Height; ++y) out.emplace_back(d.At(x, y)[0], d.At(x, y)[1], d.At(x, y)[2]);
    return out;
}

std::vector<glm::vec3> Row(const Decoded& d, int y) {
    std::vector<glm::vec3> out;
    for (int x = 0; x < d.Width; ++x) out.emplace_back(d.At(x, y)[0], d.At(x, y)[1], d.At(x, y)[2]);
    return out;
}

// Tiled across the terrain, a texture's last column sits next to its first
// column: the jump there must be no larger than between neighbouring columns
// inside the image.
TEST(GeneratedAssets, TerrainTexturesTile) {
    for (const char* name : {"Grass_Dark", "Dirt_Dark", "Dirt_Light", "Stone", "Snow"}) {
        SCOPED_TRACE(name);
        const Decoded d = Load(std::string("Resources/textures/") + name + ".png");
        ASSERT_TRUE(d.Pixels);
        const int w = d.Width, h = d.Height;
        const double inside = 0.5 * (EdgeDifference(Column(d, w / 2), Column(d, w / 2 + 1)) +
                                     EdgeDifference(Row(d, h / 2), Row(d, h / 2 + 1)));
        EXPECT_LE(EdgeDifference(Column(d, w - 1), Column(d, 0)), 2.0 * inside + 1.0);
        EXPECT_LE(EdgeDifference(Row(d, h - 1), Row(d, 0)), 2.0 * inside + 1.0);
    }
}

TEST(GeneratedAssets, HeightmapIsFullSizeAndUsesTheByteRange) {
    std::ifstream in("Resources/Textures/Heightmap.raw", std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 512u * 512u);
    std::vector<std::uint8_t> sorted(bytes);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_LE(sorted.front(), 10);
    EXPECT_GE(sorted.back(), 245);
    // Not just a few spikes: a real share of the map is high ground and valley.
    EXPECT_GE(sorted[sorted.size() * 98 / 100], 128) << "too little high ground";
    EXPECT_LE(sorted[sorted.size() * 20 / 100], 40) << "too little low ground";
}

struct ObjModel {
    tinyobj::ObjReader Reader;
    bool Ok = false;
};

// Parsed with the settings the model loader uses.
const ObjModel& Gun() {
    static ObjModel model = [] {
        ObjModel m;
        tinyobj::ObjReaderConfig config;
        config.triangulate = true;
        config.triangulation_method = "simple";
        config.vertex_color = true;
        m.Ok = m.Reader.ParseFromFile("Resources/Models/Flintlock/Gun.obj", config);
        return m;
    }();
    return model;
}

glm::vec3 Vec3(const std::vector<tinyobj::real_t>& a, int index) {
    return {a[3 * index], a[3 * index + 1], a[3 * index + 2]};
}

TEST(GeneratedAssets, GunParsesWithNormalsTexcoordsAndTexture) {
    const ObjModel& gun = Gun();
    ASSERT_TRUE(gun.Ok) << gun.Reader.Error();
    EXPECT_TRUE(gun.Reader.Warning().empty()) << gun.Reader.Warning();

    const auto& materials = gun.Reader.GetMaterials();
    ASSERT_FALSE(materials.empty());
    ASSERT_FALSE(materials[0].diffuse_texname.empty());
    EXPECT_TRUE(fs::exists(fs::path("Resources/Models/Flintlock") / materials[0].diffuse_texname));

    const tinyobj::attrib_t& attrib = gun.Reader.GetAttrib();
    size_t triangles = 0;
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const tinyobj::shape_t& shape : gun.Reader.GetShapes()) {
        for (unsigned char corners : shape.mesh.num_face_vertices) EXPECT_EQ(corners, 3);
        triangles += shape.mesh.num_face_vertices.size();
        for (const tinyobj::index_t& i : shape.mesh.indices) {
            ASSERT_GE(i.normal_index, 0) << "face without normal in " << shape.name;
            ASSERT_GE(i.texcoord_index, 0) << "face without texture coordinate in " << shape.name;
            const glm::vec2 uv(attrib.texcoords[2 * i.texcoord_index], attrib.texcoords[2 * i.texcoord_index + 1]);
            EXPECT_TRUE(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f);
            const glm::vec3 p = Vec3(attrib.vertices, i.vertex_index);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    EXPECT_GE(triangles, 2000u);
    EXPECT_LE(triangles, 12000u);
    EXPECT_NEAR(hi.x - lo.x, 1.5f, 0.05f);
    EXPECT_GT(hi.x - lo.x, 2.0f * (hi.y - lo.y)) << "should be long along x";
    EXPECT_GT(hi.y - lo.y, 2.0f * (hi.z - lo.z)) << "grip should hang down, body thin across z";
    EXPECT_LT(std::abs(lo.x + hi.x) + std::abs(lo.z + hi.z), 0.1f) << "pivot centred along x and z";
    EXPECT_NEAR(hi.y, 0.0f, 1e-3f) << "pivot at the top: the gun hangs below its position";
}

// Back-face culling keeps counter-clockwise faces, and lighting trusts the
// normals: every triangle must wind counter-clockwise around its vertex
// normals, and each part, as a closed shell, must enclose positive volume
// (normals outwards rather than consistently inwards).
TEST(GeneratedAssets, GunFacesWindCounterClockwiseWithOutwardNormals) {
    const ObjModel& gun = Gun();
    ASSERT_TRUE(gun.Ok);
    const tinyobj::attrib_t& attrib = gun.Reader.GetAttrib();
    for (const tinyobj::shape_t& shape : gun.Reader.GetShapes()) {
        SCOPED_TRACE(shape.name);
        int wrongWinding = 0;
        double volume = 0.0;
        const auto& idx = shape.mesh.indices;
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            const glm::vec3 a = Vec3(attrib.vertices, idx[t].vertex_index);
            const glm::vec3 b = Vec3(attrib.vertices, idx[t + 1].vertex_index);
            const glm::vec3 c = Vec3(attrib.vertices, idx[t + 2].vertex_index);
            const glm::vec3 face = glm::cross(b - a, c - a);
            volume += glm::dot(a, glm::cross(b, c)) / 6.0;
            if (glm::length(face) < 1e-7f) continue;  // sliver left by rounding
            const glm::vec3 n = Vec3(attrib.normals, idx[t].normal_index) +
                                Vec3(attrib.normals, idx[t + 1].normal_index) +
                                Vec3(attrib.normals, idx[t + 2].normal_index);
            wrongWinding += glm::dot(face, n) <= 0.0f;
        }
        EXPECT_EQ(wrongWinding, 0);
        EXPECT_GT(volume, 0.0);
    }
}

// Cube-face edges that meet in the cube (derived from the GL face table with
// no vertical flip on upload) must carry the same colours.
enum class Side { Top, Bottom, Left, Right };
struct EdgeRef {
    const char* Face;
    Side Edge;
    bool Reversed;
};
struct SeamCase {
    EdgeRef A, B;
};

std::vector<glm::vec3> EdgePixels(const Decoded& d, Side side, bool reversed) {
    std::vector<glm::vec3> e = side == Side::Top      ? Row(d, 0)
                               : side == Side::Bottom ? Row(d, d.Height - 1)
                               : side == Side::Left   ? Column(d, 0)
                                                      : Column(d, d.Width - 1);
    if (reversed) std::reverse(e.begin(), e.end());
    return e;
}

TEST(GeneratedAssets, SkyFacesMeetWithoutSeams) {
    const SeamCase seams[] = {
        {{"Right", Side::Left, false}, {"Back", Side::Right, false}},    // +X meets +Z
        {{"Left", Side::Left, false}, {"Front", Side::Right, false}},    // -X meets -Z
        {{"Up", Side::Bottom, false}, {"Back", Side::Top, false}},       // +Y meets +Z
        {{"Up", Side::Right, false}, {"Right", Side::Top, true}},        // +Y meets +X
        {{"Down", Side::Bottom, false}, {"Front", Side::Bottom, true}},  // -Y meets -Z
    };
    const std::string folder = "Resources/Textures/Cubemaps/MountainOutpost/";
    for (const SeamCase& s : seams) {
        SCOPED_TRACE(std::string(s.A.Face) + " / " + s.B.Face);
        const Decoded a = Load(folder + s.A.Face + ".jpg");
        const Decoded b = Load(folder + s.B.Face + ".jpg");
        ASSERT_TRUE(a.Pixels && b.Pixels);
        const std::vector<glm::vec3> ea = EdgePixels(a, s.A.Edge, s.A.Reversed);
        const std::vector<glm::vec3> eb = EdgePixels(b, s.B.Edge, s.B.Reversed);
        const double matched = EdgeDifference(ea, eb);
        EXPECT_LT(matched, 4.0);
        // The edges must carry a picture, or any pairing would look seamless.
        std::vector<glm::vec3> flipped(eb.rbegin(), eb.rend());
        EXPECT_GT(EdgeDifference(ea, flipped), matched + 4.0) << "edge has no detail to compare";
    }
}

glm::vec3 MeanColour(const Decoded& d, int rowBegin, int rowEnd) {
    glm::dvec3 sum(0.0);
    for (int y = rowBegin; y < rowEnd; ++y)
        for (int x = 0; x < d.Width; ++x) sum += glm::dvec3(d.At(x, y)[0], d.At(x, y)[1], d.At(x, y)[2]);
    return glm::vec3(sum / static_cast<double>((rowEnd - rowBegin) * d.Width));
}

// With +y up and rows uploaded top first, sky must fill Up and the upper rows
// of the side faces, ground the Down face and their lower rows.
TEST(GeneratedAssets, SkyIsAboveGroundBelow) {
    const std::string folder = "Resources/Textures/Cubemaps/MountainOutpost/";
    const Decoded up = Load(folder + "Up.jpg");
    const Decoded down = Load(folder + "Down.jpg");
    ASSERT_TRUE(up.Pixels && down.Pixels);
    const glm::vec3 upMean = MeanColour(up, 0, up.Height);
    const glm::vec3 downMean = MeanColour(down, 0, down.Height);
    EXPECT_GT(upMean.b, upMean.r + 40.0f);
    EXPECT_GT(downMean.g, downMean.b);
    for (const char* face : {"Right", "Left", "Back", "Front"}) {
        SCOPED_TRACE(face);
        const Decoded d = Load(folder + face + ".jpg");
        ASSERT_TRUE(d.Pixels);
        const glm::vec3 top = MeanColour(d, 0, d.Height / 8);
        const glm::vec3 bottom = MeanColour(d, d.Height * 7 / 8, d.Height);
        EXPECT_GT(top.b, top.r + 30.0f) << "top rows should be sky";
        EXPECT_GT(bottom.g, bottom.b) << "bottom rows should be ground";
    }
}

}  // namespace
