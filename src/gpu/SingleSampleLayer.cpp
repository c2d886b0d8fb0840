/*
 * Sends a caller's blended draws through an off-screen single-sample target and lays the result
 * over the multisampled frame. Draw checks the GL state, asks MatchingDepthFormat for a depth
 * layout it can copy, has Allocate rebuild the targets when size or format changes, and ends with
 * Composite. The current GL state is an input throughout, queried before it is changed and then
 * put back, so the order of queries and binds matters.
 */
#include "gpu/SingleSampleLayer.h"

#include <iostream>

#include "core/Log.h"
#include "gpu/FilledPolygons.h"
#include "gpu/GlState.h"
#include "gpu/RenderTargets.h"
#include "gpu/Shader.h"
#include "gpu/Texture.h"

namespace {

GLint GlInt(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLint AttachmentValue(GLenum attachment, GLenum name) {
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, name, &value);
    return value;
}

}  // namespace

SingleSampleLayer::SingleSampleLayer()
    : CompositeShader(
          std::make_shared<Shader>("Resources/Shaders/LayerComposite.vs", "Resources/Shaders/LayerComposite.fs")),
      EmptyArray(NewGlName(glGenVertexArrays)) {
    CompositeShader->SetImageTexture(0);
    GlState::UseProgram(0);
}

SingleSampleLayer::~SingleSampleLayer() = default;

std::optional<GLenum> SingleSampleLayer::MatchingDepthFormat() {
    const bool window = GlInt(GL_DRAW_FRAMEBUFFER_BINDING) == 0;
    const GLenum depth = window ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
    const GLenum stencil = window ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    // Tested first because size and type queries on an absent attachment are GL errors. GL_NONE is
    // a real answer, a layer without depth, whereas nullopt makes Draw bypass the layer.
    if (AttachmentValue(depth, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_NONE) return GL_NONE;
    const GLint bits = AttachmentValue(depth, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
    const bool floating = AttachmentValue(depth, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE) == GL_FLOAT;
    // A copy of depth needs the same depth and stencil layout on both sides.
    const bool stencilled = AttachmentValue(stencil, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) != GL_NONE &&
                            AttachmentValue(stencil, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) == 8;
    if (floating && bits == 32) return stencilled ? GL_DEPTH32F_STENCIL8 : GL_DEPTH_COMPONENT32F;
    if (floating) return std::nullopt;
    if (bits == 24) return stencilled ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    // The GL has no format that pairs stencil with 16-bit or 32-bit fixed-point depth.
    if (stencilled) return std::nullopt;
    if (bits == 16) return GL_DEPTH_COMPONENT16;
    if (bits == 32) return GL_DEPTH_COMPONENT32;
    return std::nullopt;
}

bool SingleSampleLayer::Draw(const std::function<void()>& draw) {
    const bool over = glIsEnabled(GL_BLEND) && GlInt(GL_BLEND_SRC_RGB) == GL_SRC_ALPHA &&
                      GlInt(GL_BLEND_DST_RGB) == GL_ONE_MINUS_SRC_ALPHA &&
                      GlInt(GL_BLEND_EQUATION_RGB) == GL_FUNC_ADD && GlInt(GL_BLEND_EQUATION_ALPHA) == GL_FUNC_ADD;
    const std::optional<GLenum> depth =
        over && GlInt(GL_SAMPLES) > 1 && !glIsEnabled(GL_STENCIL_TEST) ? MatchingDepthFormat() : std::nullopt;
    if (!depth) {
        draw();
        return false;
    }
    const GLenum depthFormat = *depth;

    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Measured from the origin, not the viewport's corner, so the caller's viewport and the blit
    // use the same pixel coordinates in both buffers: a viewport of 800x600 at (100, 50) needs a
    // 900x650 layer.
    const int width = viewport[0] + viewport[2], height = viewport[1] + viewport[3];
    if (width != Width || height != Height || depthFormat != DepthFormat) Allocate(width, height, depthFormat);

    // The layer starts from the frame's depth and no colour.
    const auto frame = static_cast<GLuint>(GlInt(GL_DRAW_FRAMEBUFFER_BINDING));
    const auto read = static_cast<GLuint>(GlInt(GL_READ_FRAMEBUFFER_BINDING));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Id);
    if (depthFormat != GL_NONE) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame);
        // The rectangles are equal because a blit from a multisampled buffer cannot scale, and
        // depth allows only GL_NEAREST.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    }
    const GLfloat nothing[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearBufferfv(GL_COLOR, 0, nothing);

    // Colour premultiplied by coverage, coverage composed "over".
    const GLint srcAlpha = GlInt(GL_BLEND_SRC_ALPHA), dstAlpha = GlInt(GL_BLEND_DST_ALPHA);
    // Two white fragments of alpha 0.5 leave colour 0.75 and coverage 0.5 + 0.5 * 0.5 = 0.75, so
    // the composite gives 0.75 + 0.25 * frame, as two direct blends would.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    draw();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame);
    Composite();
    // Composite changed the blend function. The RGB factors are known from the test at the top, so
    // only the alpha ones had to be saved.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, static_cast<GLenum>(srcAlpha),
                        static_cast<GLenum>(dstAlpha));
    return true;
}

void SingleSampleLayer::Allocate(int width, int height, GLenum depthFormat) {
    const auto frame = static_cast<GLuint>(GlInt(GL_DRAW_FRAMEBUFFER_BINDING));
    const auto read = static_cast<GLuint>(GlInt(GL_READ_FRAMEBUFFER_BINDING));
    const auto texture = static_cast<GLuint>(GlInt(GL_TEXTURE_BINDING_2D));
    Id.Reset(NewGlName(glGenFramebuffers));
    glBindFramebuffer(GL_FRAMEBUFFER, Id);
    Colour = AttachNewTexture(GL_COLOR_ATTACHMENT0, GL_RGBA8, GL_RGBA, width, height);
    Depth = depthFormat == GL_NONE ? nullptr : std::make_shared<Renderbuffer>(depthFormat, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Out() << "Error: single-sample layer failed to initialize correctly" << std::endl;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    // Making a RenderTexture leaves it bound, so the caller's texture goes back.
    GlState::BindTexture(GL_TEXTURE_2D, texture);
    // Draw compares these three with what the next call needs and keeps the targets while they
    // match.
    Width = width;
    Height = height;
    DepthFormat = depthFormat;
}

void SingleSampleLayer::Composite() {
    const GLint program = GlInt(GL_CURRENT_PROGRAM), array = GlInt(GL_VERTEX_ARRAY_BINDING);
    const GLint activeUnit = GlInt(GL_ACTIVE_TEXTURE) - GL_TEXTURE0;
    // GL_TEXTURE_BINDING_2D reads the active unit, so unit 0 is selected before its texture is
    // saved, and after the old unit is noted.
    GlState::ActiveTexture(0);
    const GLint unitTexture = GlInt(GL_TEXTURE_BINDING_2D);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST), culling = glIsEnabled(GL_CULL_FACE);

    // The layer's colour already includes its coverage, so it is added whole and only the frame is
    // scaled, by 1 - coverage.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Occlusion was settled inside the layer, so the triangle must not be depth-tested again.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    CompositeShader->Use();
    Colour->Bind(0);
    glBindVertexArray(EmptyArray);
    {
        const FilledPolygons filled;
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    glBindVertexArray(static_cast<GLuint>(array));
    GlState::BindTexture(0, GL_TEXTURE_2D, static_cast<GLuint>(unitTexture));
    GlState::ActiveTexture(static_cast<unsigned>(activeUnit));
    GlState::UseProgram(static_cast<GLuint>(program));
    glDepthMask(depthMask);
    // Both were switched off above, so a saved false needs no call.
    if (depthTest) glEnable(GL_DEPTH_TEST);
    if (culling) glEnable(GL_CULL_FACE);
}
