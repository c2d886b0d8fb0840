/*
 * Checks that models and textures loaded from the same path share their GL objects through
 * AssetCache, and that these objects go with their last user. The fixture writes a small model and
 * its images to a temporary folder, and the tests load them, drop them and ask GL which names
 * still exist. Further tests cover failed loads, the active texture unit after a request, and the
 * culling of a model outside a light's view.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "GlTestEnvironment.h"
#include "TemporaryFolder.h"
#include "core/Camera.h"
#include "gpu/DrawCounter.h"
#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/AssetCache.h"
#include "mesh/Model.h"

namespace fs = std::filesystem;

namespace {

// A folder with a one-triangle OBJ, its material file and the material's
// 4 x 4 diffuse map, removed again after each test.
class SharedAssets : public ::testing::Test {
protected:
    // Folder ends in a slash because file names are appended to it directly. Each temporary stream
    // closes at the end of its statement, so the files are complete before a model reads them.
    void SetUp() override {
        Folder = Files.Path().string() + "/";
        std::ofstream(Folder + "Tri.obj") << "mtllib Tri.mtl\nusemtl skin\n"
                                             "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\n"
                                             "f 1/1/1 2/2/1 3/3/1\n";
        std::ofstream(Folder + "Tri.mtl") << "newmtl skin\nmap_Kd skin.png\n";
        WriteImage("skin.png");
        WriteImage("other.png");
    }
    void WriteImage(const std::string& name) const {
        // 48 equal bytes, 12 per row. skin.png and other.png hold the same pixels, so only their
        // paths tell them apart.
        const std::vector<unsigned char> pixels(4 * 4 * 3, 200);
        stbi_write_png((Folder + name).c_str(), 4, 4, 3, pixels.data(), 4 * 3);
    }

    std::shared_ptr<Model> MakeModel() const {
        return std::make_shared<Model>(std::make_shared<Camera>(), nullptr, Folder, "Tri.obj");
    }

    // Follows the model's SharedMesh to the StaticMesh behind it. 0 means that a step did not fit;
    // rule it out before comparing two models, as two zeros would pass for one shared buffer.
    static GLuint VertexBufferOf(const Model& model) {
        const auto* shared = dynamic_cast<const SharedMesh*>(model.ObjectMesh.get());
        if (!shared) return 0;
        const auto* mesh = dynamic_cast<const StaticMesh*>(shared->Target.get());
        return mesh && mesh->Vertices ? mesh->Vertices->Id : 0;
    }

    TemporaryFolder Files{"asset-cache"};
    std::string Folder;
};

TEST_F(SharedAssets, TwoModelsOfOneFileShareTextureAndMesh) {
    // Taken first, so that entries already alive elsewhere do not upset the counts below.
    const std::size_t models = AssetCache::LiveModels(), textures = AssetCache::LiveTextures();
    const auto a = MakeModel();
    const auto b = MakeModel();
    ASSERT_EQ(a->Textures.size(), 1u);
    ASSERT_EQ(b->Textures.size(), 1u);
    EXPECT_EQ(a->Textures[0], b->Textures[0]);
    EXPECT_NE(a->Textures[0]->Id, 0u);
    const GLuint buffer = VertexBufferOf(*a);
    ASSERT_NE(buffer, 0u);
    EXPECT_EQ(VertexBufferOf(*b), buffer) << "one upload for both";
    EXPECT_EQ(AssetCache::LiveModels(), models + 1);
    EXPECT_EQ(AssetCache::LiveTextures(), textures + 1);
}

TEST_F(SharedAssets, SharedObjectsAreDeletedWithTheLastUserOnly) {
    auto a = MakeModel();
    auto b = MakeModel();
    // The names are copied out while a model lives, to ask GL about them once the models are gone.
    const GLuint texture = a->Textures[0]->Id;
    const GLuint buffer = VertexBufferOf(*a);
    a.reset();
    EXPECT_TRUE(glIsTexture(texture)) << "the second model still uses it";
    EXPECT_TRUE(glIsBuffer(buffer));
    b.reset();
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glIsBuffer(buffer));
}

TEST_F(SharedAssets, ModelBuiltAfterTheLastUserLeftLoadsAfresh) {
    const std::size_t models = AssetCache::LiveModels();
    MakeModel().reset();
    EXPECT_EQ(AssetCache::LiveModels(), models);
    const auto again = MakeModel();
    // Asks GL whether the objects exist instead of comparing names with the earlier ones, since GL
    // may hand out a freed name again.
    EXPECT_TRUE(glIsTexture(again->Textures[0]->Id));
    EXPECT_TRUE(glIsBuffer(VertexBufferOf(*again)));
    EXPECT_EQ(AssetCache::LiveModels(), models + 1);
}

TEST_F(SharedAssets, TextureThatFailedToLoadIsNotShared) {
    const std::string path = Folder + "late.png";
    const auto missingA = AssetCache::Texture(path, 0);
    // missingA is still held, so a cache that kept failed loads would return the same object here.
    const auto missingB = AssetCache::Texture(path, 0);
    EXPECT_EQ(missingA->Width, 0);
    EXPECT_NE(missingA, missingB) << "a failed load is not cached as a success";
    WriteImage("late.png");
    const auto loaded = AssetCache::Texture(path, 0);
    EXPECT_EQ(loaded->Width, 4) << "the file that appeared later is read";
    EXPECT_EQ(AssetCache::Texture(path, 0), loaded);
}

TEST_F(SharedAssets, DifferentPathsAreDifferentTextures) {
    const auto skin = AssetCache::Texture(Folder + "skin.png", 0);
    const auto other = AssetCache::Texture(Folder + "other.png", 0);
    EXPECT_NE(skin, other);
    EXPECT_NE(skin->Id, other->Id);
}

// A texture leaves the unit it was asked for active, whether it was loaded
// now or shared from an earlier load.
class AssetCacheUnit : public SharedAssets, public ::testing::WithParamInterface<unsigned> {};

TEST_P(AssetCacheUnit, RequestedUnitIsActiveAfterLoadAndAfterSharing) {
    const unsigned unit = GetParam();
    // Unit 7 is neither of the tested values 0 and 3, so a match below proves that the request
    // changed the unit.
    GlState::ActiveTexture(7);
    const auto first = AssetCache::Texture(Folder + "skin.png", unit);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, static_cast<GLint>(GL_TEXTURE0 + unit)) << "fresh load";
    GlState::ActiveTexture(7);
    // first is still held, so this request is served by sharing.
    const auto second = AssetCache::Texture(Folder + "skin.png", unit);
    ASSERT_EQ(first, second);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, static_cast<GLint>(GL_TEXTURE0 + unit)) << "shared";
    GlState::ActiveTexture(0);
}

INSTANTIATE_TEST_SUITE_P(Units, AssetCacheUnit, ::testing::Values(0u, 3u));

// A pass whose view cannot see the model's bounds issues no draw for it; one
// that sees any part of them draws it. The view: an orthographic light 4
// units square looking down -z from z = 5 at the origin.
struct CullCase {
    std::string Name;
    glm::vec3 Position;
    int Draws;
};

class ModelCulling : public SharedAssets, public ::testing::WithParamInterface<CullCase> {};

// The light sees x and y from -2 to 2 and z from 4.9 down to -5. The unscaled triangle spans 0 to
// 1 in x and y: moved to x = 1.5 it reaches 2.5 and crosses the edge, while at x = 3 it lies
// wholly outside.
TEST_P(ModelCulling, DrawsOnlyWhatThePassCanSee) {
    const glm::mat4 light = glm::ortho(-2.0f, 2.0f, -2.0f, 2.0f, 0.1f, 10.0f) *
                            glm::lookAt(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    Shader depth("Resources/Shaders/ShadowMap.vs", "Resources/Shaders/ShadowMap.fs");
    depth.Use();
    const auto model = MakeModel();
    model->Transform->Position = GetParam().Position;
    // The counter keeps running between draws and tests, so only the difference is compared.
    const unsigned before = DrawCallCount;
    model->RenderShadow(depth, light);
    GlState::UseProgram(0);
    EXPECT_EQ(static_cast<int>(DrawCallCount - before), GetParam().Draws);
}

INSTANTIATE_TEST_SUITE_P(Positions, ModelCulling,
                         ::testing::Values(CullCase{"InTheMiddle", {0.0f, 0.0f, 0.0f}, 1},
                                           CullCase{"PartlyOverTheEdge", {1.5f, 0.0f, 0.0f}, 1},
                                           CullCase{"BesideTheView", {3.0f, 0.0f, 0.0f}, 0},
                                           CullCase{"BelowTheView", {0.0f, -3.5f, 0.0f}, 0},
                                           CullCase{"BehindTheLight", {0.0f, 0.0f, 6.0f}, 0}),
                         [](const auto& row) { return row.param.Name; });

}  // namespace
