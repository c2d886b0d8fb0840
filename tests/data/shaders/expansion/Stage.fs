#version 460 core
// A stage with two parts, one right after the other.
out vec4 FragColor;
#include "Colour.glsl"
#include "Shade.glsl"

void main() { FragColor = vec4(Shade(BaseColour), 1.0); }
