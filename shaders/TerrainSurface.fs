#version 460 core
// Surface pass of deferred terrain shading: per pixel, what the terrain's
// colour is made from, for TerrainShading.fs to shade each pixel once.
in vec3 WorldPos;
in vec3 WorldNormal;
in vec2 TexCoords;
in float Height;

layout(location = 0) out vec4 SurfacePosition;   // world position; height in the grid's own space
layout(location = 1) out vec4 SurfaceCoords;     // texture coordinates; normal x and z (its y is up)
layout(location = 2) out vec4 SurfaceGradients;  // texture coordinates' change one pixel right, one pixel up

void main() {
    vec3 normal = normalize(WorldNormal);
    SurfacePosition = vec4(WorldPos, Height);
    SurfaceCoords = vec4(TexCoords, normal.x, normal.z);
    SurfaceGradients = vec4(dFdx(TexCoords), dFdy(TexCoords));
}
