#pragma once

#include <memory>

#include "gpu/GlName.h"

class Shader;
class Texture;

// Draws a depth texture as a grey-scale picture in a box of the window
// (near black, far white; depth 1, where nothing was drawn, is white), over
// whatever is there. The texture's stored depths are read through a sampler
// of its own, without the depth comparison a shadow map is set up for.
// Leaves the GL state as it found it; deletes its sampler and vertex array.
class DepthInset {
public:
    DepthInset();
    ~DepthInset();
    DepthInset(const DepthInset&) = delete;
    DepthInset& operator=(const DepthInset&) = delete;

    // `depth` over the box at (x, y), width x height window pixels (origin
    // bottom left), stretched to fill it, framed by a thin grey line.
    void Draw(const Texture& depth, int x, int y, int width, int height);

private:
    std::shared_ptr<Shader> InsetShader;  // "DepthInset.vs" with "DepthInset.fs"
    VertexArrayName EmptyArray;           // the box's two triangles come from the vertex index
    SamplerName DepthValues;              // linear, clamped, no comparison
};
