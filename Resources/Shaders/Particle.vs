#version 460 core
// CPU particles: one world-space point per particle; the geometry stage
// builds the sprite. These particles are always alive.
layout(location = 0) in vec3 Position;

out float VertexLife;  // seconds left; sprites with none are not drawn
out float VertexSize;  // sprite half-size in world units
out vec4 VertexTint;

void main() {
    gl_Position = vec4(Position, 1.0);
    VertexLife = 1.0;
    VertexSize = 0.6;
    VertexTint = vec4(1.0);
}
