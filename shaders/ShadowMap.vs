#version 460 core
// Depth pass from the light: only the position matters.
layout(location = 0) in vec3 Position;

uniform mat4 ShadowPassPVM;  // light projection x light view x model

void main() {
    gl_Position = ShadowPassPVM * vec4(Position, 1.0);
}
