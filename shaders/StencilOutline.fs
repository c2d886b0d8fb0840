#version 460 core
// The outline's one flat colour; red unless the scene sets another.
uniform vec3 OutlineColor = vec3(1.0, 0.0, 0.0);

out vec4 FragColor;

void main() { FragColor = vec4(OutlineColor, 1.0); }
