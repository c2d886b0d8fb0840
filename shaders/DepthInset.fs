#version 460 core
// A depth texture's stored values as grey: near black, far (and empty) white,
// inside a thin grey frame that sets the box apart from the picture under it.
in vec2 TexCoords;

uniform sampler2D ImageTexture0;  // the depth texture, read without comparison
uniform vec4 Box;                 // the box in window pixels: x, y, width, height

out vec4 FragColor;

const float FramePixels = 2.0;
const vec3 FrameColor = vec3(0.5);

void main() {
    vec2 pixel = gl_FragCoord.xy - Box.xy;
    bool frame = any(lessThan(pixel, vec2(FramePixels))) || any(greaterThan(pixel, Box.zw - FramePixels));
    float depth = texture(ImageTexture0, TexCoords).r;
    FragColor = vec4(frame ? FrameColor : vec3(depth), 1.0);
}
