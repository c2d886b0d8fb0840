#pragma once

#include <memory>
#include <span>
#include <vector>

class Scene;

// One row of the scene table: the id `ChangeScene` takes, the key that asks
// for it, the class it builds, the technique's plain name (the panel's scene
// list) and what the scene shows.
struct SceneEntry {
    int Id;
    int Key;  // GLFW key code; printable keys are their ASCII code ('0' is GLFW_KEY_0)
    const char* ClassName;
    const char* Technique;
    const char* Purpose;
    std::shared_ptr<Scene> (*Make)();
};

// The application names no scene: the scenes library hands it the table of
// its scenes when the program starts (src/scenes/SceneFactory.cpp), before
// main runs. Rows are sorted by id, from 0 without gaps. Registering a table
// also builds the key table's scene keys from it and puts CurrentSceneId one
// past its last id: no scene shown yet.
void UseSceneTable(std::span<const SceneEntry> table);

// Every scene, sorted by id. The range of `ChangeScene`, the scene keys,
// --scene, the tests and the README's scene list all come from here.
std::span<const SceneEntry> SceneTable();

// Number of rows, which is one past the last id.
int SceneCount();

// The row of `id`, or null when no scene has that id.
const SceneEntry* FindScene(int id);

// A new, not yet initialised scene of the class with this id; null when there is none.
std::shared_ptr<Scene> MakeScene(int id);

// The scene the program opens on.
inline constexpr int StartSceneId = 1;

// The order a tour of all scenes takes: the start scene and up, then the lower ids.
std::vector<int> SceneTour();
