#version 460 core
// A rectangle of the rectangle layout (corners at +-0.5) stretched over the
// whole window, whatever the camera: full-screen passes read their render
// targets texel for texel.
layout(location = 0) in vec3 Position;
layout(location = 1) in vec2 TexCoord;

out vec2 TexCoords;

void main() {
    TexCoords = TexCoord;
    gl_Position = vec4(Position.xy * 2.0, 0.0, 1.0);
}
