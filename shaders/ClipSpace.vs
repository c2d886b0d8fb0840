#version 460 core
// Flat shapes: position, vertex colour and texture coordinate.
layout(location = 0) in vec3 Position;
layout(location = 1) in vec3 Color;
layout(location = 2) in vec2 TexCoord;

uniform mat4 PVM;

out vec3 VertexColor;
out vec2 TexCoords;

void main() {
    VertexColor = Color;
    TexCoords = TexCoord;
    gl_Position = PVM * vec4(Position, 1.0);
}
