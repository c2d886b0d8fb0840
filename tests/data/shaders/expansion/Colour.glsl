// The colour.
const vec3 BaseColour = vec3(0.2, 0.4, 0.8);
