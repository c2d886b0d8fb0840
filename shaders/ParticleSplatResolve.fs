#version 460 core
// Lays the splatted particles (ParticleSplat.cs) over the frame, one pixel per
// fragment, as premultiplied colour blended with (GL_ONE,
// GL_ONE_MINUS_SRC_ALPHA): coverage 1 - exp(-depth), the colour the
// depth-weighted mean. Pixels no sprite reached are dropped.
layout(std430, binding = 3) readonly buffer SplatBlock { uint Splats[]; };

uniform int Width;  // pixels per row of the buffer

out vec4 FragColor;

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    uint at = 4u * uint(pixel.y * Width + pixel.x);
    uint depth = Splats[at + 3u];
    if (depth == 0u) discard;
    float coverage = 1.0 - exp(-float(depth) / 4096.0);
    vec3 colour = vec3(Splats[at], Splats[at + 1u], Splats[at + 2u]) / float(depth);
    FragColor = vec4(colour * coverage, coverage);
}
