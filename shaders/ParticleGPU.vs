#version 460 core
// Compute-driven particles: xyz world position, w remaining life.
layout(location = 0) in vec4 PositionLife;

out float VertexLife;
out float VertexSize;
out vec4 VertexTint;
flat out uint VertexIndex;  // the point's index in the whole array, however it is batched

#include "GpuParticleLook.glsl"

void main() {
    VertexIndex = uint(gl_VertexID);
    gl_Position = vec4(PositionLife.xyz, 1.0);
    VertexLife = PositionLife.w;
    GpuParticleLook(PositionLife.w, VertexSize, VertexTint);
}
