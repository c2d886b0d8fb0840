#pragma once

#include <GL/glew.h>

#include <array>
#include <memory>

#include "gpu/GlName.h"
#include "gpu/Texture.h"

// A render buffer attached, on construction, to the frame buffer bound at
// that moment; deletes its GL render buffer when destroyed.
class Renderbuffer {
public:
    // Depth, depth-stencil and stencil formats attach at their own points;
    // any other format is attached as colour 0 after a warning.
    Renderbuffer(GLenum internalFormat, int width, int height);

    RenderbufferName Id;
};

// Attachment point a render buffer of `internalFormat` goes to; GL_NONE for
// a format that is neither depth, depth-stencil nor stencil.
GLenum RenderbufferAttachment(GLenum internalFormat);

// A new width x height RenderTexture, attached to the bound frame buffer at `attachment`.
std::shared_ptr<RenderTexture> AttachNewTexture(GLenum attachment, GLint internalFormat, GLenum format, int width,
                                                int height);

// A frame buffer drawing into one texture, colour or depth, window-sized
// (1920 x 1080) unless told otherwise, with an optional render buffer. Deletes its frame buffer when
// destroyed (the texture and render buffer delete their own objects).
class Framebuffer {
public:
    // GL_DEPTH_ATTACHMENT gets a depth texture and no colour buffers; any
    // other attachment point gets an RGB colour texture; width x height texels.
    explicit Framebuffer(GLenum attachment, int width = 1920, int height = 1080);

    // Draw and read target; the target texture goes to unit 0 (left active).
    void Bind();
    // Opaque black, with ClearMask.
    void Clear();
    // Back to the window.
    void Unbind();
    // Replaces the render buffer with a new Width x Height one.
    void AttachRenderbuffer(GLenum internalFormat);

    FramebufferName Id;
    int Width = 1920;
    int Height = 1080;
    GLbitfield ClearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    std::shared_ptr<RenderTexture> TargetTexture;
    std::shared_ptr<Renderbuffer> AttachedRenderbuffer;
};

// Depth-only target for the light's depth pass; clears depth only. Its
// texture is set up for shadow look-ups: linear depth comparison (LEQUAL),
// no mipmaps, depth 1 outside the map. Width x height texels (window-sized
// unless told otherwise); the depth pass sets the viewport to that size.
class ShadowMap : public Framebuffer {
public:
    explicit ShadowMap(int width = 1920, int height = 1080);
};

// Three RGBA16F colour targets written at once, plus a depth texture.
// Deletes its frame buffer when destroyed.
class GeometryBuffer {
public:
    GeometryBuffer(int width, int height);

    // Draw target; its four textures go to unit 0 in turn (depth last).
    // Blending is off until Unbind: the targets hold data (a material id or
    // a weight may sit in alpha), which must replace what was there.
    void Bind();
    // Opaque black colour and depth 1 (there is no stencil).
    void Clear();
    // Back to the window, with blending as it was before Bind.
    void Unbind();

    FramebufferName Id;
    std::array<std::shared_ptr<RenderTexture>, 3> ColorTextures;
    std::shared_ptr<RenderTexture> DepthTexture;
    std::array<GLenum, 3> DrawBuffers{GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};

private:
    bool BlendWasEnabled = false;
};
