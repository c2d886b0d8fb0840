#version 460 core
// Textured flat shapes (rectangle layout): position and texture coordinate.
layout(location = 0) in vec3 Position;
layout(location = 1) in vec2 TexCoord;

uniform mat4 PVM;

out vec2 TexCoords;

void main() {
    TexCoords = TexCoord;
    gl_Position = PVM * vec4(Position, 1.0);
}
