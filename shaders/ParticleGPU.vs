#version 460 core
// Compute-driven particles: xyz world position, w remaining life.
layout(location = 0) in vec4 PositionLife;

out float VertexLife;
out float VertexSize;
out vec4 VertexTint;
flat out uint VertexIndex;  // the point's index in the whole array, however it is batched

void main() {
    VertexIndex = uint(gl_VertexID);
    gl_Position = vec4(PositionLife.xyz, 1.0);
    VertexLife = PositionLife.w;
    VertexSize = 0.2;  // 4-7 pixels across from the start view: small enough for a million sprites
    // Fresh flakes are white, old ones cool to a bluish white and fade out in their last second.
    float age = clamp(1.0 - PositionLife.w / 10.0, 0.0, 1.0);
    VertexTint = vec4(mix(vec3(1.0), vec3(0.82, 0.9, 1.0), age), clamp(PositionLife.w, 0.0, 1.0));
}
