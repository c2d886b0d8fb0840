#version 460 core
// One triangle, its corners given as uniforms.
uniform vec3 Corners[3];
void main() { gl_Position = vec4(Corners[gl_VertexID], 1.0); }
