#version 460 core
// Terrain grid: position, texture coordinate spanning the grid, normal.
layout(location = 0) in vec3 Position;
layout(location = 1) in vec2 TexCoord;
layout(location = 2) in vec3 Normal;

uniform mat4 PVM;
uniform mat4 Model;

out vec3 WorldPos;
out vec3 WorldNormal;
out vec2 TexCoords;
out float Height;  // height in the terrain's own space (sample x scale + offset)

void main() {
    WorldPos = vec3(Model * vec4(Position, 1.0));
    WorldNormal = mat3(transpose(inverse(Model))) * Normal;
    TexCoords = TexCoord;
    Height = Position.y;
    gl_Position = PVM * vec4(Position, 1.0);
}
