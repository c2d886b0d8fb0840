#pragma once

#include <memory>

#include "gpu/GlName.h"

class Camera;
class FullScreenQuad;
class HeightMap;
class RenderTexture;
class Shader;

// Deferred shading of a terrain. A software rasteriser runs the fragment
// stage over whole 4 x 4 pixel blocks for every triangle that touches them,
// so a terrain of triangles a few pixels across pays for its ground textures,
// light and shadow several times over per pixel. The surface pass draws the
// terrain once into a target with a cheap shader (world position and
// normal); the shading pass then colours each pixel once, over the whole
// window, with the code Terrain.fs uses, and writes the surface's depth into
// the bound frame buffer, so what is drawn afterwards sorts against the
// ground. The terrain's own edges get one sample per pixel: the window's
// multisampling smooths the edges of what is drawn afterwards only.
class TerrainDeferredShading {
public:
    // Targets of width x height, the window's size.
    explicit TerrainDeferredShading(std::shared_ptr<Camera> camera, int width = 1920, int height = 1080);
    ~TerrainDeferredShading();
    TerrainDeferredShading(const TerrainDeferredShading&) = delete;
    TerrainDeferredShading& operator=(const TerrainDeferredShading&) = delete;

    // Draws `terrain` as its camera sees it (culled, in batches) into the
    // surface targets; then binds again the frame buffer that was bound.
    void DrawSurface(HeightMap& terrain);
    // Colours the pixels of the bound frame buffer that have ground, with
    // `terrain`'s ground textures on units 0-4; leaves units 5 and 9 empty.
    void Shade(HeightMap& terrain);

    std::shared_ptr<Shader> SurfaceShader;   // "Terrain.vs" with "TerrainSurface.fs"
    std::shared_ptr<Shader> ShadingShader;   // "FullScreen.vs" with "TerrainShading.fs": takes the lights and shadow
    std::shared_ptr<RenderTexture> Surface;  // read on unit 5
    std::shared_ptr<RenderTexture> Depth;    // read on unit 9

    FramebufferName Id;  // the surface targets' frame buffer

    static constexpr unsigned SurfaceUnit = 5;
    static constexpr unsigned DepthUnit = 9;  // unit 8 holds the shadow map

private:
    std::shared_ptr<FullScreenQuad> Quad;
};
