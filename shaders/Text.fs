#version 460 core
in vec2 TexCoords;

uniform sampler2D TextTexture;  // glyph coverage in the red channel
uniform vec3 TextColor;
uniform float MinX;             // label extent in window pixels
uniform float MaxX;
uniform int Marquee;

out vec4 FragColor;

void main() {
    // A scrolling label stays within its own extent.
    if (Marquee == 1 && (gl_FragCoord.x < MinX || gl_FragCoord.x > MaxX)) discard;
    float coverage = texture(TextTexture, TexCoords).r;
    FragColor = vec4(TextColor, coverage);
}
