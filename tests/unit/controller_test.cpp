/*
 * Covers the input layer in two halves: how window events reach controllers, and how key states
 * turn into a scene number or a movement. Events pass through global registries, one per event
 * kind, which refer to controllers without keeping them alive and shed dead entries as they
 * dispatch. The scene and movement tests mostly call functions that take key states as plain
 * values, so they need no window. Because the registries are global, the first test must find them
 * empty and empties them again at its end.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <GLFW/glfw3.h>

#include <string>

#include "input/Controller.h"
#include "scenes/SceneFactory.h"

namespace {

// Counts the events it receives.
class CountingController : public Controller {
public:
    void Update(float) override {}
    void OnKey(GLFWwindow*, int key, int, int, int) override { keys.push_back(key); }
    void OnChar(GLFWwindow*, unsigned) override { ++chars; }
    std::vector<int> keys;
    int chars = 0;
};

TEST(Registries, DispatchReachesLiveControllersAndDropsDeadOnes) {
    auto kept = std::make_shared<CountingController>();
    auto dropped = std::make_shared<CountingController>();
    kept->Bind(nullptr);
    dropped->Bind(nullptr);
    dropped->Bind(nullptr);  // rebinding replaces, never duplicates
    // One Bind call enters a controller in all the registries; CharCallbacks below holds two
    // entries without any further binding.
    ASSERT_EQ(KeyCallbacks.size(), 2u);

    DispatchKey(nullptr, 65, 0, 1, 0);
    EXPECT_EQ(kept->keys, std::vector<int>{65});
    EXPECT_EQ(dropped->keys, std::vector<int>{65});

    // Releases the last owner. The registry entry does not prevent this; it stays behind as a dead
    // one until the next key dispatch.
    dropped.reset();
    DispatchKey(nullptr, 66, 0, 1, 0);
    EXPECT_EQ(kept->keys, (std::vector<int>{65, 66}));
    EXPECT_EQ(KeyCallbacks.size(), 1u) << "the dead controller is erased after the dispatch";
    // Other registries keep their stale entry until they dispatch themselves.
    EXPECT_EQ(CharCallbacks.size(), 2u);
    DispatchChar(nullptr, 'x');
    EXPECT_EQ(kept->chars, 1);
    EXPECT_EQ(CharCallbacks.size(), 1u);

    kept.reset();
    DispatchKey(nullptr, 67, 0, 1, 0);
    DispatchChar(nullptr, 'y');
    // Nothing has gone through these two registries yet, so both still hold two dead entries. Each
    // needs its own dispatch to be cleared.
    DispatchCursorPos(nullptr, 1.0, 2.0);
    DispatchMouseButton(nullptr, 0, 1, 0);
    EXPECT_TRUE(KeyCallbacks.empty() && CharCallbacks.empty() && CursorPosCallbacks.empty() &&
                MouseButtonCallbacks.empty());
}

struct SceneKeyCase {
    const char* name;
    // Bit n stands for digit n, in both masks.
    unsigned held, tapped;
    int expected;
};

class SceneKeys : public ::testing::TestWithParam<SceneKeyCase> {};

TEST_P(SceneKeys, LowestHeldOrTappedDigitWins) {
    // Both masks count equally and the lowest set bit wins: held 5 with tapped 2 gives 2, held 0
    // with tapped 8 gives 0. Bits from SceneCount() upwards are ignored, and -1 means no scene was
    // chosen.
    EXPECT_EQ(SceneKeyToApply(GetParam().held, GetParam().tapped), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Digits, SceneKeys,
    ::testing::Values(SceneKeyCase{"nothing", 0u, 0u, -1}, SceneKeyCase{"held_only", 1u << 4, 0u, 4},
                      SceneKeyCase{"tapped_only", 0u, 1u << 9, 9}, SceneKeyCase{"tap_below_held", 1u << 5, 1u << 2, 2},
                      SceneKeyCase{"held_below_tap", 1u << 0, 1u << 8, 0},
                      SceneKeyCase{"bits_past_the_table_ignored", 1u << SceneCount(), 1u << 31, -1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SceneKeys, OnlyDigitPressesAreRemembered) {
    DemoController controller;
    controller.OnKey(nullptr, GLFW_KEY_6, 0, GLFW_PRESS, 0);
    controller.OnKey(nullptr, GLFW_KEY_1, 0, GLFW_REPEAT, 0);
    controller.OnKey(nullptr, GLFW_KEY_2, 0, GLFW_RELEASE, 0);
    controller.OnKey(nullptr, GLFW_KEY_0, 0, GLFW_PRESS, 0);
    controller.OnKey(nullptr, GLFW_KEY_W, 0, GLFW_PRESS, 0);
    // Bits 6 and 0 come from the two presses. The repeat of 1, the release of 2 and the press of W
    // must leave no trace, and the second press must add to the first, not replace it.
    EXPECT_EQ(controller.TappedDigits, (1u << 6) | (1u << 0));
}

TEST(FlyMovement, SpeedAndDirectionFollowTheKeys) {
    const glm::vec3 front{0.0f, 0.0f, -1.0f}, up{0.0f, 1.0f, 0.0f};
    struct Case {
        const char* name;
        FlyKeys keys;
        glm::vec3 expected;
    };
    // Speed is 100 units per second, so half a second covers 50 units, or 250 with Shift. On a
    // diagonal those 50 are shared between two axes, about 35.36 on each.
    const float d = 100.0f * 0.5f / std::sqrt(2.0f);
    const Case cases[] = {
        {"W", {.W = true}, {0.0f, 0.0f, -50.0f}},
        {"S", {.S = true}, {0.0f, 0.0f, 50.0f}},
        {"D", {.D = true}, {50.0f, 0.0f, 0.0f}},
        {"E", {.E = true}, {0.0f, 50.0f, 0.0f}},
        {"Q with Shift", {.Q = true, .Shift = true}, {0.0f, -250.0f, 0.0f}},
        {"W+D diagonal at single-key speed", {.W = true, .D = true}, {d, 0.0f, -d}},
        {"A+D cancel", {.A = true, .D = true}, {0.0f, 0.0f, 0.0f}},
        {"everything cancels", {true, true, true, true, true, true, false}, {0.0f, 0.0f, 0.0f}},
        {"nothing", {}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        // Opposite keys sum to a zero vector, which must not be normalised: that would give NaN,
        // and EXPECT_NEAR fails on NaN.
        const glm::vec3 offset = FlyOffset(c.keys, 0.5f, front, up);
        EXPECT_NEAR(offset.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(offset.y, c.expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(offset.z, c.expected.z, 1e-4f) << c.name;
    }
}

TEST(FlyMovement, StrafingFadesAsTheViewTurnsTowardsUp) {
    const glm::vec3 up{0.0f, 1.0f, 0.0f};
    EXPECT_EQ(FlyOffset({.D = true}, 1.0f, up, up), glm::vec3(0.0f)) << "straight up: A/D inert";
    // A unit vector whose horizontal part is 0.6. Its cross product with up also has length 0.6
    // and is not stretched back to 1, so strafing covers 60 units instead of 100.
    const glm::vec3 steep = glm::normalize(glm::vec3(0.0f, 0.8f, -0.6f));
    EXPECT_NEAR(glm::length(FlyOffset({.A = true}, 1.0f, steep, up)), 60.0f, 1e-3f);
    EXPECT_NEAR(glm::length(FlyOffset({.W = true}, 1.0f, steep, up)), 100.0f, 1e-3f)
        << "W flies along the view, vertical part included";
}

}  // namespace
