#version 460 core
in vec2 UV;
in vec3 Shade;
uniform vec3 CameraPos;
uniform sampler2D ImageTexture0;
uniform sampler2D ImageTexture1;
out vec4 FragColor;
void main() {
    FragColor = vec4(texture(ImageTexture0, UV).rgb + texture(ImageTexture1, UV).rgb * 0.0001 +
                     (CameraPos + Shade) * 0.00001, 1.0);
}
