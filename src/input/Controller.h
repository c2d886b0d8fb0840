#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>

struct GLFWwindow;
class Camera;

// Receiver of the window's input events plus a per-frame update.
class Controller : public std::enable_shared_from_this<Controller> {
public:
    virtual ~Controller() = default;
    virtual void Update(float deltaTime) = 0;
    virtual void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    virtual void OnCursorPos(GLFWwindow* window, double x, double y);
    virtual void OnMouseButton(GLFWwindow* window, int button, int action, int mods);
    virtual void OnChar(GLFWwindow* window, unsigned codepoint);

    // Registers this controller with the four event registries (held weakly)
    // and keeps `window` as the one whose keys Update polls.
    void Bind(GLFWwindow* window);

protected:
    GLFWwindow* Window = nullptr;
};

// The scenes' controller: the scene keys switch scenes, W/A/S/D/Q/E fly the
// camera, the mouse turns it, X/C/Tab/Escape act on press (see KeyTable).
// What the keys ask of the application (which camera to fly, a scene switch,
// the scene's own key) goes through the virtual hooks at the end, which the
// application overrides; this layer names no scene.
class DemoController : public Controller {
public:
    void Update(float deltaTime) override;
    void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods) override;
    void OnCursorPos(GLFWwindow* window, double x, double y) override;
    void OnMouseButton(GLFWwindow* window, int button, int action, int mods) override;

    // Draws polygons as their edges (true) or filled; the X key toggles it.
    void SetWireframe(bool on);

    bool Wireframe = false;
    bool CursorVisible = false;
    // Scene keys pressed since the last Update (bit i for the key of scene i,
    // which is the digit i in the scene table). A tap shorter than a frame
    // is released before Update polls the keys; remembering the press keeps
    // it from being lost on slow frames.
    unsigned TappedDigits = 0;

protected:
    // The camera the keys fly and the mouse turns; none by default.
    virtual Camera* FlownCamera() { return nullptr; }
    // Asks for scene `id`; ignored by default.
    virtual void SwitchScene(int /*id*/) {}
    // The current scene's own key (Tab); ignored by default.
    virtual void OnSceneAction() {}
};

// Set while another part of the program has the keyboard (a text field of
// the settings panel): the scene keys and flying then do nothing.
inline bool KeyboardTaken = false;

// The scene a frame switches to: the lowest id whose key is either held now or
// tapped since the last frame (bit i of each mask stands for scene i), or -1.
// Bits of scenes that have no key (SceneKeys) are ignored.
int SceneKeyToApply(unsigned heldDigits, unsigned tappedDigits);

// Registries from a weakly held controller to its handler; entries whose
// controller is gone are erased after the dispatch that finds them.
template <typename... Args>
using CallbackRegistry =
    std::map<std::weak_ptr<Controller>, std::function<void(Args...)>, std::owner_less<std::weak_ptr<Controller>>>;

extern CallbackRegistry<GLFWwindow*, int, int, int, int> KeyCallbacks;
extern CallbackRegistry<GLFWwindow*, double, double> CursorPosCallbacks;
extern CallbackRegistry<GLFWwindow*, int, int, int> MouseButtonCallbacks;
extern CallbackRegistry<GLFWwindow*, unsigned> CharCallbacks;

// The four window-library callbacks installed at start-up.
void DispatchKey(GLFWwindow* window, int key, int scancode, int action, int mods);
void DispatchCursorPos(GLFWwindow* window, double x, double y);
void DispatchMouseButton(GLFWwindow* window, int button, int action, int mods);
void DispatchChar(GLFWwindow* window, unsigned codepoint);

// Keys that fly the camera, as held this frame.
struct FlyKeys {
    bool W = false, A = false, S = false, D = false, Q = false, E = false, Shift = false;
};

// Camera displacement for one frame: the held axes normalised, then
// 100 units/s (500 with Shift) along right = front x up, up and front.
glm::vec3 FlyOffset(const FlyKeys& keys, float deltaTime, const glm::vec3& front, const glm::vec3& up);
