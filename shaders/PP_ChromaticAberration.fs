#version 460 core
// Lens colour fringing: red and blue are sampled pushed out from and pulled
// in towards the centre, more towards the edges; the strength breathes over time.
in vec2 TexCoords;

uniform sampler2D ImageTexture0;
uniform float Time;
uniform float Offset;  // red and blue's shift as a share of the distance from the centre, before the edge boost

const float Breath = 2.0 / 3.0;  // share of Offset the shift swings by, either way

out vec4 FragColor;

void main() {
    vec2 fromCentre = TexCoords - 0.5;
    float strength = Offset * (1.0 + Breath * sin(Time * 2.0));
    vec2 shift = fromCentre * strength * (0.5 + 2.0 * length(fromCentre));
    float red = textureLod(ImageTexture0, TexCoords + shift, 0.0).r;
    float green = textureLod(ImageTexture0, TexCoords, 0.0).g;
    float blue = textureLod(ImageTexture0, TexCoords - shift, 0.0).b;
    FragColor = vec4(red, green, blue, 1.0);
}
