#version 460 core
// Shading pass of deferred terrain shading: every pixel the surface pass
// covered gets the colour Terrain.fs gives it, from the same ground, light,
// shadow and haze code, and the surface's depth, so what is drawn afterwards
// sorts against the ground. Pixels without ground are left untouched.
layout(binding = 5) uniform sampler2D Surfaces;
layout(binding = 9) uniform sampler2D SurfaceDepth;

uniform mat4 GridFromWorld;  // inverse of the terrain's model matrix
uniform vec2 GridExtent;     // the grid's width (x) and depth (z) in its own units

// What the vertex stage gives Terrain.fs, worked out from the world position.
vec2 TexCoords;
float Height;

out vec4 FragColor;

#include "TerrainGround.glsl"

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
    vec2 normalXZ = unpackHalf2x16(floatBitsToUint(surface.w));
    vec3 normal = vec3(normalXZ.x, sqrt(max(1.0 - dot(normalXZ, normalXZ), 0.0)), normalXZ.y);
    FragColor = vec4(ShadedTerrain(surface.xyz, normal), 1.0);
    gl_FragDepth = depth;
    // Last: the ground textures' mip levels come from how the texture
    // coordinates change between neighbouring pixels, so all of them shade.
    if (depth >= 1.0) discard;  // no ground at this pixel
}
