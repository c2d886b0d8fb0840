#version 460 core
out vec4 FragColor;
#include "Colour.glsl"
#include "Nowhere.glsl"
void main() { FragColor = vec4(BaseColour, 1.0); }
