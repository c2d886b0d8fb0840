#pragma once

#include "gpu/Buffers.h"

// Draws `count` particle points of `vertexArray` as blended sprites with the
// program in use: its geometry stage turns each point into a point sprite and
// sizes it. The sprites test depth but do not write it, so overlapping
// sprites all show. Leaves depth writes on, blending on, and no array bound.
void DrawParticleSprites(const VertexArray& vertexArray, unsigned count);
