#version 460 core
// Pushes every vertex out along its normal so the copy is a slightly larger shell.
layout(location = 0) in vec3 Position;
layout(location = 1) in vec2 TexCoord;
layout(location = 2) in vec3 Normal;

uniform mat4 PVM;
uniform float thickness;  // model units

void main() {
    float normalLength = max(length(Normal), 1e-6);  // a missing (zero) normal stays in place
    gl_Position = PVM * vec4(Position + Normal * (thickness / normalLength), 1.0);
}
