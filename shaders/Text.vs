#version 460 core
// Screen-space glyph quad: xy in label coordinates, zw texture coordinates.
layout(location = 0) in vec4 Vertex;

uniform mat4 ProjectionMat;
uniform float Width;    // label width (pixels)
uniform float Padding;  // this glyph's pen offset from the label start
uniform int Marquee;
uniform float T;        // scroll phase in [0, 1)
uniform int Outline;    // 1: a copy pushed out around the glyph, towards OutlineDirection
uniform int OutlineDirection;  // 0-7, in eighths of a turn
uniform float OutlinePixels;

out vec2 TexCoords;

void main() {
    vec2 position = Vertex.xy;
    if (Marquee == 1 && Width > 0.0) {
        // Slide the glyph T of the way through the label, wrapping past the right end.
        float wrapped = mod(Padding + T * Width, Width);
        position.x += wrapped - Padding;
    }
    if (Outline == 1) {
        float angle = float(OutlineDirection) * 0.78539816;
        position += OutlinePixels * vec2(cos(angle), sin(angle));
    }
    gl_Position = ProjectionMat * vec4(position, 0.0, 1.0);
    TexCoords = Vertex.zw;
}
