/*
 * Holds a scene's adjustable values as labelled controls, each pointing at a variable the scene
 * owns. The declaring methods fill in a control and hand it to Add, which records the variable's
 * value at that moment as the default. Set and Reset both write through Store, which checks the
 * type and limits the range, while Current reads the variable directly. Because only pointers are
 * kept, the bound variables must outlive the settings and stay at the same address.
 */
#include "app/SceneSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN differs from itself under ==, so without the second test a variable holding NaN would always
// seem changed.
bool SameNumber(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool SceneSettings::Same(const Value& a, const Value& b) {
    // Values of different types are never the same, and the std::get calls below rely on this
    // check to avoid throwing.
    if (a.index() != b.index()) return false;
    if (const float* x = std::get_if<float>(&a)) return SameNumber(*x, std::get<float>(b));
    if (const glm::vec3* x = std::get_if<glm::vec3>(&a)) {
        const glm::vec3& y = std::get<glm::vec3>(b);
        return SameNumber(x->x, y.x) && SameNumber(x->y, y.y) && SameNumber(x->z, y.z);
    }
    return a == b;
}

SceneSettings::Value SceneSettings::Control::Current() const {
    if (auto* target = std::get_if<bool*>(&Target)) return **target;
    if (auto* target = std::get_if<int*>(&Target)) return **target;
    if (auto* target = std::get_if<float*>(&Target)) return **target;
    if (auto* target = std::get_if<glm::vec3*>(&Target)) return **target;
    // Buttons and texts are bound to no variable and end up here.
    return Default;
}

// The value must have exactly the variable's type: an int offered to a float slider is refused,
// not converted. A refusal returns false and leaves the variable as it was; a value out of range
// is clamped and still returns true.
bool SceneSettings::Control::Store(const Value& value) const {
    if (auto* target = std::get_if<bool*>(&Target)) {
        const bool* v = std::get_if<bool>(&value);
        if (!v) return false;
        **target = *v;
        return true;
    }
    if (auto* target = std::get_if<int*>(&Target)) {
        const int* v = std::get_if<int>(&value);
        if (!v) return false;
        // A choice is limited by its names, not by Min and Max: with three names, -1 becomes 0 and
        // 7 becomes 2. It needs at least one name, since std::clamp requires low not to exceed
        // high.
        const int low = Type == Kind::Choice ? 0 : static_cast<int>(Min);
        const int high = Type == Kind::Choice ? static_cast<int>(Choices.size()) - 1 : static_cast<int>(Max);
        **target = std::clamp(*v, low, high);
        return true;
    }
    if (auto* target = std::get_if<float*>(&Target)) {
        const float* v = std::get_if<float>(&value);
        // Checked before clamping because std::clamp passes NaN through.
        if (!v || !std::isfinite(*v)) return false;
        **target = std::clamp(*v, Min, Max);
        return true;
    }
    if (auto* target = std::get_if<glm::vec3*>(&Target)) {
        const glm::vec3* v = std::get_if<glm::vec3>(&value);
        // One non-finite component rejects the whole vector; otherwise each component is clamped
        // on its own.
        if (!v || !Finite(*v)) return false;
        **target = glm::clamp(*v, glm::vec3(Min), glm::vec3(Max));
        return true;
    }
    return false;
}

SceneSettings::Control& SceneSettings::Add(Control control) {
    // Reads through Target, so the caller must have bound the variable before calling Add.
    control.Default = control.Current();
    control.Applied = control.Default;
    Controls.push_back(std::move(control));
    return Controls.back();
}

SceneSettings::Control& SceneSettings::Check(std::string label, bool& value) {
    Control control;
    control.Type = Kind::Check;
    control.Label = std::move(label);
    control.Target = &value;
    return Add(std::move(control));
}

SceneSettings::Control& SceneSettings::Slider(std::string label, float& value, float min, float max,
                                              std::string format) {
    Control control;
    control.Type = Kind::Slider;
    control.Label = std::move(label);
    control.Target = &value;
    control.Min = min;
    control.Max = max;
    control.Format = std::move(format);
    return Add(std::move(control));
}

SceneSettings::Control& SceneSettings::Slider(std::string label, int& value, int min, int max) {
    Control control;
    control.Type = Kind::Slider;
    control.Label = std::move(label);
    control.Target = &value;
    // The bounds are kept as floats, exact for whole numbers up to 16777216 in size; Store casts
    // them back to int.
    control.Min = static_cast<float>(min);
    control.Max = static_cast<float>(max);
    return Add(std::move(control));
}

// Store clamps the variable against min and max directly, so they are in radians too.
SceneSettings::Control& SceneSettings::Angle(std::string label, float& radians, float min, float max) {
    Control control;
    control.Type = Kind::Angle;
    control.Label = std::move(label);
    control.Target = &radians;
    control.Min = min;
    control.Max = max;
    return Add(std::move(control));
}

SceneSettings::Control& SceneSettings::Color(std::string label, glm::vec3& rgb) {
    Control control;
    control.Type = Kind::Color;
    control.Label = std::move(label);
    control.Target = &rgb;
    return Add(std::move(control));
}

SceneSettings::Control& SceneSettings::Position(std::string label, glm::vec3& value, float min, float max) {
    Control control;
    control.Type = Kind::Position;
    control.Label = std::move(label);
    control.Target = &value;
    control.Min = min;
    control.Max = max;
    return Add(std::move(control));
}

SceneSettings::Control& SceneSettings::Choice(std::string label, int& index, std::vector<std::string> names) {
    Control control;
    control.Type = Kind::Choice;
    control.Label = std::move(label);
    control.Target = &index;
    control.Choices = std::move(names);
    // The last valid index: four names give 3.
    control.Max = static_cast<float>(control.Choices.size()) - 1.0f;
    return Add(std::move(control));
}

SceneSettings::Control& SceneSettings::Button(std::string label, std::function<void()> action) {
    Control control;
    control.Type = Kind::Button;
    control.Label = std::move(label);
    control.Action = std::move(action);
    return Add(std::move(control));
}

SceneSettings::Control& SceneSettings::Text(std::string text) {
    Control control;
    control.Type = Kind::Text;
    control.Label = std::move(text);
    return Add(std::move(control));
}

// Texts keep their wording in Label, so they are skipped to stop a paragraph from matching a
// control's name. When two controls share a label, the first one declared is found.
SceneSettings::Control* SceneSettings::Find(std::string_view label) {
    for (Control& control : Controls)
        if (control.Label == label && control.Type != Kind::Text) return &control;
    return nullptr;
}

bool SceneSettings::Set(std::string_view label, const Value& value) {
    Control* control = Find(label);
    return control && control->Store(value);
}

// Returns false without running anything when the label is unknown, names another kind of control,
// or the button has no action.
bool SceneSettings::Press(std::string_view label) {
    Control* control = Find(label);
    if (!control || control->Type != Kind::Button || !control->Action) return false;
    control->Action();
    return true;
}

// Defaults pass through Store like any other value, so one declared outside its range comes back
// clamped: 80 on a slider from 0 to 64 resets to 64. Controls without a variable are skipped.
void SceneSettings::Reset() {
    for (const Control& control : Controls)
        if (!std::holds_alternative<std::monostate>(control.Target)) control.Store(control.Default);
}

// One pending control is enough; an empty list gives false.
bool SceneSettings::Rebuilding() const {
    return std::any_of(Controls.begin(), Controls.end(), [](const Control& control) { return control.Pending(); });
}

// Matches by address, whatever the variable's type, and returns the first control bound there.
SceneSettings::Control* SceneSettings::FindBound(const void* variable) {
    for (Control& control : Controls) {
        const void* bound = std::visit(
            [](auto held) -> const void* {
                // The alternative that is not a pointer stands for no variable and becomes null,
                // which the test below skips, so a null argument finds nothing.
                if constexpr (std::is_pointer_v<decltype(held)>) {
                    return held;
                } else {
                    return nullptr;
                }
            },
            control.Target);
        if (bound && bound == variable) return &control;
    }
    return nullptr;
}
