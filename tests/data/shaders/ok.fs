#version 460 core
out vec4 FragColor;
uniform vec3 Tint;
uniform sampler2D ImageTexture10;
void main() { FragColor = vec4(Tint, 1.0) + texture(ImageTexture10, vec2(0.5)) * 0.001; }
