#version 460 core
// Position, texture coordinate and normal; passes world-space position and normal on.
layout(location = 0) in vec3 Position;
layout(location = 1) in vec2 TexCoord;
layout(location = 2) in vec3 Normal;

uniform mat4 PVM;
uniform mat4 Model;

out vec3 WorldPos;
out vec3 WorldNormal;
out vec2 TexCoords;

void main() {
    WorldPos = vec3(Model * vec4(Position, 1.0));
    WorldNormal = mat3(transpose(inverse(Model))) * Normal;
    TexCoords = TexCoord;
    gl_Position = PVM * vec4(Position, 1.0);
}
