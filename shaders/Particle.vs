#version 460 core
// CPU particles: one world-space point per particle; the geometry stage
// builds the sprite. These particles are always alive.
// Fire (FlameHeight > 0) is shaded by the height above its emitter: a
// yellow-white core at the base turning orange, then red, shrinking and
// fading out towards the top of the flame. Other sprites are plain.
layout(location = 0) in vec3 Position;

uniform vec3 EmitterOrigin;
uniform float FlameHeight;  // how high the flame reaches above the emitter; 0: not a flame

out float VertexLife;  // seconds left; sprites with none are not drawn
out float VertexSize;  // sprite half-size in world units
out vec4 VertexTint;
flat out uint VertexIndex;  // the point's index in the whole array, however it is batched

const vec3 FlameBase = vec3(1.0, 0.97, 0.85);
const vec3 FlameMiddle = vec3(1.0, 0.5, 0.08);
const vec3 FlameTop = vec3(0.85, 0.08, 0.02);

void main() {
    VertexIndex = uint(gl_VertexID);
    gl_Position = vec4(Position, 1.0);
    VertexLife = 1.0;
    if (FlameHeight > 0.0) {
        float h = clamp((Position.y - EmitterOrigin.y) / FlameHeight, 0.0, 1.0);
        vec3 colour = h < 0.2 ? mix(FlameBase, FlameMiddle, h / 0.2) : mix(FlameMiddle, FlameTop, min((h - 0.2) / 0.3, 1.0));
        // The fountain fans out as it rises; sprites that shrink and fade
        // faster than it widens taper it to a tongue of flame.
        VertexTint = vec4(colour, exp(-7.0 * h));
        VertexSize = 0.2 + 0.9 * pow(1.0 - h, 2.0);
    } else {
        VertexTint = vec4(1.0);
        VertexSize = 0.6;
    }
}
