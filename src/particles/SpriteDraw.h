#pragma once

#include "gpu/Buffers.h"

// Sprites per draw call. A software rasteriser sets up and bins every sprite
// of a draw before it shades any, about 300 bytes each, and keeps the memory
// for reuse: one draw of 1,280,000 sprites took ~380 MB that the process never
// got back. Batches of this size, with at most QueuedSpriteBatches of them
// waiting to be rasterised, hold that to ~100 MB at the same speed.
constexpr unsigned SpriteBatchSize = 160000;
constexpr unsigned QueuedSpriteBatches = 2;

// Draws `count` particle points of `vertexArray` as blended sprites with the
// program in use: its geometry stage turns each point into a point sprite and
// sizes it, varying it by the point's index, which stays the same however the
// points are batched. The sprites test depth but do not write it, so
// overlapping sprites all show. Leaves depth writes on, blending on, and no
// array bound.
void DrawParticleSprites(const VertexArray& vertexArray, unsigned count, unsigned batchSize = SpriteBatchSize);
