/*
 * Answers which command or scene a key stands for, and lists the bindings as text. Fixed bindings
 * live in a compile-time table, while scene keys are handed in at run time through UseSceneKeys.
 * Until that call there are no scene keys, so SceneOfKey gives -1 and the scene row's name is
 * empty.
 */
#include "input/KeyTable.h"

#include <GLFW/glfw3.h>

#include <array>

namespace {

// clang-format off
constexpr std::array Table{
    KeyBinding{0, KeyCommand::SwitchScene, "", "switch to that key's scene (see Scenes)"},
    KeyBinding{0, KeyCommand::Fly, "W / S", "fly forward / back along the view"},
    KeyBinding{0, KeyCommand::Fly, "A / D", "strafe left / right"},
    KeyBinding{0, KeyCommand::Fly, "Q / E", "fly down / up"},
    KeyBinding{0, KeyCommand::FlyFaster, "Left Shift", "fly five times faster"},
    KeyBinding{0, KeyCommand::Turn, "Mouse", "turn the camera"},
    KeyBinding{GLFW_KEY_X, KeyCommand::Wireframe, "X", "toggle wireframe"},
    KeyBinding{GLFW_KEY_C, KeyCommand::Cursor, "C", "toggle the cursor; with the panel shown, free the pointer to click the panel (C again pins it)"},
    KeyBinding{GLFW_KEY_TAB, KeyCommand::SceneAction, "Tab", "next view of scenes that have several (see Scenes)"},
    KeyBinding{GLFW_KEY_F1, KeyCommand::Panel, "F1", "settings panel: frame and per-pass times, the scene's keys and settings"},
    KeyBinding{GLFW_KEY_F5, KeyCommand::ReloadShaders, "F5", "rebuild the scene's shader programs from their files"},
    KeyBinding{GLFW_KEY_F12, KeyCommand::Screenshot, "F12", "save the frame as a PNG in screenshots/ (the path is printed)"},
    KeyBinding{GLFW_KEY_ESCAPE, KeyCommand::Quit, "Escape", "quit"},
};
// clang-format on

std::vector<SceneKey>& RegisteredSceneKeys() {
    // Built on first use, so it is ready even for a call made during static initialisation.
    static std::vector<SceneKey> keys;
    return keys;
}

// "0-9", or "1-3,5" for keys with gaps; a key is written as its character.
std::string SceneKeyNames() {
    const std::vector<SceneKey>& keys = RegisteredSceneKeys();
    std::string names;
    for (size_t i = 0; i < keys.size();) {
        // Extends the run while the next key code is one higher. Keys 1, 2, 3, 5 give "1-3", then
        // ",5". Only neighbours in the list are compared, so the order handed in decides which
        // runs are found.
        size_t last = i;
        while (last + 1 < keys.size() && keys[last + 1].Key == keys[last].Key + 1) ++last;
        if (!names.empty()) names += ",";
        // The cast works because GLFW gives digit and letter keys their ASCII codes.
        names += static_cast<char>(keys[i].Key);
        if (last > i) names += std::string("-") + static_cast<char>(keys[last].Key);
        i = last + 1;
    }
    return names;
}

}  // namespace

std::span<const KeyBinding> KeyTable() { return Table; }

const KeyBinding* FindKeyBinding(int key) {
    // Several rows carry key 0 as a mark for "no single key"; without this test a lookup of 0
    // would return the first of them.
    if (key == 0) return nullptr;
    for (const KeyBinding& row : Table)
        if (row.Key == key) return &row;
    return nullptr;
}

// Replaces the whole list, so spans obtained from SceneKeys before this call must no longer be
// used.
void UseSceneKeys(std::vector<SceneKey> keys) { RegisteredSceneKeys() = std::move(keys); }

std::span<const SceneKey> SceneKeys() { return RegisteredSceneKeys(); }

int SceneOfKey(int key) {
    for (const SceneKey& sceneKey : RegisteredSceneKeys())
        if (sceneKey.Key == key) return sceneKey.Scene;
    return -1;
}

std::vector<std::pair<std::string, std::string>> KeyList() {
    std::vector<std::pair<std::string, std::string>> list;
    // The scene row has an empty name in the table and gets its text here, from the keys
    // registered at the time of the call.
    for (const KeyBinding& row : Table)
        list.emplace_back(row.Command == KeyCommand::SwitchScene ? SceneKeyNames() : row.Name, row.Does);
    return list;
}
