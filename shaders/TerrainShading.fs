#version 460 core
// Shading pass of deferred terrain shading: every pixel the surface pass
// covered gets the colour Terrain.fs gives it, from the same ground, light,
// shadow and haze code, and the surface's depth, so what is drawn afterwards
// sorts against the ground. Pixels without ground are left untouched.
layout(binding = 5) uniform sampler2D SurfacePositions;
layout(binding = 6) uniform sampler2D SurfaceCoordinates;
layout(binding = 7) uniform sampler2D SurfaceGradients;
layout(binding = 9) uniform sampler2D SurfaceDepth;

// Read from the surface targets for the pixel, then used by the ground code.
vec2 TexCoords;
float Height;
vec2 TexCoordsDx;
vec2 TexCoordsDy;

out vec4 FragColor;

#define GROUND_FROM_GRADIENTS
#include "TerrainGround.glsl"

#include "Lighting.glsl"

#include "Shadow.glsl"

#include "TerrainShade.glsl"

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    float depth = texelFetch(SurfaceDepth, texel, 0).r;
    if (depth >= 1.0) discard;  // no ground at this pixel
    vec4 position = texelFetch(SurfacePositions, texel, 0);
    vec4 coords = texelFetch(SurfaceCoordinates, texel, 0);
    vec4 gradients = texelFetch(SurfaceGradients, texel, 0);
    TexCoords = coords.xy;
    Height = position.w;
    TexCoordsDx = gradients.xy;
    TexCoordsDy = gradients.zw;
    vec3 normal = vec3(coords.z, sqrt(max(1.0 - dot(coords.zw, coords.zw), 0.0)), coords.w);
    FragColor = vec4(ShadedTerrain(position.xyz, normal), 1.0);
    gl_FragDepth = depth;
}
