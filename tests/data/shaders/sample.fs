#version 460 core
out vec4 FragColor;
uniform sampler2D ImageTexture0;
void main() { FragColor = texture(ImageTexture0, vec2(0.5)); }
