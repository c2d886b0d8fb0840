#version 460 core
// Turns each particle point into an upright sprite facing the camera.
// Dead particles and particles outside the view emit nothing.
layout(points) in;
layout(triangle_strip, max_vertices = 3) out;

in float VertexLife[];
in float VertexSize[];
in vec4 VertexTint[];

uniform mat4 PV;
uniform vec3 CameraPos;

out vec2 TexCoord;
out vec4 Tint;

// Stable per-particle value in [0, 1) from its index in the draw.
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
    float size = VertexSize[0] * (0.7 + 0.6 * Hash(uint(gl_PrimitiveIDIn)));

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
    float tilt = (Hash(uint(gl_PrimitiveIDIn) * 7u + 3u) - 0.5) * 0.6;
    vec3 tiltedRight = right * cos(tilt) + up * sin(tilt);
    up = up * cos(tilt) - right * sin(tilt);
    right = tiltedRight;

    // Sprites right in front of the lens would fill the screen: fade them out.
    vec4 tint = VertexTint[0];
    tint.a *= smoothstep(1.0, 4.0, clipCentre.w);
    if (tint.a <= 0.0) return;

    // One triangle around the sprite's inscribed circle (the textures are
    // round) costs half the set-up of a quad, which is what dominates for
    // millions of sprites a few pixels wide.
    const vec2 corners[3] = vec2[](vec2(-1.7320508, -1.0), vec2(1.7320508, -1.0), vec2(0.0, 2.0));
    for (int i = 0; i < 3; ++i) {
        vec3 corner = centre + (right * corners[i].x + up * corners[i].y) * size;
        gl_Position = PV * vec4(corner, 1.0);
        TexCoord = corners[i] * 0.5 + 0.5;
        Tint = tint;
        EmitVertex();
    }
    EndPrimitive();
}
