/*
 * Creates the off-screen surfaces that passes draw into: a frame buffer over one texture, a
 * depth-only variant set up for shadow comparisons, and a target with three colours and depth. GL
 * attaches to whichever frame buffer is bound, so the frame buffer constructors bind their new one
 * first, attach, check completeness and go back to frame buffer 0. An incomplete target is only
 * logged; the object still exists. Drawing goes between Bind and Unbind, while Clear binds the
 * frame buffer itself and leaves it bound. The viewport is not touched here, so the caller sets it
 * to the target's size.
 */
#include "gpu/RenderTargets.h"

#include <iostream>

#include "core/Log.h"
#include "gpu/GlState.h"

// GL_DEPTH_COMPONENT24 gives the depth point, GL_DEPTH24_STENCIL8 the combined one. Colour formats
// end in the default case, and the Renderbuffer constructor turns that GL_NONE into colour 0.
GLenum RenderbufferAttachment(GLenum internalFormat) {
    switch (internalFormat) {
        case GL_DEPTH_COMPONENT:
        case GL_DEPTH_COMPONENT16:
        case GL_DEPTH_COMPONENT24:
        case GL_DEPTH_COMPONENT32:
        case GL_DEPTH_COMPONENT32F:
            return GL_DEPTH_ATTACHMENT;
        case GL_DEPTH24_STENCIL8:
        case GL_DEPTH32F_STENCIL8:
            return GL_DEPTH_STENCIL_ATTACHMENT;
        case GL_STENCIL_INDEX1:
        case GL_STENCIL_INDEX4:
        case GL_STENCIL_INDEX8:
        case GL_STENCIL_INDEX16:
            return GL_STENCIL_ATTACHMENT;
        default:
            return GL_NONE;
    }
}

// Works on the current GL_FRAMEBUFFER binding, so the owner must have bound its frame buffer. The
// caller keeps the returned pointer for as long as the attachment is used.
std::shared_ptr<RenderTexture> AttachNewTexture(GLenum attachment, GLint internalFormat, GLenum format, int width,
                                                int height) {
    auto texture = std::make_shared<RenderTexture>(internalFormat, format, GL_FLOAT, width, height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture->Id, 0);
    return texture;
}

// Needs the receiving frame buffer bound already; Framebuffer::AttachRenderbuffer sees to that by
// calling Bind first.
Renderbuffer::Renderbuffer(GLenum internalFormat, int width, int height) : Id(NewGlName(glGenRenderbuffers)) {
    glBindRenderbuffer(GL_RENDERBUFFER, Id);
    GLenum attachment = RenderbufferAttachment(internalFormat);
    if (attachment == GL_NONE) {
        Log::Out() << "WARNING: Unhandled internal format (" << internalFormat
                   << ") in RenderBuffer. Assuming Color.\n";
        attachment = GL_COLOR_ATTACHMENT0;
    }
    glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, Id);
    // Left bound: the owner's Unbind releases the binding.
}

Framebuffer::Framebuffer(GLenum attachment, int width, int height)
    : Id(NewGlName(glGenFramebuffers)), Width(width), Height(height) {
    glBindFramebuffer(GL_FRAMEBUFFER, Id);
    const bool depth = attachment == GL_DEPTH_ATTACHMENT;
    if (depth)
        TargetTexture =
            std::make_shared<RenderTexture>(GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT, Width, Height);
    else
        TargetTexture = std::make_shared<RenderTexture>(GL_RGB, GL_RGB, GL_FLOAT, Width, Height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, TargetTexture->Id, 0);
    if (depth) {
        // With no colour attachment there is nothing to draw to or read from, and some GL versions
        // call the frame buffer incomplete unless both are set to none. The setting is stored in
        // the frame buffer object, so once is enough.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Out() << "Error: Framebuffer failed to initialize correctly" << std::endl;
    Unbind();
}

// Takes over texture unit 0, so a draw that reads another texture there must bind it after this
// call.
void Framebuffer::Bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, Id);
    TargetTexture->Bind(0);
    if (AttachedRenderbuffer) glBindRenderbuffer(GL_RENDERBUFFER, AttachedRenderbuffer->Id);
}

void Framebuffer::Clear() {
    glBindFramebuffer(GL_FRAMEBUFFER, Id);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // GL ignores mask bits for buffers the target does not have, so the default mask also suits a
    // target without depth or stencil.
    glClear(ClearMask);
}

// Goes to frame buffer 0, not to the one bound before Bind, so nested targets are not restored.
void Framebuffer::Unbind() {
    if (AttachedRenderbuffer) glBindRenderbuffer(GL_RENDERBUFFER, 0);
    TargetTexture->Unbind();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Framebuffer::AttachRenderbuffer(GLenum internalFormat) {
    Bind();
    // The new render buffer is attached before the assignment lets go of the old one. Unbind then
    // sees the new one and releases the binding its constructor left.
    AttachedRenderbuffer = std::make_shared<Renderbuffer>(internalFormat, Width, Height);
    Unbind();
}

ShadowMap::ShadowMap(int width, int height) : Framebuffer(GL_DEPTH_ATTACHMENT, width, height) {
    ClearMask = GL_DEPTH_BUFFER_BIT;
    // Read back as a depth-comparison sampler: each look-up compares a
    // reference depth with the four nearest texels and filters the results
    // (hardware percentage-closer filtering). Only level 0 is ever drawn, so
    // no mipmaps; look-ups outside the map compare against depth 1 (lit).
    const float outside[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The base constructor ended with Unbind, so the texture is bound again for its parameters to
    // be set.
    GlState::BindTexture(GL_TEXTURE_2D, TargetTexture->Id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, outside);
    // With comparison on, the shader must read this texture through a shadow sampler; GL leaves
    // the result of a plain sampler2D undefined.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // A look-up passes when reference <= stored depth: 0.4 against 0.6 gives 1 (lit), 0.7 against
    // 0.6 gives 0. Against the border's 1, 0.7 passes.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    GlState::BindTexture(GL_TEXTURE_2D, 0);
}

GeometryBuffer::GeometryBuffer(int width, int height) : Id(NewGlName(glGenFramebuffers)) {
    glBindFramebuffer(GL_FRAMEBUFFER, Id);
    for (GLenum index = 0; index < ColorTextures.size(); ++index)
        ColorTextures[index] = AttachNewTexture(GL_COLOR_ATTACHMENT0 + index, GL_RGBA16F, GL_RGBA, width, height);
    // Fragment output i goes to DrawBuffers[i]. Without this call only colour attachment 0 would
    // be written.
    glDrawBuffers(static_cast<GLsizei>(DrawBuffers.size()), DrawBuffers.data());
    DepthTexture = AttachNewTexture(GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, width, height);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Out() << "Framebuffer error: Geomoetry buffer frailed to initialize correctly." << std::endl;
    GlState::BindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GeometryBuffer::Bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, Id);
    for (const auto& texture : ColorTextures) texture->Bind(0);
    DepthTexture->Bind(0);
    // Bind and Unbind must pair up: a second Bind before Unbind would record blending as already
    // off, and it would stay off.
    BlendWasEnabled = glIsEnabled(GL_BLEND) == GL_TRUE;
    glDisable(GL_BLEND);
}

void GeometryBuffer::Clear() {
    glBindFramebuffer(GL_FRAMEBUFFER, Id);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The colour bit clears all three targets, since all are draw buffers, so each starts with
    // alpha 1.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GeometryBuffer::Unbind() {
    for (const auto& texture : ColorTextures) texture->Unbind();
    DepthTexture->Unbind();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (BlendWasEnabled) glEnable(GL_BLEND);
}
