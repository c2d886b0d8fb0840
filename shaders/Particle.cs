#version 460 core
// Advances one particle per invocation: gravity on the velocity, velocity on
// the position, life spent by dt. A particle whose life has run out starts
// again at the emitter with its initial velocity and life.
layout(local_size_x = 128) in;

layout(std430, binding = 0) buffer PositionBlock { vec4 Positions[]; };            // xyz position, w life
layout(std430, binding = 1) buffer VelocityBlock { vec4 Velocities[]; };           // xyz velocity, w life on respawn
layout(std430, binding = 2) readonly buffer InitialBlock { vec4 InitialVelocities[]; };

uniform vec3 EmitterOrigin;
uniform vec4 VelocityLifeChange;  // xyz: gravity x dt, w: dt

void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i >= uint(Positions.length())) return;

    vec4 position = Positions[i];
    vec4 velocity = Velocities[i];
    float dt = VelocityLifeChange.w;

    position.w -= dt;
    if (position.w <= 0.0) {
        velocity = InitialVelocities[i];
        position = vec4(EmitterOrigin, velocity.w);
    } else {
        velocity.xyz += VelocityLifeChange.xyz;
        position.xyz += velocity.xyz * dt;
    }

    Positions[i] = position;
    Velocities[i] = velocity;
}
