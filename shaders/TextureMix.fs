#version 460 core
// Blends the texture with the shape's vertex colours by "BlendRatio" (0 = texture only).
in vec3 VertexColor;
in vec2 TexCoords;

uniform sampler2D ImageTexture0;
uniform float BlendRatio;

out vec4 FragColor;

void main() {
    vec3 image = texture(ImageTexture0, TexCoords).rgb;
    FragColor = vec4(mix(image, VertexColor, BlendRatio), 1.0);
}
