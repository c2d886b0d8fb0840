/*
 * Checks render targets against a live GL context by asking GL itself what the objects did: which
 * names are attached and bound, what storage exists and what the pixels hold. The setup and
 * lifetime tests build targets and compare GL's answers with the objects' own ids. The use tests
 * follow one path: bind, put known values in, clear or draw, unbind, then read back. The layer
 * tests draw one scene twice, straight in and through SingleSampleLayer, and compare the two
 * pictures. All of them share the context's global state, so each step that changes bindings,
 * viewport, masks or modes has to put back what later code relies on.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GlTestEnvironment.h"
#include "TemporaryFolder.h"
#include "TestFrame.h"
#include "core/Log.h"
#include "gpu/GlState.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "gpu/SingleSampleLayer.h"

namespace {

// Asks about the frame buffer currently bound to GL_FRAMEBUFFER, so the caller must bind the
// target first. For an attachment point with nothing on it, the object type comes back as GL_NONE.
GLint AttachmentParameter(GLenum attachment, GLenum parameter) {
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, parameter, &value);
    return value;
}

// Binds the texture to query it and leaves 0 bound on the active unit, so a 2D texture the caller
// had bound there is lost. A level without storage reports a width of 0.
GLint LevelParameter(GLuint texture, GLenum parameter, GLint level = 0) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, parameter, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Nothing left bound by a constructor: frame buffer 0, and texture 0 on the active unit.
void ExpectDefaultBindings(const std::string& what) {
    EXPECT_EQ(GlInteger(GL_FRAMEBUFFER_BINDING), 0) << what;
    EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), 0) << what;
    EXPECT_EQ(GlInteger(GL_RENDERBUFFER_BINDING), 0) << what;
}

TEST(FramebufferSetup, ColourAndDepthTargetsAreCompleteAndLeaveNothingBound) {
    // Captures what is logged while both targets are built, so an error line written by either
    // constructor makes the empty-output check fail.
    Log::Capture log;
    Framebuffer colour(GL_COLOR_ATTACHMENT0);
    ExpectDefaultBindings("colour");
    ShadowMap shadow;
    ExpectDefaultBindings("shadow map");
    EXPECT_EQ(log.Out(), "") << "both complete: no error line";

    glBindFramebuffer(GL_FRAMEBUFFER, colour.Id);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(AttachmentParameter(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              static_cast<GLint>(colour.TargetTexture->Id));
    EXPECT_EQ(AttachmentParameter(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE)
        << "no depth buffer until a render buffer is attached";

    glBindFramebuffer(GL_FRAMEBUFFER, shadow.Id);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_EQ(AttachmentParameter(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              static_cast<GLint>(shadow.TargetTexture->Id));
    EXPECT_EQ(AttachmentParameter(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);
    // Draw and read buffer are state of the bound frame buffer, so these two checks mean something
    // while the shadow map is still bound. With no colour attachment, both have to be GL_NONE.
    EXPECT_EQ(GlInteger(GL_DRAW_BUFFER), GL_NONE);
    EXPECT_EQ(GlInteger(GL_READ_BUFFER), GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Holds a reference to the target, which outlives the loop. The internal format picks which
    // depth-size check applies, while the clear mask is compared exactly.
    struct Expect {
        const Framebuffer& target;
        GLint internalFormat;
        GLbitfield clearMask;
    };
    for (const Expect& e : {Expect{colour, GL_RGB, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT},
                            Expect{shadow, GL_DEPTH_COMPONENT, GL_DEPTH_BUFFER_BIT}}) {
        const GLuint texture = e.target.TargetTexture->Id;
        EXPECT_EQ(LevelParameter(texture, GL_TEXTURE_WIDTH), 1920);
        EXPECT_EQ(LevelParameter(texture, GL_TEXTURE_HEIGHT), 1080);
        EXPECT_EQ(LevelParameter(texture, GL_TEXTURE_WIDTH, 1), 0) << "no storage for levels never drawn into";
        // An unsized request such as GL_RGB or GL_DEPTH_COMPONENT lets the driver pick the actual
        // format. The format is therefore printed on failure, and the kind of texture is told by
        // its depth bits: more than 0 for the shadow map, exactly 0 for the colour target.
        const GLint format = LevelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT);
        if (e.internalFormat == GL_DEPTH_COMPONENT)
            EXPECT_GT(LevelParameter(texture, GL_TEXTURE_DEPTH_SIZE), 0) << format;
        else
            EXPECT_EQ(LevelParameter(texture, GL_TEXTURE_DEPTH_SIZE), 0) << format;
        EXPECT_EQ(e.target.ClearMask, e.clearMask);
    }
}

TEST(FramebufferSetup, RenderbufferAttachmentFollowsItsFormat) {
    struct Case {
        GLenum format;
        GLenum attachment;
        std::string output;
    };
    // The three sized formats each lead to their own attachment point without a message.
    // GL_DEPTH_STENCIL, 34041 in decimal, is the unsized base format; it matches none of them and
    // takes the fallback, which warns and uses the colour attachment.
    const Case cases[] = {
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL_ATTACHMENT, ""},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT, ""},
        {GL_STENCIL_INDEX8, GL_STENCIL_ATTACHMENT, ""},
        {GL_DEPTH_STENCIL, GL_COLOR_ATTACHMENT0,
         "WARNING: Unhandled internal format (34041) in RenderBuffer. Assuming Color.\n"},
    };
    for (const Case& c : cases) {
        Framebuffer target(GL_COLOR_ATTACHMENT0);
        // Starts after the frame buffer is built, so the captured text comes from
        // AttachRenderbuffer alone.
        Log::Capture log;
        target.AttachRenderbuffer(c.format);
        EXPECT_EQ(log.Out(), c.output) << c.format;
        ExpectDefaultBindings(std::to_string(c.format));
        ASSERT_NE(target.AttachedRenderbuffer, nullptr);

        // Completeness is not asked for here, because the fallback row puts depth-stencil storage
        // on a colour attachment, which GL does not count as complete. The checks are about where
        // the render buffer went.
        glBindFramebuffer(GL_FRAMEBUFFER, target.Id);
        EXPECT_EQ(AttachmentParameter(c.attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_RENDERBUFFER)
            << c.format;
        EXPECT_EQ(AttachmentParameter(c.attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
                  static_cast<GLint>(target.AttachedRenderbuffer->Id))
            << c.format << (c.attachment == GL_COLOR_ATTACHMENT0 ? ": replaces the colour texture" : "");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

TEST(FramebufferSetup, AttachingAgainReplacesAndDeletesTheRenderbuffer) {
    Framebuffer target(GL_COLOR_ATTACHMENT0);
    target.AttachRenderbuffer(GL_DEPTH24_STENCIL8);
    const GLuint first = target.AttachedRenderbuffer->Id;
    target.AttachRenderbuffer(GL_DEPTH24_STENCIL8);
    // GL may hand out a freed name again. The two ids are sure to differ if the new render buffer
    // gets its name while the old one still exists; deleting first could give the same id back and
    // upset both checks.
    EXPECT_NE(target.AttachedRenderbuffer->Id, first);
    EXPECT_FALSE(glIsRenderbuffer(first));
}

// Copies the GL names out of an inner scope, lets the destructors run at its closing brace, then
// asks GL whether those names still denote objects.
TEST(TargetLifetime, EveryTargetDeletesItsGlObjects) {
    GLuint framebuffer = 0, renderbuffer = 0, shadowFramebuffer = 0, gBuffer = 0;
    std::vector<GLuint> textures;
    {
        Framebuffer target(GL_COLOR_ATTACHMENT0);
        target.AttachRenderbuffer(GL_DEPTH24_STENCIL8);
        ShadowMap shadow;
        GeometryBuffer geometry(64, 32);
        framebuffer = target.Id;
        renderbuffer = target.AttachedRenderbuffer->Id;
        shadowFramebuffer = shadow.Id;
        gBuffer = geometry.Id;
        textures = {target.TargetTexture->Id, shadow.TargetTexture->Id, geometry.DepthTexture->Id};
        for (const auto& texture : geometry.ColorTextures) textures.push_back(texture->Id);
        // Shows that the names denote live objects inside the scope. Without this, a name that was
        // never a real object would pass the later checks that it is gone.
        ASSERT_TRUE(glIsFramebuffer(framebuffer));
        ASSERT_TRUE(glIsRenderbuffer(renderbuffer));
    }
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_FALSE(glIsFramebuffer(shadowFramebuffer));
    EXPECT_FALSE(glIsFramebuffer(gBuffer));
    EXPECT_FALSE(glIsRenderbuffer(renderbuffer));
    for (GLuint texture : textures) EXPECT_FALSE(glIsTexture(texture)) << texture;
}

// Fills the bound target with a colour, depth 0.25 and stencil 7 so a clear shows what it reset.
void Scribble() {
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClearDepth(0.25);
    glClearStencil(7);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Depth and stencil clear values go back to GL's defaults, but the clear colour stays at the
    // scribbled one. A target that later clears to black must therefore have set that colour
    // itself.
    glClearDepth(1.0);
    glClearStencil(0);
}

TEST(TargetUse, ClearResetsWhatItsMaskNamesToOpaqueBlack) {
    Framebuffer target(GL_COLOR_ATTACHMENT0);
    target.AttachRenderbuffer(GL_DEPTH24_STENCIL8);
    target.Bind();
    // Binding to GL_FRAMEBUFFER sets the draw and the read binding together. Both matter here: the
    // clears go to the draw side, and glReadPixels takes from the read side.
    EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(target.Id));
    EXPECT_EQ(GlInteger(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(target.Id));
    EXPECT_EQ(GlInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(target.TargetTexture->Id));
    EXPECT_EQ(GlInteger(GL_RENDERBUFFER_BINDING), static_cast<GLint>(target.AttachedRenderbuffer->Id));

    Scribble();
    target.Clear();
    // The starting values differ from the expected ones (alpha 0 against 255, depth 0 against 1,
    // stencil -1 against 0), so a read that writes nothing cannot pass.
    std::array<unsigned char, 4> colour{};
    float depth = 0.0f;
    GLint stencil = -1;
    glReadPixels(100, 100, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
    glReadPixels(100, 100, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glReadPixels(100, 100, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    EXPECT_EQ(colour, (std::array<unsigned char, 4>{0, 0, 0, 255}));
    EXPECT_EQ(depth, 1.0f);
    EXPECT_EQ(stencil, 0);
    std::array<float, 4> clearColour{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour.data());
    EXPECT_EQ(clearColour, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));

    target.Unbind();
    EXPECT_EQ(GlInteger(GL_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(GlInteger(GL_RENDERBUFFER_BINDING), 0);
    EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), 0);
}

TEST(TargetUse, ShadowMapClearResetsItsDepthTexture) {
    ShadowMap shadow;
    shadow.Bind();
    EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(shadow.TargetTexture->Id));
    // Fills the map with 0.25 and then restores the clear depth to 1.0, so a later reading of 1.0
    // shows that Clear really ran over the old contents. The grey clear colour does the same job
    // for the colour state, which Clear sets to black even for a depth-only target.
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    shadow.Clear();
    shadow.Unbind();
    float depth = 0.0f;
    glBindTexture(GL_TEXTURE_2D, shadow.TargetTexture->Id);
    // glGetTexImage writes the whole level, so the buffer needs a float for each of the 1920 x
    // 1080 texels. The one examined is the middle: row 540, column 960, index 540 * 1920 + 960 =
    // 1037760.
    std::vector<float> depths(1920 * 1080);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    depth = depths[1080 / 2 * 1920 + 960];
    EXPECT_EQ(depth, 1.0f);
    std::array<float, 4> clearColour{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour.data());
    EXPECT_EQ(clearColour, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
}

// Full-screen triangle writing a fixed colour to each of three outputs.
const char* MrtVertex = R"(#version 460 core
void main() {
    vec2 corner = vec2((gl_VertexID & 1) * 4.0 - 1.0, (gl_VertexID >> 1) * 4.0 - 1.0);
    gl_Position = vec4(corner, 0.5, 1.0);
})";
// Each output gets a different colour, so swapped attachments would show. The 2.5 and the -1.0 lie
// outside 0 to 1 and would be clamped by an ordinary normalised format.
const char* MrtFragment = R"(#version 460 core
layout(location = 0) out vec4 A;
layout(location = 1) out vec4 B;
layout(location = 2) out vec4 C;
void main() { A = vec4(1.0, 0.0, 0.0, 1.0); B = vec4(0.0, 2.5, 0.0, 1.0); C = vec4(-1.0, 0.0, 0.25, 1.0); })";

// Shader is built from file paths, so the source text goes into the run folder first. Opening with
// "w" replaces a file of the same name, so each shader needs a name of its own.
std::string WriteShader(const std::string& name, const char* source) {
    const std::string path = RunFolder().File(name);
    FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(source, file);
    std::fclose(file);
    return path;
}

// Reads the whole level and picks one RGBA texel. The buffer has room for 32 rows, so the texture
// must be exactly `width` wide and no higher than 32. For x = 10, y = 10 and width 64 the index is
// 4 * (10 * 64 + 10) = 2600. Leaves texture 0 bound.
std::array<float, 4> Texel(GLuint texture, int x, int y, int width) {
    std::vector<float> data(static_cast<size_t>(width) * 32 * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, data.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const size_t at = 4 * (static_cast<size_t>(y) * width + x);
    return {data[at], data[at + 1], data[at + 2], data[at + 3]};
}

TEST(GeometryBufferUse, ThreeFloatTargetsWrittenAtOnceAndClearedToBlack) {
    Log::Capture log;
    GeometryBuffer gBuffer(64, 32);
    EXPECT_EQ(log.Out(), "");
    ExpectDefaultBindings("G-buffer");
    for (const auto& texture : gBuffer.ColorTextures) {
        EXPECT_EQ(LevelParameter(texture->Id, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA16F);
        EXPECT_EQ(LevelParameter(texture->Id, GL_TEXTURE_WIDTH), 64);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, gBuffer.Id);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The list of draw buffers belongs to the frame buffer. An output whose slot is not mapped to
    // an attachment is discarded, so all three must be set for one draw to fill three textures.
    for (GLenum i = 0; i < 3; ++i)
        EXPECT_EQ(GlInteger(GL_DRAW_BUFFER0 + i), static_cast<GLint>(GL_COLOR_ATTACHMENT0 + i));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    Shader mrt(WriteShader("mrt.vs", MrtVertex), WriteShader("mrt.fs", MrtFragment));
    // The vertex shader needs no attributes, but a core profile context refuses to draw without a
    // vertex array bound.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    gBuffer.Bind();
    EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(gBuffer.DepthTexture->Id)) << "depth bound last";
    gBuffer.Clear();
    mrt.Use();
    glBindVertexArray(vao);
    glViewport(0, 0, 64, 32);
    // The corners come from gl_VertexID: 0 gives (-1, -1), 1 gives (3, -1) and 2 gives (-1, 3),
    // one triangle that covers the whole viewport. Its z of 0.5 becomes a depth of 0.75, which is
    // nearer than a cleared depth of 1.0.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The viewport is context state, not part of the frame buffer, so it goes back to the full
    // frame size used by the other tests.
    glViewport(0, 0, 1920, 1080);
    glBindVertexArray(0);
    GlState::UseProgram(0);
    gBuffer.Unbind();
    EXPECT_EQ(GlInteger(GL_FRAMEBUFFER_BINDING), 0);

    // Exact comparison works because 1, 2.5, -1 and 0.25 can all be held in a 16-bit float without
    // rounding.
    EXPECT_EQ(Texel(gBuffer.ColorTextures[0]->Id, 10, 10, 64), (std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Texel(gBuffer.ColorTextures[1]->Id, 10, 10, 64), (std::array<float, 4>{0.0f, 2.5f, 0.0f, 1.0f}))
        << "float targets keep values above 1";
    EXPECT_EQ(Texel(gBuffer.ColorTextures[2]->Id, 10, 10, 64), (std::array<float, 4>{-1.0f, 0.0f, 0.25f, 1.0f}));

    // The textures now hold the drawn colours, so finding black in all of them shows that one
    // Clear reaches every colour attachment.
    gBuffer.Bind();
    gBuffer.Clear();
    gBuffer.Unbind();
    for (const auto& texture : gBuffer.ColorTextures)
        EXPECT_EQ(Texel(texture->Id, 10, 10, 64), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
    glDeleteVertexArrays(1, &vao);
}

// A program drawing one triangle, its corners given as uniforms, in one colour.
std::shared_ptr<Shader> FlatTriangleShader() {
    const std::string dir = std::string(TEST_DATA_DIR) + "/shaders/";
    return std::make_shared<Shader>(dir + "triangle.vs", dir + "colour.fs");
}

// Draws with whatever frame buffer, vertex array, blend, depth and polygon state the caller has
// set, and leaves the shader in use. The state checks after the layer's draw count on that program
// still being current.
void DrawTriangle(Shader& shader, const std::array<glm::vec3, 3>& corners, const glm::vec4& colour) {
    shader.Use();
    for (int i = 0; i < 3; ++i) shader.SetVec3("Corners[" + std::to_string(i) + "]", corners[i]);
    shader.SetVec4("Colour", colour);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Expects tightly packed RGBA rows 1920 pixels wide and drops alpha. Pixel (20, 1060) starts at
// byte 4 * (1060 * 1920 + 20) = 8140880.
std::array<int, 3> PixelAt(const std::vector<unsigned char>& pixels, int x, int y) {
    const size_t at = 4 * (static_cast<size_t>(y) * 1920 + x);
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

// Blended draws through a single-sample layer give the picture of blending
// them straight into the frame buffer: occluded where the frame's depth
// hides them, composed in order, and in wireframe too. The reference draws
// straight in with multisampling off, so both rasterise at pixel centres and
// differ only by 8-bit rounding. Where the layer cannot stand in (a
// single-sample frame, another blend function) the draw goes straight in.
TEST(SingleSampleLayerUse, BlendedDrawsShowWhatDrawingStraightInShows) {
    // Samples and DepthFormat describe the frame, with GL_NONE for no depth. Layered is the result
    // expected from SingleSampleLayer::Draw; it also decides how the reference is drawn and how
    // closely the pictures must agree.
    struct Case {
        const char* Name;
        int Samples;
        GLenum DepthFormat;
        bool Wireframe;
        GLenum BlendSource;
        bool Layered;
    };
    const Case cases[] = {
        {"4x, 24-bit depth and stencil", 4, GL_DEPTH24_STENCIL8, false, GL_SRC_ALPHA, true},
        {"4x, float depth", 4, GL_DEPTH_COMPONENT32F, false, GL_SRC_ALPHA, true},
        {"4x, no depth", 4, GL_NONE, false, GL_SRC_ALPHA, true},
        {"4x, wireframe", 4, GL_DEPTH24_STENCIL8, true, GL_SRC_ALPHA, true},
        {"single sample", 0, GL_DEPTH24_STENCIL8, false, GL_SRC_ALPHA, false},
        {"4x, additive", 4, GL_DEPTH24_STENCIL8, false, GL_ONE, false},
    };
    auto shader = FlatTriangleShader();
    VertexArrayName noAttributes(NewGlName(glGenVertexArrays));
    // One layer serves all rows, so it has to cope with the depth format changing from one frame
    // to the next, including to none and back.
    SingleSampleLayer layer;
    const glm::vec4 grey(0.5f, 0.5f, 0.5f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TestFrame target(c.Samples, c.DepthFormat);
        // Clear, then an opaque grey rectangle over the left half at mid depth.
        auto frame = [&](bool throughLayer) {
            glBindFramebuffer(GL_FRAMEBUFFER, target.Id);
            glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glBindVertexArray(noAttributes);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glDisable(GL_BLEND);
            // Two triangles share a diagonal to fill x from -1 to 0. They are drawn unblended,
            // with depth writes on, so the later draws have a depth of 0.5 to be tested against.
            DrawTriangle(*shader, {glm::vec3(-1, -1, 0), glm::vec3(0, -1, 0), glm::vec3(0, 1, 0)}, grey);
            DrawTriangle(*shader, {glm::vec3(-1, -1, 0), glm::vec3(0, 1, 0), glm::vec3(-1, 1, 0)}, grey);
            glEnable(GL_BLEND);
            glBlendFunc(c.BlendSource, GL_ONE_MINUS_SRC_ALPHA);
            // The blended draws test depth without writing it, so they combine in draw order.
            // Green lies at depth 0.25 and blue at 0.4; if green wrote its depth, the blue drawn
            // after it would be rejected where they overlap.
            glDepthMask(GL_FALSE);
            // Set after the grey rectangle, which stays filled in the wireframe row too and so
            // still hides what is behind it.
            if (c.Wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            // Binds no frame buffer of its own, so the same three draws land in whichever one is
            // bound when it is called, be it the frame or the layer.
            auto draws = [&] {
                // Red over everything but behind the grey; green and blue in front, overlapping.
                DrawTriangle(*shader, {glm::vec3(-1, -1, 0.5), glm::vec3(3, -1, 0.5), glm::vec3(-1, 3, 0.5)},
                             {1.0f, 0.0f, 0.0f, 0.5f});
                DrawTriangle(*shader,
                             {glm::vec3(-0.8, -0.8, -0.5), glm::vec3(0.9, -0.6, -0.5), glm::vec3(0.1, 0.9, -0.5)},
                             {0.0f, 1.0f, 0.0f, 0.3f});
                DrawTriangle(*shader,
                             {glm::vec3(-0.2, -0.9, -0.2), glm::vec3(0.8, 0.7, -0.2), glm::vec3(-0.9, 0.5, -0.2)},
                             {0.0f, 0.0f, 1.0f, 0.7f});
            };
            if (throughLayer) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);  // reading from elsewhere than the frame drawn into
                // A false result still means that the draws were made, straight into the frame;
                // the picture comparison below relies on it.
                EXPECT_EQ(layer.Draw(draws), c.Layered);
                // Draw and read bindings are checked apart because they differ here. Restoring
                // through GL_FRAMEBUFFER would set both to the target and lose the read binding of
                // 0.
                EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(target.Id.Get()));
                EXPECT_EQ(GlInteger(GL_READ_FRAMEBUFFER_BINDING), 0);
                EXPECT_EQ(GlInteger(GL_BLEND_SRC_RGB), static_cast<GLint>(c.BlendSource));
                EXPECT_EQ(GlInteger(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
                EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(shader->Program.Get()));
                EXPECT_EQ(GlInteger(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(noAttributes.Get()));
                EXPECT_EQ(GlInteger(GL_POLYGON_MODE), c.Wireframe ? GL_LINE : GL_FILL);
                EXPECT_EQ(GlInteger(GL_DEPTH_WRITEMASK), GL_FALSE);
                EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
                EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), 0);
            } else {
                // Multisampling goes off for the reference just in the rows where the layer stands
                // in. In the others both passes draw with the same settings, which is why they
                // must match exactly.
                if (c.Layered) glDisable(GL_MULTISAMPLE);
                draws();
                glEnable(GL_MULTISAMPLE);
            }
            // The next pass starts with a filled rectangle, which would turn into outlines if line
            // mode stayed on.
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            // glClear obeys the depth mask. Left off, the next pass would keep this pass's depth
            // instead of clearing it.
            glDepthMask(GL_TRUE);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glBindVertexArray(0);
            GlState::UseProgram(0);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return target.Pixels();
        };
        const std::vector<unsigned char> straight = frame(false), layered = frame(true);
        const FrameDifference difference = CompareFrames(straight, layered);
        if (c.Layered)
            EXPECT_LE(difference.Largest, 3) << difference.Differing << " channels differ";
        else
            EXPECT_EQ(difference.Differing, 0u) << "drawn straight in, as the reference";
        // The fixed values hold for filled, alpha-blended draws. Wireframe leaves these corners
        // without a fill, and a source factor of GL_ONE would take red to 1 + 0.5 * 0.1, clamped
        // to 255.
        if (!c.Wireframe && c.BlendSource == GL_SRC_ALPHA) {
            // Top corners: only the grey on the left, only red over the clear colour on the right.
            const std::array<int, 3> left = PixelAt(layered, 20, 1060), right = PixelAt(layered, 1900, 1060);
            // With depth the grey stays at 0.5 * 255 = 127.5. Without it, half red over grey gives
            // 0.5 * 1 + 0.5 * 0.5 = 0.75, or about 191.
            if (c.DepthFormat != GL_NONE)
                EXPECT_NEAR(left[0], 128, 2) << "the grey hides the red behind it";
            else
                EXPECT_NEAR(left[0], 191, 2) << "without depth the red shows over the grey";
            // Half red over the clear colour (0.1, 0.2, 0.3) gives (0.55, 0.1, 0.15), which is
            // about 140, 26 and 38 in 8 bits.
            EXPECT_NEAR(right[0], 140, 2);
            EXPECT_NEAR(right[1], 26, 2);
            EXPECT_NEAR(right[2], 38, 2);
        }
    }
}

// The layer takes a copy of the window's own depth: its format must match
// the window's depth and stencil exactly, or the copy is refused.
TEST(SingleSampleLayerUse, WindowDepthCopiesIntoTheMatchingFormat) {
    // MatchingDepthFormat takes no argument, so the window's frame buffer is bound before the
    // call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const std::optional<GLenum> format = SingleSampleLayer::MatchingDepthFormat();
    // An empty result and GL_NONE are two different answers: a format the layer has no match for,
    // and a frame without depth.
    ASSERT_TRUE(format.has_value()) << "a depth format the layer knows";
    ASSERT_NE(*format, static_cast<GLenum>(GL_NONE)) << "the test window has depth";
    TestFrame copy(0, *format);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy.Id);
    // Source and destination rectangles are the same size, and GL accepts no filter but GL_NEAREST
    // for depth.
    glBlitFramebuffer(0, 0, 1920, 1080, 0, 0, 1920, 1080, GL_DEPTH_BUFFER_BIT, GL_NEAREST);  // an error fails the test
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace
