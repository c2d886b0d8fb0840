// Where and how a particle's sprite lands on the 1920 x 1080 window: upright,
// turned towards the camera, slightly tilted per particle, faded right in
// front of the lens. Shared by the geometry stage that draws sprites as
// points (Particle.gs) and the compute stage that splats them (ParticleSplat.cs),
// so both place every sprite alike. The including stage declares the
// uniforms PV and CameraPos and the sampler ImageTexture0.

// Stable per-particle value in [0, 1) from its index.
float Hash(uint n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return float(n & 0xffffu) / 65536.0;
}

struct PlacedSprite {
    vec4 ClipCentre;  // clip-space centre
    float Radius;     // window pixels
    // xy the screen direction of the sprite's right axis, z the level of
    // detail of the sprite's texture at its size on screen, w how much a
    // flake's coverage is raised at that level (ParticleGPU.fs).
    vec4 Sprite;
    vec4 Tint;
};

// False when the sprite shows nothing: behind the camera, outside the view
// or faded out.
bool PlaceSprite(vec3 centre, float baseSize, uint index, vec4 tint, out PlacedSprite placed) {
    float size = baseSize * (0.7 + 0.6 * Hash(index));

    vec4 clipCentre = PV * vec4(centre, 1.0);
    if (clipCentre.w <= 0.0) return false;  // behind the camera
    float margin = 3.0 * size;
    if (any(greaterThan(abs(clipCentre.xy), vec2(clipCentre.w + margin)))) return false;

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
    float tilt = (Hash(index * 7u + 3u) - 0.5) * 0.6;
    vec3 tiltedRight = right * cos(tilt) + up * sin(tilt);
    up = up * cos(tilt) - right * sin(tilt);
    right = tiltedRight;

    // Sprites right in front of the lens would fill the screen: fade them out.
    tint.a *= smoothstep(1.0, 4.0, clipCentre.w);
    if (tint.a <= 0.0) return false;

    // Radius and right axis of the sprite on screen, in pixels of the 1920 x 1080 window.
    vec4 clipRight = PV * vec4(centre + right * size, 1.0);
    const vec2 viewportHalf = vec2(960.0, 540.0);
    vec2 r = (clipRight.xy / clipRight.w - clipCentre.xy / clipCentre.w) * viewportHalf;
    float radius = length(r);
    // The texture spans the sprite's diameter: texels per pixel.
    float lod = log2(float(textureSize(ImageTexture0, 0).x) / max(2.0 * radius, 1e-6));
    float level = clamp(lod, 0.0, float(textureQueryLevels(ImageTexture0) - 1));
    placed.ClipCentre = clipCentre;
    placed.Radius = radius;
    placed.Sprite = vec4(radius > 0.0 ? r / radius : vec2(1.0, 0.0), lod, 1.0 + 0.5 * max(level - 2.0, 0.0));
    placed.Tint = tint;
    return true;
}
