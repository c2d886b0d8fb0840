/*
 * Checks how input events are shared between the panel and the scene, using a table of panel
 * states with the expected receivers of each kind of event. The routing functions take the state
 * as a plain value, so no window or panel has to exist. One test walks the table through the
 * routing functions, and another checks which key switches the pointer.
 */
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/PanelInput.h"

namespace {

// One row of the table. State goes to each function, but Key matters only to RouteKey, so the
// other expectations hold for the state as a whole.
struct RouteCase {
    const char* What;
    PanelInputState State;
    int Key;
    InputRoute Key_, Char, Button, Cursor;
    // Whether the scene may act on keys it polls, as opposed to key events. In the table it is
    // false only while a text field has focus.
    bool PolledKeys;
};

constexpr PanelInputState Hidden{false, false, false, false};
constexpr PanelInputState Shown{true, false, false, false};
constexpr PanelInputState ShownFree{true, true, false, false};
// Differs from OverPanel only in the third flag, which is what takes keys and characters away from
// the scene. The fourth flag, set in both, takes the mouse buttons.
constexpr PanelInputState Typing{true, true, true, true};
constexpr PanelInputState OverPanel{true, true, false, true};

// Who gets each kind of event: {panel, scene}.
const RouteCase Cases[] = {
    {"hidden: the scene gets everything, as without a panel",
     Hidden,
     GLFW_KEY_W,
     {false, true},
     {false, true},
     {false, true},
     {false, true},
     true},
    {"hidden: C still reaches the scene's controller",
     Hidden,
     GLFW_KEY_C,
     {false, true},
     {false, true},
     {false, true},
     {false, true},
     true},
    {"shown, pointer pinned: keys reach both, the cursor turns the camera",
     Shown,
     GLFW_KEY_W,
     {true, true},
     {true, true},
     {true, true},
     {false, true},
     true},
    {"shown: C is the panel's pointer switch, not the scene's",
     Shown,
     GLFW_KEY_C,
     {false, false},
     {true, true},
     {true, true},
     {false, true},
     true},
    {"shown, pointer free: the cursor is the panel's, the camera stays",
     ShownFree,
     GLFW_KEY_W,
     {true, true},
     {true, true},
     {true, true},
     {true, false},
     true},
    {"a text field has focus: no key reaches the scene, polled keys are off",
     Typing,
     GLFW_KEY_1,
     {true, false},
     {true, false},
     {true, false},
     {true, false},
     false},
    {"pointer over the panel: its clicks are the panel's",
     OverPanel,
     GLFW_KEY_W,
     {true, true},
     {true, true},
     {true, false},
     {true, false},
     true},
};

// The two receivers are checked separately, so a failure names the side that is wrong. An event
// may go to both, or to neither, as with C while the panel is shown.
void ExpectRoute(const InputRoute& got, const InputRoute& want, const char* what, const char* kind) {
    EXPECT_EQ(got.Panel, want.Panel) << what << ": " << kind << " to the panel";
    EXPECT_EQ(got.Scene, want.Scene) << what << ": " << kind << " to the scene";
}

TEST(PanelInput, RoutesEachEventAsThePanelsStateSays) {
    for (const RouteCase& c : Cases) {
        ExpectRoute(RouteKey(c.State, c.Key), c.Key_, c.What, "key");
        ExpectRoute(RouteChar(c.State), c.Char, c.What, "character");
        ExpectRoute(RouteMouseButton(c.State), c.Button, c.What, "button");
        ExpectRoute(RouteCursor(c.State), c.Cursor, c.What, "cursor");
        EXPECT_EQ(SceneKeysLive(c.State), c.PolledKeys) << c.What << ": polled keys";
    }
}

// Complements the table row where C reaches neither side: the key that RouteKey withholds is the
// one TogglesPointer accepts. When hidden, C must not toggle, because the scene receives it then.
TEST(PanelInput, OnlyCWhileShownTogglesThePointer) {
    EXPECT_TRUE(TogglesPointer(Shown, GLFW_KEY_C));
    EXPECT_TRUE(TogglesPointer(ShownFree, GLFW_KEY_C));
    EXPECT_FALSE(TogglesPointer(Hidden, GLFW_KEY_C));
    EXPECT_FALSE(TogglesPointer(Shown, GLFW_KEY_X));
}

}  // namespace
