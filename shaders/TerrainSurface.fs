#version 460 core
// Surface pass of deferred terrain shading: per pixel, where the ground is
// and which way it faces, for TerrainShading.fs to shade each pixel once.
in vec3 WorldPos;
in vec3 WorldNormal;
in vec2 TexCoords;
in float Height;

// World position; normal x and z as two half floats in the bits of w (the
// terrain's normals point up, so y follows from them).
layout(location = 0) out vec4 Surface;

void main() {
    vec3 normal = normalize(WorldNormal);
    Surface = vec4(WorldPos, uintBitsToFloat(packHalf2x16(normal.xz)));
}
