#version 460 core
// Shading pass of deferred terrain shading: every pixel the surface pass
// covered gets the colour Terrain.fs gives it, from the same ground, light,
// shadow and haze code, and the surface's depth, so what is drawn afterwards
// sorts against the ground. Pixels without ground are left untouched.
layout(binding = 5) uniform sampler2D Surfaces;
layout(binding = 9) uniform sampler2D SurfaceDepth;

uniform mat4 GridFromWorld;  // inverse of the terrain's model matrix
uniform vec2 GridExtent;     // the grid's width (x) and depth (z) in its own units

// What the vertex stage gives Terrain.fs, worked out from the world position
// at the start of main (given a value here, as the code that reads them
// comes before main).
vec2 TexCoords = vec2(0.0);
float Height = 0.0;

out vec4 FragColor;

#include "TerrainGround.glsl"

#include "Fog.glsl"
#include "Lighting.glsl"

#include "Shadow.glsl"

#include "TerrainShade.glsl"

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    float depth = texelFetch(SurfaceDepth, texel, 0).r;
    vec4 surface = texelFetch(Surfaces, texel, 0);
    // The grid runs from -extent/2 to +extent/2; u grows with x, v against z.
    vec3 grid = (GridFromWorld * vec4(surface.xyz, 1.0)).xyz;
    TexCoords = vec2(grid.x / GridExtent.x + 0.5, 0.5 - grid.z / GridExtent.y);
    Height = grid.y;
    // A pixel whose whole 2 x 2 quad has no ground leaves here: a software
    // rasteriser then skips blocks of sky entirely. Where any pixel of a quad
    // has ground all four go on, as the ground textures' mip levels come
    // from how the texture coordinates change between them.
    float ground = depth < 1.0 ? 1.0 : 0.0;
    float groundDy = dFdyFine(ground);
    if (ground + abs(dFdxFine(ground)) + abs(groundDy) + abs(dFdxFine(groundDy)) == 0.0) discard;
    vec2 normalXZ = unpackHalf2x16(floatBitsToUint(surface.w));
    vec3 normal = vec3(normalXZ.x, sqrt(max(1.0 - dot(normalXZ, normalXZ), 0.0)), normalXZ.y);
    FragColor = vec4(ShadedTerrain(surface.xyz, normal), 1.0);
    gl_FragDepth = depth;
    if (depth >= 1.0) discard;  // no ground at this pixel, though its quad has some
}
