#pragma once

#include <memory>

class Scene;

// A new, not yet initialised scene of the class with this id (0-9); null otherwise.
std::shared_ptr<Scene> MakeScene(int id);
