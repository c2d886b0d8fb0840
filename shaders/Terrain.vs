#version 460 core
// Vertex stage of the terrain grid.
#include "WorldVertex.glsl"
