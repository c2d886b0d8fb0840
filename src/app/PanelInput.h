#pragma once

// Where the window's input goes while the settings panel exists. With the
// panel hidden every event goes to the scene, exactly as without a panel.
// With it shown:
// - C frees the pointer (visible, not pinned to the window's centre, the
//   camera does not turn) so the panel can be clicked; C again, or hiding
//   the panel, pins it again. The scene's controller does not see that C.
// - While the panel has the keyboard (a text field has focus) the scene
//   keys and flying do nothing; while the pointer is over the panel,
//   clicks are the panel's.
struct PanelInputState {
    bool Shown = false;
    bool PointerFree = false;
    bool WantsKeyboard = false;  // the panel library's own judgement of this frame
    bool WantsMouse = false;
};

// Who receives one event.
struct InputRoute {
    bool Panel = false;
    bool Scene = false;
};

// A key event that is not one of the application's own keys (F1, F5, F12),
// which the application handles before routing.
InputRoute RouteKey(const PanelInputState& state, int key);
// A typed character.
InputRoute RouteChar(const PanelInputState& state);
// A mouse button.
InputRoute RouteMouseButton(const PanelInputState& state);
// A cursor move: the scene turns its camera and pins the pointer again
// unless the pointer is free.
InputRoute RouteCursor(const PanelInputState& state);
// Whether the keys the scene polls every frame (scene keys, flying) count.
bool SceneKeysLive(const PanelInputState& state);
// Whether key `key` pressed now toggles the free pointer instead of reaching the scene.
bool TogglesPointer(const PanelInputState& state, int key);
