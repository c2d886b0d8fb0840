#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The settings a scene shows in the panel: a list of controls, each bound to
// a value the scene owns for its whole life and reads when it updates or
// draws. A control's default is the value its variable held when the control
// was declared, which is the scene's designed value; Reset puts every
// default back. The list knows nothing of the panel library: the panel draws
// it, and tests set its controls by label.
class SceneSettings {
public:
    using Value = std::variant<bool, int, float, glm::vec3>;
    // Equal values, where a NaN equals a NaN: a change check that compared a
    // NaN with itself would report a change on every call.
    static bool Same(const Value& a, const Value& b);

    enum class Kind {
        Check,     // bool: a check box
        Slider,    // int or float between Min and Max
        Angle,     // float radians, shown in degrees between Min and Max (radians)
        Color,     // vec3 RGB, 0 to 1
        Position,  // vec3, each axis between Min and Max
        Choice,    // int index into Choices, shown as a list
        Button,    // runs Action
        Text,      // a line of explanation, no value
    };

    struct Control {
        Kind Type = Kind::Text;
        std::string Label;
        // Shown when the pointer rests on the control.
        std::string Help;
        std::variant<std::monostate, bool*, int*, float*, glm::vec3*> Target;
        Value Default;
        float Min = 0.0f, Max = 1.0f;
        // printf format of a slider's number; empty for the panel's default.
        std::string Format;
        std::vector<std::string> Choices;
        std::function<void()> Action;
        // Changing the value rebuilds something (a target, a buffer, a map):
        // the panel writes it when a drag ends, not on every step, and shows
        // "rebuilding…" until the scene has applied it (see Changed).
        bool Rebuilds = false;
        // The value the scene last built with; set by Changed.
        Value Applied;

        // The current value of the bound variable (Default for buttons and text).
        Value Current() const;
        // Stores `value` in the bound variable, clamped to the control's range;
        // false, with the variable as it was, when the value's type does not
        // match the control or a number in it is not finite (a NaN passes
        // every clamp, and an infinity typed as an expression makes one).
        bool Store(const Value& value) const;
        // Fluent setters for the declaration.
        Control& Tip(std::string text) {
            Help = std::move(text);
            return *this;
        }
        Control& Rebuilt() {
            Rebuilds = true;
            return *this;
        }
        // Waiting for the scene to rebuild with the current value.
        bool Pending() const { return Rebuilds && !Same(Current(), Applied); }
    };

    Control& Check(std::string label, bool& value);
    Control& Slider(std::string label, float& value, float min, float max, std::string format = "%.3f");
    Control& Slider(std::string label, int& value, int min, int max);
    // An angle held in radians, shown and dragged in degrees (min and max in radians).
    Control& Angle(std::string label, float& radians, float min, float max);
    Control& Color(std::string label, glm::vec3& rgb);
    Control& Position(std::string label, glm::vec3& value, float min, float max);
    Control& Choice(std::string label, int& index, std::vector<std::string> names);
    Control& Button(std::string label, std::function<void()> action);
    Control& Text(std::string text);

    bool Empty() const { return Controls.empty(); }
    std::vector<Control>& All() { return Controls; }
    const std::vector<Control>& All() const { return Controls; }
    // The control with this label, or null.
    Control* Find(std::string_view label);

    // Sets the control named `label` as the panel would (clamped to its
    // range); false when there is no such control or the type differs.
    bool Set(std::string_view label, const Value& value);
    // Presses the button named `label`; false when there is none.
    bool Press(std::string_view label);
    // Every value back to its default.
    void Reset();
    // True once after the value bound to `variable` changed since the last
    // call (the first call only records it): the scene rebuilds then.
    template <typename T>
    bool Changed(const T& variable) {
        Control* control = FindBound(&variable);
        if (!control) return false;
        const Value now = control->Current();
        if (Same(now, control->Applied)) return false;
        control->Applied = now;
        return true;
    }
    // Whether any rebuilding control waits for its scene.
    bool Rebuilding() const;

private:
    Control& Add(Control control);
    Control* FindBound(const void* variable);
    std::vector<Control> Controls;
};
