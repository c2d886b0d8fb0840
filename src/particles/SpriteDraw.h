#pragma once

#include "gpu/Buffers.h"

class SingleSampleLayer;

// Sprites per draw call: each batch is ended with a DrawQueueLimit, so the
// driver never holds the set-up work of more than a few batches (a batch of
// this size takes about 12 MB on a software rasteriser).
constexpr unsigned SpriteBatchSize = 40000;

// Draws `count` particle points of `vertexArray` as blended sprites with the
// program in use: its geometry stage turns each point into a point sprite and
// sizes it, varying it by the point's index, which stays the same however the
// points are batched. The sprites test depth but do not write it, so
// overlapping sprites all show. With a `layer`, sprites drawn into a
// multisampled frame buffer are blended once per pixel, not once per sample
// (SingleSampleLayer); null draws straight into the frame buffer. Returns
// whether the sprites went through the layer. Leaves depth writes on,
// blending on, and no array bound.
bool DrawParticleSprites(const VertexArray& vertexArray, unsigned count, SingleSampleLayer* layer,
                         unsigned batchSize = SpriteBatchSize);
