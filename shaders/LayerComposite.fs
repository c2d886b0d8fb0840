#version 460 core
// Lays a layer of premultiplied colour over the frame (blended with
// GL_ONE, GL_ONE_MINUS_SRC_ALPHA), texel for pixel. Pixels the layer left
// empty are dropped: a block of them then costs no blending.
uniform sampler2D ImageTexture0;

out vec4 FragColor;

void main() {
    vec4 colour = texelFetch(ImageTexture0, ivec2(gl_FragCoord.xy), 0);
    if (colour.a == 0.0) discard;
    FragColor = colour;
}
