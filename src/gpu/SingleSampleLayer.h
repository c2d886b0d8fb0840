#pragma once

#include <GL/glew.h>

#include <functional>
#include <memory>
#include <optional>

#include "gpu/GlName.h"

class RenderTexture;
class Renderbuffer;
class Shader;

// Blended draws into a multisampled frame buffer through a single-sample layer.
//
// A software rasteriser blends every fragment into each sample of its pixel:
// four blends a fragment in a 4x multisampled window, where a sprite's own
// edges are transparent and gain nothing from the samples. Draw runs the
// caller's draws into a window-sized single-sample layer instead, testing
// against a copy of the frame's depth, with the layer holding premultiplied
// colour and coverage; the layer is then laid over the frame in one pass.
// "Over" composes, so the frame gets the colour direct blending would give
// (to the rounding of 8-bit channels).
class SingleSampleLayer {
public:
    SingleSampleLayer();
    ~SingleSampleLayer();
    SingleSampleLayer(const SingleSampleLayer&) = delete;
    SingleSampleLayer& operator=(const SingleSampleLayer&) = delete;

    // Runs `draw`, which blends into the bound draw frame buffer with
    // (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) and does not change frame
    // buffers, blend functions or the viewport. When that frame buffer is
    // multisampled and blending is on with that function (and no stencil
    // test), the draw goes through the layer; otherwise it goes straight to
    // the frame buffer. Returns whether the layer was used. Leaves the GL
    // state as it found it.
    bool Draw(const std::function<void()>& draw);

    // Depth format of the layer that can take a copy of the bound draw frame
    // buffer's depth: GL_NONE when it has no depth, nothing for a format the
    // layer does not know.
    static std::optional<GLenum> MatchingDepthFormat();

private:
    // Targets of width x height with depth of `depthFormat` (or none).
    void Allocate(int width, int height, GLenum depthFormat);
    // Lays the layer over the bound draw frame buffer.
    void Composite();

    std::shared_ptr<Shader> CompositeShader;  // "LayerComposite.vs" with "LayerComposite.fs"
    VertexArrayName EmptyArray;               // the composite's triangle comes from the vertex index
    FramebufferName Id;
    std::shared_ptr<RenderTexture> Colour;  // RGBA8, premultiplied
    std::shared_ptr<Renderbuffer> Depth;
    int Width = 0, Height = 0;
    GLenum DepthFormat = GL_NONE;
};
