#version 460 core
void main() { this is not glsl; }
