#version 460 core
// Turns each particle point into an upright sprite facing the camera, sent on
// as one point sprite: the square the sprite covers on screen, with the
// sprite's axes (upright, slightly tilted) given to the fragment stage, which
// turns its texture coordinates accordingly. One point is one vertex and one
// rectangle to set up, where even a single triangle around the sprite took
// three vertices, edge equations and a third more pixels; for a million
// sprites a few pixels wide that set-up is most of the frame. Drawing needs
// GL_PROGRAM_POINT_SIZE. Dead particles and particles outside the view emit nothing.
layout(points) in;
layout(points, max_vertices = 1) out;

in float VertexLife[];
in float VertexSize[];
in vec4 VertexTint[];
flat in uint VertexIndex[];

uniform mat4 PV;
uniform vec3 CameraPos;

// Per sprite, packed so the rasteriser sets up two inputs per point: xy the
// screen direction of the sprite's right axis, z the level of detail of the
// sprite's texture at its size on screen, w how much a flake's coverage is
// raised at that level (ParticleGPU.fs).
flat out vec4 Sprite;
flat out vec4 Tint;

uniform sampler2D ImageTexture0;

// Stable per-particle value in [0, 1) from its index.
float Hash(uint n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return float(n & 0xffffu) / 65536.0;
}

void main() {
    if (VertexLife[0] <= 0.0) return;

    vec3 centre = gl_in[0].gl_Position.xyz;
    float size = VertexSize[0] * (0.7 + 0.6 * Hash(VertexIndex[0]));

    vec4 clipCentre = PV * vec4(centre, 1.0);
    if (clipCentre.w <= 0.0) return;  // behind the camera
    float margin = 3.0 * size;
    if (any(greaterThan(abs(clipCentre.xy), vec2(clipCentre.w + margin)))) return;

    // Upright, turned towards the camera's position. Without a usable
    // position (not set yet, or the particle sits on it) the sprite lies in
    // the screen plane, whose axes are the first two rows of PV.
    vec3 screenRight = normalize(vec3(PV[0][0], PV[1][0], PV[2][0]));
    vec3 screenUp = normalize(vec3(PV[0][1], PV[1][1], PV[2][1]));
    vec3 right = screenRight;
    vec3 up = screenUp;
    vec3 toCamera = CameraPos - centre;
    if (dot(toCamera, toCamera) > 1e-8) {
        vec3 look = normalize(toCamera);
        vec3 side = cross(vec3(0.0, 1.0, 0.0), look);
        right = dot(side, side) < 1e-6 ? screenRight : normalize(side);
        up = cross(look, right);
    }

    // A slight per-particle tilt keeps neighbouring sprites from looking stamped.
    float tilt = (Hash(VertexIndex[0] * 7u + 3u) - 0.5) * 0.6;
    vec3 tiltedRight = right * cos(tilt) + up * sin(tilt);
    up = up * cos(tilt) - right * sin(tilt);
    right = tiltedRight;

    // Sprites right in front of the lens would fill the screen: fade them out.
    vec4 tint = VertexTint[0];
    tint.a *= smoothstep(1.0, 4.0, clipCentre.w);
    if (tint.a <= 0.0) return;

    // Radius and right axis of the sprite on screen, in pixels of the 1920 x 1080 window.
    vec4 clipRight = PV * vec4(centre + right * size, 1.0);
    const vec2 viewportHalf = vec2(960.0, 540.0);
    vec2 r = (clipRight.xy / clipRight.w - clipCentre.xy / clipCentre.w) * viewportHalf;
    float radius = length(r);
    gl_Position = clipCentre;
    gl_PointSize = 2.0 * radius;
    // The texture spans the sprite's diameter: texels per pixel.
    float lod = log2(float(textureSize(ImageTexture0, 0).x) / max(2.0 * radius, 1e-6));
    float level = clamp(lod, 0.0, float(textureQueryLevels(ImageTexture0) - 1));
    Sprite = vec4(radius > 0.0 ? r / radius : vec2(1.0, 0.0), lod, 1.0 + 0.5 * max(level - 2.0, 0.0));
    Tint = tint;
    EmitVertex();
    EndPrimitive();
}
