/*
 * Decides from the panel's state, without changing it, whether an event goes to the panel, the
 * scene, both or neither.
 */
#include "app/PanelInput.h"

#include <GLFW/glfw3.h>

bool TogglesPointer(const PanelInputState& state, int key) { return state.Shown && key == GLFW_KEY_C; }

InputRoute RouteKey(const PanelInputState& state, int key) {
    if (!state.Shown) return {false, true};
    // Tested before WantsKeyboard, so C goes to neither side even while a text field has the
    // keyboard.
    if (TogglesPointer(state, key)) return {false, false};
    return {true, !state.WantsKeyboard};
}

InputRoute RouteChar(const PanelInputState& state) {
    if (!state.Shown) return {false, true};
    return {true, !state.WantsKeyboard};
}

InputRoute RouteMouseButton(const PanelInputState& state) {
    if (!state.Shown) return {false, true};
    // While the pointer is pinned, WantsMouse is ignored and a click reaches both sides.
    return {true, !(state.PointerFree && state.WantsMouse)};
}

InputRoute RouteCursor(const PanelInputState& state) {
    if (!state.Shown) return {false, true};
    return {state.PointerFree, !state.PointerFree};
}

bool SceneKeysLive(const PanelInputState& state) { return !(state.Shown && state.WantsKeyboard); }
