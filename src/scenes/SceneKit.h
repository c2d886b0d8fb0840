#pragma once

#include <memory>
#include <vector>

#include "app/Scene.h"

class Sphere;

// The 3 x 3 wall of rim-lit spheres (radius 10, space and bird textures) at
// x, y in {-100, 0, 100}, z = -100, each started at a random whole-degree
// angle, plus a tenth at the camera's start (0, 0, 100); all in Objects.
std::vector<std::shared_ptr<Sphere>> CreateSphereWall(Scene& scene, const std::shared_ptr<Shader>& rimShader);
