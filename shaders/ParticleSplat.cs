#version 460 core
// Compute splatting: one invocation per particle places its sprite as the
// sprite draw does (ParticleSprite.glsl) and adds each pixel of the sprite's
// footprint into a window-sized accumulation buffer with atomics, instead of
// having the rasteriser set up and blend a point per particle.
//
// Four unsigned sums per pixel, fixed point (SplatScale per unit): the
// optical depth -ln(1 - alpha) of every sprite covering it, and each colour
// channel weighted by that depth. Coverage composes exactly as blending
// "over" composes it (1 - the product of 1 - alpha, whatever the order); the
// colour is the depth-weighted mean instead of the order-dependent mix
// blending gives, which for sprites of nearly one colour is the same.
layout(local_size_x = 64) in;

layout(std430, binding = 0) readonly buffer PositionBlock { vec4 Positions[]; };  // xyz position, w life
layout(std430, binding = 3) buffer SplatBlock { uint Splats[]; };              // 4 per pixel: r, g, b, depth

uniform mat4 PV;
uniform vec3 CameraPos;
uniform sampler2D ImageTexture0;
uniform int Count;          // particles to splat
uniform vec2 ViewportSize;  // window pixels
uniform vec2 PointSizeRange;  // the sizes a point sprite is clamped to

const float SplatScale = 4096.0;

#include "ParticleSprite.glsl"
#include "GpuParticleLook.glsl"

void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i >= uint(Count)) return;
    vec4 particle = Positions[i];
    if (particle.w <= 0.0) return;

    float size;
    vec4 tint;
    GpuParticleLook(particle.w, size, tint);
    PlacedSprite placed;
    if (!PlaceSprite(particle.xyz, size, i, tint, placed)) return;

    // The square a point sprite of this size covers: pixels whose centres lie
    // inside it, the point's own texture coordinates across it.
    vec2 centre = (placed.ClipCentre.xy / placed.ClipCentre.w * 0.5 + 0.5) * ViewportSize;
    float halfSize = 0.5 * clamp(2.0 * placed.Radius, PointSizeRange.x, PointSizeRange.y);
    ivec2 first = max(ivec2(ceil(centre - halfSize - 0.5)), ivec2(0));
    ivec2 last = min(ivec2(floor(centre + halfSize - 0.5)), ivec2(ViewportSize) - 1);
    int width = int(ViewportSize.x);
    for (int y = first.y; y <= last.y; ++y)
        for (int x = first.x; x <= last.x; ++x) {
            // As ParticleGPU.fs shades the sprite's fragment at this pixel.
            vec2 q = (vec2(x, y) + 0.5 - centre) / halfSize;
            vec2 texCoord = 0.5 + 0.5 * vec2(dot(q, placed.Sprite.xy), dot(q, vec2(-placed.Sprite.y, placed.Sprite.x)));
            if (any(greaterThan(abs(texCoord - 0.5), vec2(0.5)))) continue;
            vec4 texel = textureLod(ImageTexture0, texCoord, placed.Sprite.z) * placed.Tint;
            float alpha = min(texel.a * placed.Sprite.w, placed.Tint.a);
            if (alpha < 0.02) continue;
            float depth = -log(1.0 - min(alpha, 0.999));
            uint at = 4u * uint(y * width + x);
            vec3 colour = clamp(texel.rgb, 0.0, 1.0) * depth * SplatScale + 0.5;
            atomicAdd(Splats[at], uint(colour.r));
            atomicAdd(Splats[at + 1u], uint(colour.g));
            atomicAdd(Splats[at + 2u], uint(colour.b));
            atomicAdd(Splats[at + 3u], uint(depth * SplatScale + 0.5));
        }
}
