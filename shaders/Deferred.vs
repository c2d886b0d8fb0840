#version 460 core
// Vertex stage of the geometry pass, for any mesh.
#include "WorldVertex.glsl"
