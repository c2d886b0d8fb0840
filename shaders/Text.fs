#version 460 core
// A label's glyphs: coverage from the glyph texture in the label's colour, faded at a marquee's ends, or its dark outline.
in vec2 TexCoords;

uniform sampler2D TextTexture;  // glyph coverage in the red channel
uniform vec3 TextColor;
uniform float MinX;             // label extent in window pixels
uniform float MaxX;
uniform int Marquee;
uniform int Outline;            // 1: the outline pass (drawn with GL_MIN blending)
uniform float OutlineShade;     // the outline's grey

out vec4 FragColor;

void main() {
    // A scrolling label stays within its own extent.
    if (Marquee == 1 && (gl_FragCoord.x < MinX || gl_FragCoord.x > MaxX)) discard;
    float coverage = texture(TextTexture, TexCoords).r;
    if (Outline == 1) {
        // Blended with GL_MIN: only what is brighter than the shade darkens
        // to it; darker background keeps every pixel as it was.
        FragColor = vec4(mix(vec3(1.0), vec3(OutlineShade), coverage), 1.0);
        return;
    }
    FragColor = vec4(TextColor, coverage);
}
