#pragma once

#include <memory>

#include "gpu/Buffers.h"
#include "gpu/GlName.h"

class ParticleSystem_GPU;
class Shader;

// A second way to draw compute-driven particles: a compute pass adds each
// particle's sprite footprint, weighted by the sprite texture's coverage
// there, into a window-sized buffer with atomics (ParticleSplat.cs), and one
// full-screen pass lays the sums over the frame (ParticleSplatResolve.fs).
// The sprites land where the point-sprite draw puts them, and their coverage
// composes as blending composes it; only the colour of overlapping sprites
// is a coverage-weighted mean instead of an order-dependent mix. No depth
// test: the sprites show over everything drawn before.
//
// Owns its programs, its 16 bytes per window pixel of sums and an empty
// vertex array; all are deleted with it.
class ParticleSplatting {
public:
    ParticleSplatting();
    ~ParticleSplatting();
    ParticleSplatting(const ParticleSplatting&) = delete;
    ParticleSplatting& operator=(const ParticleSplatting&) = delete;

    // Splats `particles` as their camera sees them and lays the result over
    // the bound draw frame buffer, blended; leaves the sums cleared for the
    // next frame and the GL state as it found it (blending on).
    void Draw(const ParticleSystem_GPU& particles);

    std::shared_ptr<Shader> SplatShader;    // "ParticleSplat.cs"
    std::shared_ptr<Shader> ResolveShader;  // "LayerComposite.vs" with "ParticleSplatResolve.fs"
    BufferName Sums;                        // 4 unsigned sums per pixel, binding 3
    VertexArrayName EmptyArray;             // the resolve's triangle comes from the vertex index
    int Width = 0, Height = 0;              // pixels the sums cover

private:
    // Sums for a viewport of width x height, all 0.
    void Allocate(int width, int height);
};
