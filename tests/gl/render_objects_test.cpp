/*
 * Runs textures, meshes and the sky against a live GL context and judges them by what GL reports
 * back: bindings, uniforms, texel data, depth and frame pixels. Image fixtures are written to disk
 * first and then loaded through the classes under test. One group checks single texture classes,
 * RenderProtocol follows a cube through its normal, caller-supplied and shadow passes, and the
 * pixel tests draw into a 1920x1080 frame and read it. The context's state outlives a test, so
 * tests that leave a program, binding or clear colour behind put it back before they end.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>

#include "GlTestEnvironment.h"
#include "TemporaryFolder.h"
#include "core/Camera.h"
#include "core/Log.h"
#include "gpu/GlName.h"
#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"
#include "mesh/Model.h"
#include "mesh/RenderedObject.h"
#include "mesh/Skybox.h"

namespace {

const std::string Dir = std::string(TEST_DATA_DIR) + "/shaders/";

// Writes a solid-colour image fixture of `channels` channels (PNG or JPEG by extension).
std::string SolidImage(const std::string& name, int channels, std::array<unsigned char, 4> rgba, int size = 8) {
    // Writing the same name again replaces the file, so tests that share a name must want the same
    // picture.
    const std::string path = RunFolder().File(name);
    std::vector<unsigned char> pixels;
    // The first `channels` entries of `rgba` are used, in order. With two channels {200, 50, 0, 0}
    // therefore means grey 200 with alpha 50, not red 200 with green 50.
    for (int i = 0; i < size * size; ++i)
        for (int c = 0; c < channels; ++c) pixels.push_back(rgba[static_cast<size_t>(c)]);
    // The last argument differs in meaning: quality for JPEG, bytes per row for PNG (8 * 3 = 24
    // for an RGB fixture, no padding). JPEG is lossy, so its texels can come back slightly off.
    if (path.ends_with(".jpg"))
        stbi_write_jpg(path.c_str(), size, size, channels, pixels.data(), 95);
    else
        stbi_write_png(path.c_str(), size, size, channels, pixels.data(), size * channels);
    return path;
}

// Asks about level 0 of whatever 2D texture is bound on the active unit, so the caller binds the
// texture first.
GLint LevelParameter(GLenum parameter) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
    return value;
}

// GL answers a binding query for the active unit alone, so the unit is switched for the question
// and switched back, leaving the state as it was found.
GLint BoundOn(unsigned unit, GLenum binding) {
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(binding, &bound);
    glActiveTexture(static_cast<GLenum>(active));
    return bound;
}

GLint Bound2D(unsigned unit) { return BoundOn(unit, GL_TEXTURE_BINDING_2D); }

TEST(Texture2DLoading, FormatFollowsTheImageChannels) {
    struct Case {
        std::string path;
        GLint internalFormat;
        int channels;
        std::array<unsigned char, 4> expectedTexel;
    };
    // Grey is spread over the three colours: a one-channel 90 reads back as 90, 90, 90 with alpha
    // 255, and grey 200 with alpha 50 as 200, 200, 200, 50. `channels` stays the file's own count,
    // whatever format GL stores.
    const Case cases[] = {
        {SolidImage("rgba.png", 4, {10, 20, 30, 128}), GL_RGBA, 4, {10, 20, 30, 128}},
        {SolidImage("rgb.jpg", 3, {0, 255, 0, 255}), GL_RGB, 3, {0, 255, 0, 255}},
        {SolidImage("grey.png", 1, {90, 0, 0, 0}), GL_RGB, 1, {90, 90, 90, 255}},
        {SolidImage("greyalpha.png", 2, {200, 50, 0, 0}), GL_RGBA, 2, {200, 200, 200, 50}},
    };
    for (const Case& c : cases) {
        Texture2D texture(c.path, 3);
        EXPECT_EQ(texture.Channels, c.channels) << c.path;
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE3) << "the loading unit stays active";
        texture.Bind(3);
        EXPECT_EQ(LevelParameter(GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat) << c.path;
        std::array<unsigned char, 4> texel{};
        // glGetTexImage writes the whole level with no regard for the vector's size, so this must
        // match SolidImage's default of 8x8 texels at 4 bytes each, 256 bytes.
        std::vector<unsigned char> all(8 * 8 * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
        std::copy_n(all.begin(), 4, texel.begin());
        // The margin of 3 is for the JPEG. The picture is one colour, so its first texel stands
        // for the rest.
        for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(texel[k], c.expectedTexel[k], 3) << c.path << " channel " << k;
        texture.Unbind();
    }
}

TEST(Texture2DLoading, MissingFileLeavesAnEmptyTextureQuietly) {
    // Set up before the texture so that anything printed while loading would be caught.
    Log::Capture log;
    Texture2D texture(RunFolder().File("no-such-image.png"), 0);
    EXPECT_EQ(texture.Width, 0);
    EXPECT_EQ(texture.Channels, 0);
    EXPECT_EQ(log.Out() + log.Err(), "");
}

TEST(TextureLifetime, EveryKindDeletesItsTextureObject) {
    std::vector<std::unique_ptr<Texture>> textures;
    textures.push_back(std::make_unique<Texture2D>(SolidImage("rgb.png", 3, {1, 2, 3, 255}), 0));
    textures.push_back(std::make_unique<RenderTexture>(GL_RGB, GL_RGB, GL_FLOAT, 64, 64));
    textures.push_back(std::make_unique<Texture3D>(false));
    std::vector<GLuint> ids;
    for (const auto& texture : textures) {
        // A name that was generated but not yet bound does not count as a texture, so this also
        // shows that the constructor really created the object.
        ASSERT_TRUE(glIsTexture(texture->Id));
        ids.push_back(texture->Id);
    }
    // The ids were copied out beforehand because the objects holding them are destroyed here,
    // through pointers to the base class.
    textures.clear();
    for (GLuint id : ids) EXPECT_FALSE(glIsTexture(id)) << id;
}

TEST(Texture3DPattern, CheckerboardAndStripesReadBackFromGl) {
    auto texel = [](const std::vector<unsigned char>& data, int x, int y, int z) {
        // x runs fastest, then y, then z, 64 texels a side and 4 bytes each: (4, 0, 0) starts at
        // byte 16 and (0, 0, 1) at byte 16384.
        const size_t at = 4 * static_cast<size_t>((z * 64 + y) * 64 + x);
        return std::array<unsigned char, 4>{data[at], data[at + 1], data[at + 2], data[at + 3]};
    };
    const std::array<unsigned char, 4> white{255, 255, 255, 255}, red{255, 0, 0, 255};
    std::vector<unsigned char> data(64 * 64 * 64 * 4);

    Texture3D checker(true);
    glBindTexture(GL_TEXTURE_3D, checker.Id);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    // Cells are 4 texels wide, and a cell is white when x/4 + y/4 + z/4 is even: (4, 0, 0) gives
    // 1, red; (4, 4, 0) gives 2, white; (4, 4, 4) gives 3, red.
    EXPECT_EQ(texel(data, 0, 0, 0), white);
    EXPECT_EQ(texel(data, 4, 0, 0), red);
    EXPECT_EQ(texel(data, 4, 4, 0), white);
    EXPECT_EQ(texel(data, 4, 4, 4), red);
    EXPECT_EQ(texel(data, 3, 3, 3), white);

    Texture3D stripes(false);
    glBindTexture(GL_TEXTURE_3D, stripes.Id);
    glGetTexImage(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    // The colour may depend on y alone, rows 0 to 3 white and 4 to 7 red, so x and z are varied
    // together to show that neither matters.
    for (int y = 0; y < 8; ++y)
        for (int xz : {0, 13, 63}) EXPECT_EQ(texel(data, xz, y, 63 - xz), y < 4 ? white : red) << y << "," << xz;
    glBindTexture(GL_TEXTURE_3D, 0);
}

TEST(CubeTextureLoading, OneMissingFaceIsReportedOnceAndTheRestLoad) {
    const std::string face = SolidImage("face.png", 3, {0, 0, 255, 255});
    // Eight steps up reach the filesystem root, where further ones stay put, and the face's
    // absolute path leads down again. A working folder nested deeper than eight levels, counting
    // the cube-map folders, would break this.
    const std::string relative = "../../../../../../../.." + face;  // faces are named relative to the cube-map folder
    Log::Capture log;
    // Faces go in GL's order, +X, -X, +Y, -Y, +Z, -Z, so the missing third one is POSITIVE_Y
    // below.
    CubeTexture cube({relative, relative, "NoSuchSky/Up.jpg", relative, relative, relative});
    // Comparing the whole text, not searching in it, is what rules out a second report.
    EXPECT_EQ(log.Err(), "Missing CubeMap texture Resources/Textures/Cubemaps/NoSuchSky/Up.jpg\n");
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.Id);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 8);
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0) << "the missing face stays undefined";
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 8);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

// A cube with textures on units 0 and 1, moved and scaled so that its model matrix is not the
// identity and a matrix left out of a product shows up.
class RenderProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        camera = std::make_shared<Camera>();
        camera->Transform->Position = {0.0f, 0.0f, 100.0f};
        camera->UpdateMatrices();
        shader = std::make_shared<Shader>(Dir + "protocol.vs", Dir + "protocol.fs");
        cube = std::make_shared<Cube>(camera, shader);
        cube->AddTexture(SolidImage("green.png", 3, {0, 255, 0, 255}));
        cube->AddTexture(SolidImage("red.png", 3, {255, 0, 0, 255}), 1);
        cube->Transform->Position = {1.0f, 2.0f, 3.0f};
        cube->Transform->Scale = glm::vec3(50.0f);
    }
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Shader> shader;
    std::shared_ptr<Cube> cube;
};

TEST_F(RenderProtocol, PreRenderUploadsMatricesCameraAndBindsUnits) {
    cube->PreRender();
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(static_cast<GLuint>(program), shader->Program);
    EXPECT_EQ(UniformMat4(*shader, "Model"), cube->Transform->ComputeModel());
    // The model matrix is applied to a vertex first, so it stands rightmost.
    EXPECT_EQ(UniformMat4(*shader, "PVM"), camera->Projection * camera->View * cube->Transform->ComputeModel());
    EXPECT_EQ(UniformVec3(*shader, "CameraPos"), glm::vec3(0.0f, 0.0f, 100.0f));
    EXPECT_EQ(static_cast<GLuint>(Bound2D(0)), cube->Textures[0]->Id);
    EXPECT_EQ(static_cast<GLuint>(Bound2D(1)), cube->Textures[1]->Id);
    // A sampler uniform holds the unit's number, not the texture's id.
    EXPECT_EQ(UniformInt(*shader, "ImageTexture1"), 1);

    cube->PostRender();
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(Bound2D(1), 0) << "the last bound unit is cleared";
    EXPECT_EQ(static_cast<GLuint>(Bound2D(0)), cube->Textures[0]->Id) << "lower units keep their texture";
    // PostRender leaves unit 0 bound, so the test empties it for whatever runs next.
    GlState::ActiveTexture(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(RenderProtocol, RenderWithUsesTheCallersProgramAndLeavesItCurrent) {
    // Built from the same files as the cube's own shader but a separate program, so the ids tell
    // which of the two was used.
    Shader caller(Dir + "protocol.vs", Dir + "protocol.fs");
    caller.Use();
    Camera other;
    other.Transform->Position = {0.0f, 0.0f, 300.0f};
    other.UpdateMatrices();
    // `other` lives on the stack, so the pointer gets a deleter that does nothing. The cube
    // outlives this camera and must not be drawn after the test's body.
    cube->SetCamera(std::shared_ptr<Camera>(&other, [](Camera*) {}));
    cube->RenderWith(caller);
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(static_cast<GLuint>(program), caller.Program);
    EXPECT_EQ(UniformMat4(caller, "PVM"), other.Projection * other.View * cube->Transform->ComputeModel())
        << "drawn with the camera set last";
    EXPECT_EQ(cube->Transform->PVM, UniformMat4(caller, "PVM"));
    GlState::UseProgram(0);
}

// A caller's shader that serves several kinds of object (the G-buffer pass)
// must not find on the units above this object's textures what an earlier
// object left there.
TEST_F(RenderProtocol, RenderWithEmptiesTheUnitsAboveItsTextures) {
    const TextureName stale2D(NewGlName(glGenTextures)), staleCube(NewGlName(glGenTextures)),
        beyond(NewGlName(glGenTextures));
    // The cube fills units 0 and 1, so leftovers start at 2. The loop runs one past the units
    // objects may use and puts `beyond` there, to show where the emptying stops.
    for (unsigned unit = 2; unit <= RenderedObject::ObjectTextureUnits; ++unit)
        GlState::BindTexture(unit, GL_TEXTURE_2D, unit == RenderedObject::ObjectTextureUnits ? beyond : stale2D);
    // A unit has a separate binding for each target, so clearing the 2D one would not remove a
    // cube map.
    GlState::BindTexture(3, GL_TEXTURE_CUBE_MAP, staleCube);

    Shader caller(Dir + "protocol.vs", Dir + "protocol.fs");
    caller.Use();
    cube->RenderWith(caller);
    for (unsigned unit = 2; unit < RenderedObject::ObjectTextureUnits; ++unit) {
        EXPECT_EQ(Bound2D(unit), 0) << "unit " << unit;
        EXPECT_EQ(BoundOn(unit, GL_TEXTURE_BINDING_CUBE_MAP), 0) << "unit " << unit;
    }
    EXPECT_EQ(static_cast<GLuint>(Bound2D(0)), cube->Textures[0]->Id) << "its own lower unit is kept";
    EXPECT_EQ(static_cast<GLuint>(Bound2D(RenderedObject::ObjectTextureUnits)), beyond.Get())
        << "units no object fills are left alone (the shadow map's, for one)";
    // The + 1 takes in the unit that `beyond` is bound on.
    GlState::EmptyUnits(0, RenderedObject::ObjectTextureUnits + 1);
    GlState::UseProgram(0);
}

TEST_F(RenderProtocol, ShadowPassUploadsLightTimesModelAndKeepsStoredMatrices) {
    Shader shadow(Dir + "protocol.vs", Dir + "protocol.fs");
    shadow.Use();
    // Halves the whole matrix, so the product cannot be mistaken for the plain model matrix: the
    // scale 50 arrives as 25 and the position (1, 2, 3) as (0.5, 1, 1.5).
    const glm::mat4 light = glm::mat4(0.5f);
    cube->RenderShadow(shadow, light);
    EXPECT_EQ(UniformMat4(shadow, "ShadowPassPVM"), light * cube->Transform->ComputeModel());
    // The shadow pass works out its matrix without storing it, so the transform still holds its
    // initial identity.
    EXPECT_EQ(cube->Transform->ModelMatrix, glm::mat4(1.0f)) << "no normal pass ran yet";
    GlState::UseProgram(0);
}

TEST_F(RenderProtocol, TexturedCubeCoversTheCentreOfTheFrame) {
    cube->Textures.pop_back();  // green only
    // Puts the cube on the camera's axis, where the centre pixel (960, 540) looks.
    cube->Transform->Position = glm::vec3(0.0f);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    cube->Render();
    unsigned char centre[4];
    glReadPixels(960, 540, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    EXPECT_EQ(centre[0], 0);
    EXPECT_GE(centre[1], 250);
    unsigned char corner[4];
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    EXPECT_EQ(corner[1], 0) << "a 50-unit cube 100 units away does not fill the frame";
}

std::shared_ptr<Skybox> MountainSky(const std::shared_ptr<Camera>& camera) {
    auto shader = std::make_shared<Shader>("Resources/Shaders/Skybox.vs", "Resources/Shaders/Skybox.fs");
    auto sky = std::make_shared<Skybox>(
        camera, shader,
        std::vector<std::string>{"MountainOutpost/Right.jpg", "MountainOutpost/Left.jpg", "MountainOutpost/Up.jpg",
                                 "MountainOutpost/Down.jpg", "MountainOutpost/Back.jpg", "MountainOutpost/Front.jpg"});
    // The walls stand 1000 units from the sky's centre on each side; the distances in SkyboxPixels
    // follow from that.
    sky->Transform->Scale = glm::vec3(2000.0f);
    sky->Transform->Position = camera->Transform->Position;
    return sky;
}

size_t BlackPixels(const std::vector<unsigned char>& rgba) {
    size_t black = 0;
    // The OR of the three colours is 0 just when each of them is 0. Alpha is ignored, so an opaque
    // black pixel counts.
    for (size_t i = 0; i < rgba.size(); i += 4) black += (rgba[i] | rgba[i + 1] | rgba[i + 2]) == 0;
    return black;
}

TEST(SkyboxPixels, InsideFacesOnly) {
    auto camera = std::make_shared<Camera>();
    camera->Transform->Position = {0.0f, 0.0f, 100.0f};
    camera->UpdateMatrices();
    auto sky = MountainSky(camera);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sky->Render();
    // A pixel no face covers keeps the clear colour, so the count finds gaps as long as that
    // colour is black.
    EXPECT_EQ(BlackPixels(ReadFramePixels()), 0u) << "every face seen from inside survives culling";

    // From outside, the walls facing the eye are culled; what shows through
    // them is the inner side of the far wall, 6000 units away rather than 4000.
    camera->Transform->Position = {0.0f, 0.0f, 5000.0f};
    camera->UpdateMatrices();
    sky->Transform->Position = glm::vec3(0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sky->Render();
    float depth = 0.0f;
    glReadPixels(960, 540, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // n and f must equal the camera's near and far planes. The formula undoes the perspective
    // depth: a wall 6000 away is stored as about 0.99993 and one 4000 away as about 0.99985. Depth
    // is that coarse so far out (one step of a 24-bit buffer is some 2 units), hence the margin of
    // 30.
    const float n = 1.0f, f = 10000.0f, ndc = 2.0f * depth - 1.0f;
    EXPECT_NEAR(2.0f * n * f / (f + n - ndc * (f - n)), 6000.0f, 30.0f);
}

// A material without a diffuse map gives the model an empty texture on unit 0,
// which samples black, instead of whatever the previous object left bound.
TEST(ModelTexture, MaterialWithoutDiffuseMapDrawsBlackNotTheLastBoundTexture) {
    const TemporaryFolder files("plain-material");
    const std::string folder = files.Path().string() + "/";
    // The material has no map_Kd line, which is the case under test. Each stream is a temporary
    // closed at the end of its statement, so the files are complete before the model reads them.
    std::ofstream(folder + "Quad.mtl") << "newmtl Plain\nKd 1 1 1\n";
    std::ofstream(folder + "Quad.obj") << "mtllib Quad.mtl\nusemtl Plain\n"
                                          "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\n"
                                          "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                                          "f 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n";
    auto camera = std::make_shared<Camera>();  // identity matrices: the quad fills the view
    auto textured = std::make_shared<Shader>("Resources/Shaders/Default.vs", "Resources/Shaders/Texture.fs");
    auto white = std::make_shared<Rectangle>(camera, textured);
    white->AddTexture(SolidImage("white.png", 3, {255, 255, 255, 255}), 0);
    auto model = std::make_shared<Model>(camera, textured, folder, "Quad.obj");
    // One texture although the material names none: the empty one.
    ASSERT_EQ(model->Textures.size(), 1u);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    white->Render();  // leaves the white texture bound on unit 0
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Gives each outcome its own colour at the centre: blue if the quad was not drawn, white if it
    // sampled the leftover texture, black if it sampled its own empty one.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);  // blue where nothing is drawn
    glClear(GL_COLOR_BUFFER_BIT);
    // Black again, because other pixel tests take it as the background.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    model->Render();
    unsigned char pixel[4] = {};
    glReadPixels(960, 540, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0)
        << "drawn, and black: " << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]);
}

// Renders the gun, textured primitives and the sky from the default camera and
// saves the frame for a person to look at, as objects.png in the folder
// RENDERDEMO_SAVE_FRAMES names, when it names one.
TEST(SceneObjectsPixels, GunPrimitivesAndSkyFromTheDefaultCamera) {
    auto camera = std::make_shared<Camera>();
    camera->Transform->Position = {0.0f, 0.0f, 100.0f};
    camera->UpdateMatrices();
    auto sky = MountainSky(camera);
    auto rim =
        std::make_shared<Shader>("Resources/Shaders/3D_Normals.vs", "Resources/Shaders/3DLight_BlinnPhongRim.fs");
    auto flat = std::make_shared<Shader>("Resources/Shaders/ClipSpace.vs", "Resources/Shaders/TextureMix.fs");
    auto gun = std::make_shared<Model>(camera, rim, "Resources/Models/Flintlock/", "Gun.obj");
    gun->Transform->Scale = glm::vec3(50.0f);
    gun->Transform->Position = {0.0f, 20.0f, 0.0f};
    auto cube = std::make_shared<Cube>(camera, flat);
    cube->AddTexture("Resources/Textures/space.jpg", 0);
    cube->Transform->Scale = glm::vec3(20.0f);
    cube->Transform->Position = {-40.0f, -25.0f, 0.0f};
    cube->Transform->RotationAngle = 0.6f;
    auto sphere = std::make_shared<Sphere>(camera, rim, 12.0f, 20);
    sphere->AddTexture("Resources/Textures/space.jpg", 0);
    sphere->AddTexture("Resources/Textures/BigBird.jpg", 1);
    sphere->Transform->Position = {40.0f, -25.0f, 0.0f};

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sky->Render();
    // The sky by itself is the baseline, so later differences come from the objects.
    const std::vector<unsigned char> skyOnly = ReadFramePixels();
    // The list needs a single element type, hence the conversions to the base class.
    for (const std::shared_ptr<RenderedObject>& object :
         {std::shared_ptr<RenderedObject>(gun), std::shared_ptr<RenderedObject>(cube),
          std::shared_ptr<RenderedObject>(sphere)})
        object->Render();
    const std::vector<unsigned char> frame = ReadFramePixels();
    // Without the variable nothing is saved, and the checks below run either way.
    if (const char* folder = std::getenv("RENDERDEMO_SAVE_FRAMES"))
        SaveFramePng((std::filesystem::path(folder) / "objects.png").string(), frame);

    // Each object changes the picture where it stands (window pixels, origin bottom-left).
    auto changed = [&](int x0, int y0, int x1, int y1) {
        size_t count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const size_t at = 4 * static_cast<size_t>(y * 1920 + x);
                // Adds 1 when red and green together differ by more than 30: 20 in red and 15 in
                // green count, 20 and 10 do not. Blue is left out. The bytes are widened to int
                // before subtracting, so a negative difference does not wrap.
                count += std::abs(frame[at] - skyOnly[at]) + std::abs(frame[at + 1] - skyOnly[at + 1]) > 30;
            }
        return count;
    };
    // The box holds 520 * 120 = 62400 pixels, so about a twelfth of it has to change, which leaves
    // room for the gun's thin outline.
    EXPECT_GT(changed(700, 640, 1220, 760), 5000u) << "gun across the upper middle";
    EXPECT_GT(changed(500, 300, 800, 520), 5000u) << "cube lower left";
    EXPECT_GT(changed(1120, 300, 1420, 520), 3000u) << "sphere lower right";
    // Black here would mean a gap in the sky or an object shaded to nothing.
    EXPECT_EQ(BlackPixels(frame), 0u);
}

}  // namespace
