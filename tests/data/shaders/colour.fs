#version 460 core
// One colour, given as a uniform.
uniform vec4 Colour;
out vec4 FragColor;
void main() { FragColor = Colour; }
