#version 460 core
// Geometry pass for any mesh: position, and where the mesh has them
// texture coordinates (location 1) and a normal (location 2). A mesh without
// them (the sky box) reads whatever the current attribute values are; the
// fragment stage ignores them there.
layout(location = 0) in vec3 Position;
layout(location = 1) in vec2 TexCoord;
layout(location = 2) in vec3 Normal;

uniform mat4 PVM;
uniform mat4 Model;

out vec3 WorldPos;
out vec3 WorldNormal;
out vec2 TexCoords;
out float Height;  // height in the mesh's own space; the terrain's bands follow it

void main() {
    WorldPos = vec3(Model * vec4(Position, 1.0));
    WorldNormal = mat3(transpose(inverse(Model))) * Normal;
    TexCoords = TexCoord;
    Height = Position.y;
    gl_Position = PVM * vec4(Position, 1.0);
}
