#version 460 core
// Vertex stage of the lit models.
#include "WorldVertex.glsl"
