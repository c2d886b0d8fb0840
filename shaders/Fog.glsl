// ---- The colour of fog and haze, shared by the lit shaders and the sky ----
// Fog and haze fade to the colour of the sky's horizon, so the far ground and
// the horizon meet; a scene may set another colour.
uniform vec3 FogColor = vec3(0.62, 0.67, 0.72);
