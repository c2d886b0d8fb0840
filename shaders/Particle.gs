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

// Per sprite, packed so the rasteriser sets up two inputs per point (see
// PlacedSprite.Sprite).
flat out vec4 Sprite;
flat out vec4 Tint;

uniform sampler2D ImageTexture0;

#include "ParticleSprite.glsl"

void main() {
    if (VertexLife[0] <= 0.0) return;
    PlacedSprite placed;
    if (!PlaceSprite(gl_in[0].gl_Position.xyz, VertexSize[0], VertexIndex[0], VertexTint[0], placed)) return;
    gl_Position = placed.ClipCentre;
    gl_PointSize = 2.0 * placed.Radius;
    Sprite = placed.Sprite;
    Tint = placed.Tint;
    EmitVertex();
    EndPrimitive();
}
