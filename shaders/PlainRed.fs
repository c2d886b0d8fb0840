#version 460 core
// Flat red: the marker of a point light in the test bench.
out vec4 FragColor;

void main() { FragColor = vec4(1.0, 0.0, 0.0, 1.0); }
