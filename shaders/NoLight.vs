#version 460 core
// Unlit models: passes the object-space position on as a 3D texture coordinate.
layout(location = 0) in vec3 Position;
layout(location = 1) in vec2 TexCoord;
layout(location = 2) in vec3 Normal;

uniform mat4 PVM;

out vec3 ObjectPos;

void main() {
    ObjectPos = Position;
    gl_Position = PVM * vec4(Position, 1.0);
}
