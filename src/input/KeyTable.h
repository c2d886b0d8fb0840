#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

// What a bound key asks for.
enum class KeyCommand {
    SwitchScene,  // the scene keys: switch to that key's scene
    Fly,          // read as held every frame: fly the camera
    FlyFaster,
    Turn,  // the mouse
    Wireframe,
    Cursor,
    SceneAction,  // the current scene's own key (Scene::OnTab)
    Panel,
    ReloadShaders,
    Screenshot,
    Quit,
};

// One row of the key table.
struct KeyBinding {
    int Key;  // GLFW key code; 0 for rows whose keys are read as held (flying) or are not keys (the mouse)
    KeyCommand Command;
    const char* Name;  // as the usage text and the README write the key
    const char* Does;
};

// Everything the application binds to keys, in the order of the usage text
// and the README's key list. The row of the scene keys stands for all of
// them; which key asks for which scene comes from the application's scene
// table (UseSceneKeys).
std::span<const KeyBinding> KeyTable();

// The row of a key that acts on its press (not the scene keys), or null.
const KeyBinding* FindKeyBinding(int key);

// A scene key: pressing `Key` switches to scene `Scene`.
struct SceneKey {
    int Key;
    int Scene;
};

// Handed over by the application from its scene table, sorted by scene id.
void UseSceneKeys(std::vector<SceneKey> keys);
std::span<const SceneKey> SceneKeys();
// The scene `key` switches to, or -1.
int SceneOfKey(int key);

// The key list as the usage text and the README show it: one (key, what it
// does) pair per row of the table, the scene keys named by their range
// ("0-9"; runs of consecutive keys as ranges, the others listed).
std::vector<std::pair<std::string, std::string>> KeyList();
