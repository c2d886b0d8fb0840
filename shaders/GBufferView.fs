#version 460 core
// Shows what the geometry pass wrote, readable at a glance: world position
// as colour over the scene's extent with a line every 10 units along each
// axis, normals as 0.5 + 0.5 n (surfaces facing up are light green), base
// colour as it is, and depth turned back into distance from the eye (near
// light, far dark). Pixels without a surface (the sky) stay black.
in vec2 TexCoords;

uniform sampler2D ImageTexture0;  // G-buffer world position (xyz)
uniform sampler2D ImageTexture1;  // G-buffer world normal (xyz), material (w; 0 without a surface)
uniform sampler2D ImageTexture2;  // G-buffer base colour (rgb)
uniform sampler2D ImageTexture3;  // G-buffer depth

uniform int View;            // 0 position, 1 normals, 2 base colour, 3 all four in a 2 x 2 grid
uniform vec3 PositionMin;    // world position shown black ...
uniform vec3 PositionMax;    // ... and white, per axis (x red, y green, z blue)
uniform mat4 Projection;     // the camera's, to turn depth back into distance
uniform float DistanceMin;   // eye distance shown white ...
uniform float DistanceMax;   // ... and black

out vec4 FragColor;

const int DepthView = 4;              // the grid's fourth quadrant
const vec2 Window = vec2(1920.0, 1080.0);
const vec3 Divider = vec3(0.35);
const float LineSpacing = 10.0;   // world units between position lines
const float LineShade = 0.45;     // brightness left on a line

bool HasSurface(ivec2 texel) { return texelFetch(ImageTexture1, texel, 0).w > 0.5; }

// True where a multiple of LineSpacing on some axis falls between this texel
// and its right or upper neighbour on the same surface.
bool OnPositionLine(ivec2 texel, vec3 position) {
    for (int i = 0; i < 2; ++i) {
        ivec2 next = texel + (i == 0 ? ivec2(1, 0) : ivec2(0, 1));
        if (!HasSurface(next)) continue;
        vec3 other = texelFetch(ImageTexture0, next, 0).xyz;
        bvec3 near = lessThan(abs(other - position), vec3(LineSpacing * 0.5));
        bvec3 crossed = notEqual(floor(position / LineSpacing), floor(other / LineSpacing));
        if (any(bvec3(near.x && crossed.x, near.y && crossed.y, near.z && crossed.z))) return true;
    }
    return false;
}

// Distance along the view axis of a depth-buffer value (perspective projection).
float EyeDistance(float depth) {
    float ndc = depth * 2.0 - 1.0;
    return Projection[3][2] / (ndc + Projection[2][2]);
}

vec3 Show(int view, ivec2 texel) {
    if (view == DepthView) {
        float eyeDistance = EyeDistance(texelFetch(ImageTexture3, texel, 0).r);
        return vec3(1.0 - clamp((eyeDistance - DistanceMin) / (DistanceMax - DistanceMin), 0.0, 1.0));
    }
    if (!HasSurface(texel)) return vec3(0.0);
    if (view == 0) {
        vec3 position = texelFetch(ImageTexture0, texel, 0).xyz;
        vec3 color = clamp((position - PositionMin) / (PositionMax - PositionMin), 0.0, 1.0);
        return OnPositionLine(texel, position) ? color * LineShade : color;
    }
    if (view == 1) return texelFetch(ImageTexture1, texel, 0).xyz * 0.5 + 0.5;
    return texelFetch(ImageTexture2, texel, 0).rgb;
}

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    if (View != 3) {
        FragColor = vec4(Show(View, pixel), 1.0);
        gl_FragDepth = texelFetch(ImageTexture3, pixel, 0).r;
        return;
    }
    // Grid: position top left, normals top right, base colour bottom left,
    // depth bottom right, each the whole frame at half size (2 x 2 texels averaged).
    ivec2 centre = ivec2(Window) / 2;
    ivec2 quadrant = ivec2(pixel.x >= centre.x ? 1 : 0, pixel.y >= centre.y ? 1 : 0);
    int view = quadrant.y == 1 ? quadrant.x : 2 + 2 * quadrant.x;
    ivec2 source = (pixel - quadrant * centre) * 2;
    vec3 color = (Show(view, source) + Show(view, source + ivec2(1, 0)) + Show(view, source + ivec2(0, 1)) +
                  Show(view, source + ivec2(1, 1))) * 0.25;
    ivec2 fromCentre = pixel - centre;
    if (fromCentre.x >= -2 && fromCentre.x < 2 || fromCentre.y >= -2 && fromCentre.y < 2) color = Divider;
    FragColor = vec4(color, 1.0);
    gl_FragDepth = texelFetch(ImageTexture3, source, 0).r;
}
