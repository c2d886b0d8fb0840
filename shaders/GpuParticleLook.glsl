// A compute-driven particle's sprite size and tint from its remaining life
// (seconds): shared by the vertex stage that draws the sprites
// (ParticleGPU.vs) and the compute stage that splats them (ParticleSplat.cs).
void GpuParticleLook(float life, out float size, out vec4 tint) {
    size = 0.2;  // 4-7 pixels across from the start view: small enough for a million sprites
    // Fresh flakes are white, old ones cool to a bluish white and fade out in their last second.
    float age = clamp(1.0 - life / 10.0, 0.0, 1.0);
    tint = vec4(mix(vec3(1.0), vec3(0.82, 0.9, 1.0), age), clamp(life, 0.0, 1.0));
}
