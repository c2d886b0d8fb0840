/*
 * Carries window input to the live controllers and turns it into scene switches, flying and camera
 * turns. An event goes from its Dispatch function through the matching registry to the
 * controller's On... method, and held keys are polled in Update instead. Bind has to run first,
 * since it fills the registries and sets the window that Update polls. OnKey merely notes scene
 * keys in TappedDigits; the next Update merges them with the held ones, asks for at most one scene
 * and skips flying in that frame.
 */
#include "input/Controller.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <vector>

#include "core/Camera.h"
#include "input/KeyTable.h"

CallbackRegistry<GLFWwindow*, int, int, int, int> KeyCallbacks;
CallbackRegistry<GLFWwindow*, double, double> CursorPosCallbacks;
CallbackRegistry<GLFWwindow*, int, int, int> MouseButtonCallbacks;
CallbackRegistry<GLFWwindow*, unsigned> CharCallbacks;

namespace {

template <typename... Args, typename... Values>
void Dispatch(CallbackRegistry<Args...>& registry, Values... values) {
    // Erasing inside the loop would invalidate the iterator it stands on, so dead keys are
    // collected first. The map orders by owner, not by pointer, which is why an expired key still
    // finds its entry in the erase below.
    std::vector<std::weak_ptr<Controller>> expired;
    for (auto& [key, handler] : registry) {
        if (std::shared_ptr<Controller> alive = key.lock())
            handler(values...);
        else
            expired.push_back(key);
    }
    for (const auto& key : expired) registry.erase(key);
}

}  // namespace

void DispatchKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    Dispatch(KeyCallbacks, window, key, scancode, action, mods);
}
void DispatchCursorPos(GLFWwindow* window, double x, double y) { Dispatch(CursorPosCallbacks, window, x, y); }
void DispatchMouseButton(GLFWwindow* window, int button, int action, int mods) {
    Dispatch(MouseButtonCallbacks, window, button, action, mods);
}
void DispatchChar(GLFWwindow* window, unsigned codepoint) { Dispatch(CharCallbacks, window, codepoint); }

// The defaults ignore the event, so a controller overrides just what it needs although Bind
// registers it for all four kinds.
void Controller::OnKey(GLFWwindow*, int, int, int, int) {}
void Controller::OnCursorPos(GLFWwindow*, double, double) {}
void Controller::OnMouseButton(GLFWwindow*, int, int, int) {}
void Controller::OnChar(GLFWwindow*, unsigned) {}

// The controller must already be owned by a shared_ptr. Otherwise weak_from_this gives an empty
// pointer, and the next dispatch of each kind drops the entry without calling it. Binding again
// replaces the handlers and the polled window.
void Controller::Bind(GLFWwindow* window) {
    Window = window;
    // Handlers are keyed by the controller itself and capture it weakly; the
    // dispatcher holds a strong reference while a handler runs.
    std::weak_ptr<Controller> self = weak_from_this();
    // A plain pointer is enough here because Dispatch locks the entry's key before it calls the
    // handler. Capturing a shared_ptr would let the registry keep the controller alive.
    Controller* target = this;
    KeyCallbacks[self] = [target](GLFWwindow* w, int key, int scancode, int action, int mods) {
        target->OnKey(w, key, scancode, action, mods);
    };
    CursorPosCallbacks[self] = [target](GLFWwindow* w, double x, double y) { target->OnCursorPos(w, x, y); };
    MouseButtonCallbacks[self] = [target](GLFWwindow* w, int button, int action, int mods) {
        target->OnMouseButton(w, button, action, mods);
    };
    CharCallbacks[self] = [target](GLFWwindow* w, unsigned codepoint) { target->OnChar(w, codepoint); };
}

glm::vec3 FlyOffset(const FlyKeys& keys, float deltaTime, const glm::vec3& front, const glm::vec3& up) {
    const float x = (keys.D ? 1.0f : 0.0f) - (keys.A ? 1.0f : 0.0f);
    const float z = (keys.W ? 1.0f : 0.0f) - (keys.S ? 1.0f : 0.0f);
    const float y = (keys.E ? 1.0f : 0.0f) - (keys.Q ? 1.0f : 0.0f);
    // Normalising a zero vector would give NaN and spoil the camera position. Opposite keys such
    // as W and S cancel out and end here too.
    if (x == 0.0f && y == 0.0f && z == 0.0f) return glm::vec3(0.0f);
    const float speed = keys.Shift ? 500.0f : 100.0f;
    // Keeps diagonals as fast as straight flight: W and D give (1, 0, 1), normalised to about
    // (0.707, 0, 0.707), so 0.01 s at speed 100 moves 0.707 along right and along front. This
    // holds while front and up are perpendicular unit vectors.
    const glm::vec3 n = glm::normalize(glm::vec3(x, y, z));
    const glm::vec3 right = glm::cross(front, up);
    return speed * deltaTime * (n.x * right + n.y * up + n.z * front);
}

int SceneKeyToApply(unsigned heldDigits, unsigned tappedDigits) {
    const unsigned digits = heldDigits | tappedDigits;
    int lowest = -1;
    // Held scene 2 (binary 100) and tapped scene 1 (binary 010) combine to 110, and scene 1 wins.
    // Testing for 32 before the shift keeps it within the mask's width.
    for (const SceneKey& key : SceneKeys())
        if (key.Scene < 32 && (digits & (1u << key.Scene)) && (lowest < 0 || key.Scene < lowest)) lowest = key.Scene;
    return lowest;
}

void DemoController::Update(float deltaTime) {
    if (KeyboardTaken) {
        // Drops digits typed into the text field, which would otherwise switch scenes once the
        // keyboard is free again.
        TappedDigits = 0;
        return;
    }
    auto held = [this](int key) { return Window && glfwGetKey(Window, key) == GLFW_PRESS; };
    unsigned heldDigits = 0;
    for (const SceneKey& key : SceneKeys())
        if (key.Scene < 32 && held(key.Key)) heldDigits |= 1u << key.Scene;
    const int scene = SceneKeyToApply(heldDigits, TappedDigits);
    // Cleared whether or not a scene follows, so a tap counts for one Update. A key that stays
    // down asks again every frame, so a SwitchScene override gets repeated requests for the same
    // scene.
    TappedDigits = 0;
    if (scene >= 0) {
        SwitchScene(scene);
        return;
    }
    Camera* camera = FlownCamera();
    if (!camera) return;
    const FlyKeys keys{held(GLFW_KEY_W), held(GLFW_KEY_A), held(GLFW_KEY_S),         held(GLFW_KEY_D),
                       held(GLFW_KEY_Q), held(GLFW_KEY_E), held(GLFW_KEY_LEFT_SHIFT)};
    camera->Transform->Position += FlyOffset(keys, deltaTime, camera->Front, camera->Up);
}

void DemoController::OnKey(GLFWwindow* window, int key, int, int action, int) {
    // Ignores releases and also the repeats of a held key, so holding X toggles wireframe once.
    if (action != GLFW_PRESS) return;
    if (const int scene = SceneOfKey(key); scene >= 0) {
        if (scene < 32) TappedDigits |= 1u << scene;
        return;
    }
    const KeyBinding* binding = FindKeyBinding(key);
    if (!binding) return;
    switch (binding->Command) {
        case KeyCommand::Quit:
            glfwSetWindowShouldClose(window, GLFW_TRUE);
            break;
        case KeyCommand::Wireframe:
            SetWireframe(!Wireframe);
            break;
        case KeyCommand::Cursor:
            CursorVisible = !CursorVisible;
            glfwSetInputMode(window, GLFW_CURSOR, CursorVisible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
            break;
        case KeyCommand::SceneAction:
            OnSceneAction();
            break;
        default:  // the application's own keys (F1, F12) and keys read as held
            break;
    }
}

void DemoController::SetWireframe(bool on) {
    Wireframe = on;
    // Wireframe mirrors this GL state. Changing the polygon mode elsewhere would leave the flag,
    // and so the next toggle, out of step.
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}

void DemoController::OnCursorPos(GLFWwindow* window, double x, double y) {
    if (Camera* camera = FlownCamera())
        camera->Rotate(glm::vec2(static_cast<float>(x - 960.0), static_cast<float>(y - 540.0)));
    // Putting the cursor back makes the next offset the motion since this event: a cursor at (970,
    // 535) turns the camera by (10, -5). It happens without a camera too, so no large offset
    // builds up before one appears.
    glfwSetCursorPos(window, 960.0, 540.0);
}

void DemoController::OnMouseButton(GLFWwindow* window, int, int action, int) {
    // Raw motion only applies to a disabled cursor, which this program never uses;
    // a release does nothing.
    if (action == GLFW_PRESS && glfwRawMouseMotionSupported())
        glfwSetInputMode(window, GLFW_RAW_MOUSE_MOTION, GLFW_TRUE);
}
