#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/SceneSettings.h"

namespace {

// The values a scene would own, at their designed values.
struct Values {
    bool Pcf = true;
    int View = 0;
    int Count = 1280;
    float Bias = 0.005f;
    float Turn = 0.5f;
    glm::vec3 Colour{1.0f, 0.5f, 0.25f};
    glm::vec3 Place{10.0f, 20.0f, 30.0f};
    int Presses = 0;
};

void Declare(SceneSettings& settings, Values& v) {
    settings.Text("How the shadow is made.");
    settings.Check("PCF filtering", v.Pcf);
    settings.Choice("View", v.View, {"Final", "Normals", "Depth"});
    settings.Slider("Particles (thousands)", v.Count, 128, 5120).Rebuilt();
    settings.Slider("Depth bias", v.Bias, 0.0f, 0.05f);
    settings.Angle("Light turn", v.Turn, 0.0f, 1.5f);
    settings.Color("Light colour", v.Colour);
    settings.Position("Light position", v.Place, -100.0f, 100.0f);
    settings.Button("Restart", [&v] { ++v.Presses; });
}

TEST(SceneSettings, SetStoresWithinRangeAndRefusesUnknownLabelsAndOtherTypes) {
    struct Row {
        const char* Label;
        SceneSettings::Value Set;
        bool Accepted;
        SceneSettings::Value Stored;  // read back through the control
    };
    const std::vector<Row> rows{
        {"PCF filtering", false, true, false},
        {"Depth bias", 0.02f, true, 0.02f},
        {"Depth bias", 1.0f, true, 0.05f},  // clamped to the slider's end
        {"Depth bias", -1.0f, true, 0.0f},  // and to its start
        {"View", 2, true, 2},
        {"View", 7, true, 2},  // past the last choice
        {"View", -3, true, 0},
        {"Particles (thousands)", 9000, true, 5120},
        {"Light position", glm::vec3(500.0f, 0.0f, -500.0f), true, glm::vec3(100.0f, 0.0f, -100.0f)},
        {"Light colour", glm::vec3(0.0f, 2.0f, 0.5f), true, glm::vec3(0.0f, 1.0f, 0.5f)},
        {"Depth bias", 3, false, 0.005f},  // an int for a float control
        {"PCF filtering", 1.0f, false, true},
        {"No such control", true, false, true},
        {"How the shadow is made.", true, false, true},  // text holds no value
        {"Restart", true, false, true},
    };
    for (const Row& row : rows) {
        Values v;
        SceneSettings settings;
        Declare(settings, v);
        EXPECT_EQ(settings.Set(row.Label, row.Set), row.Accepted) << row.Label;
        if (SceneSettings::Control* control = settings.Find(row.Label); control && row.Accepted) {
            EXPECT_EQ(control->Current(), row.Stored) << row.Label;
        }
    }
}

TEST(SceneSettings, DefaultsAreTheDeclaredValuesAndResetPutsThemAllBack) {
    Values v;
    SceneSettings settings;
    Declare(settings, v);
    ASSERT_TRUE(settings.Set("PCF filtering", false));
    ASSERT_TRUE(settings.Set("View", 1));
    ASSERT_TRUE(settings.Set("Particles (thousands)", 256));
    ASSERT_TRUE(settings.Set("Depth bias", 0.03f));
    ASSERT_TRUE(settings.Set("Light turn", 1.0f));
    ASSERT_TRUE(settings.Set("Light colour", glm::vec3(0.0f)));
    ASSERT_TRUE(settings.Set("Light position", glm::vec3(0.0f)));
    v.View = 2;  // as Tab would
    settings.Reset();
    const Values designed;
    EXPECT_EQ(v.Pcf, designed.Pcf);
    EXPECT_EQ(v.View, designed.View);
    EXPECT_EQ(v.Count, designed.Count);
    EXPECT_EQ(v.Bias, designed.Bias);
    EXPECT_EQ(v.Turn, designed.Turn);
    EXPECT_EQ(v.Colour, designed.Colour);
    EXPECT_EQ(v.Place, designed.Place);
    EXPECT_EQ(v.Presses, 0) << "Reset presses no button";
}

TEST(SceneSettings, ButtonsRunTheirActionOnlyWhenPressed) {
    Values v;
    SceneSettings settings;
    Declare(settings, v);
    EXPECT_TRUE(settings.Press("Restart"));
    EXPECT_TRUE(settings.Press("Restart"));
    EXPECT_FALSE(settings.Press("PCF filtering")) << "not a button";
    EXPECT_FALSE(settings.Press("Generate"));
    EXPECT_EQ(v.Presses, 2);
}

TEST(SceneSettings, ARebuildingControlReportsEachChangeOnceAndIsPendingUntilThen) {
    Values v;
    SceneSettings settings;
    Declare(settings, v);
    EXPECT_FALSE(settings.Changed(v.Count)) << "the designed value is what the scene built with";
    EXPECT_FALSE(settings.Rebuilding());

    ASSERT_TRUE(settings.Set("Particles (thousands)", 640));
    EXPECT_TRUE(settings.Rebuilding()) << "the panel shows it until the scene rebuilds";
    EXPECT_TRUE(settings.Changed(v.Count));
    EXPECT_FALSE(settings.Changed(v.Count)) << "one rebuild per change";
    EXPECT_FALSE(settings.Rebuilding());

    settings.Reset();
    EXPECT_TRUE(settings.Changed(v.Count)) << "Reset is a change like any other";

    ASSERT_TRUE(settings.Set("Depth bias", 0.01f));
    EXPECT_FALSE(settings.Rebuilding()) << "a control that only sets a uniform never waits";
    int unbound = 0;
    EXPECT_FALSE(settings.Changed(unbound)) << "a variable no control holds";
}

// The panel's text input takes expressions, so "*1e39" typed over a 0 gives
// 0 x inf = NaN, and a NaN passes every clamp. Typed input reaches a setting
// only through Set (the panel's widgets edit a copy, then Store it), so every
// numeric kind is checked there: a number that is not finite is refused and
// the value stays as it was, while finite extremes are still clamped.
TEST(SceneSettings, ANumberThatIsNotFiniteLeavesEveryNumericControlAsItWas) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* Label;  // one control of each numeric kind
        SceneSettings::Value Set;
    };
    const std::vector<Row> rows{
        {"Depth bias", nan},  // float slider
        {"Depth bias", inf},
        {"Depth bias", -inf},
        {"Light turn", nan},  // angle
        {"Light turn", inf},
        {"Light turn", -inf},
        {"Light colour", glm::vec3(nan, 0.5f, 0.5f)},  // colour
        {"Light colour", glm::vec3(0.5f, inf, 0.5f)},
        {"Light colour", glm::vec3(0.5f, 0.5f, -inf)},
        {"Light position", glm::vec3(0.0f, 0.0f, nan)},  // position
        {"Light position", glm::vec3(inf, 0.0f, 0.0f)},
        {"Light position", glm::vec3(0.0f, -inf, 0.0f)},
        {"Particles (thousands)", nan},  // int slider: a float of any kind is refused
        {"Particles (thousands)", inf},
        {"View", nan},  // choice
    };
    for (const Row& row : rows) {
        Values v;
        SceneSettings settings;
        Declare(settings, v);
        SceneSettings::Control* control = settings.Find(row.Label);
        ASSERT_NE(control, nullptr) << row.Label;
        const SceneSettings::Value before = control->Current();
        EXPECT_FALSE(settings.Set(row.Label, row.Set)) << row.Label;
        EXPECT_EQ(control->Current(), before) << row.Label << " changed by a value that is not finite";
        EXPECT_FALSE(settings.Rebuilding()) << row.Label;
    }
    // The int slider's finite extremes, as typed expressions give them, are clamped.
    for (const int typed : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        Values v;
        SceneSettings settings;
        Declare(settings, v);
        EXPECT_TRUE(settings.Set("Particles (thousands)", typed));
        EXPECT_EQ(v.Count, typed > 0 ? 5120 : 128);
    }
}

// A variable a scene set to NaN itself (not through a control) must not make
// the change check fire on every frame: NaN compared with itself is unequal.
TEST(SceneSettings, AChangeToNaNIsReportedOnceAndDoesNotStayPending) {
    struct Held {
        float Height = 1.0f;
        glm::vec3 Tint{1.0f};
    } held;
    SceneSettings settings;
    settings.Slider("Height scale", held.Height, 0.0f, 10.0f).Rebuilt();
    settings.Color("Tint", held.Tint).Rebuilt();
    EXPECT_FALSE(settings.Changed(held.Height));
    held.Height = std::nanf("");
    held.Tint.y = std::nanf("");
    EXPECT_TRUE(settings.Changed(held.Height));
    EXPECT_TRUE(settings.Changed(held.Tint));
    EXPECT_FALSE(settings.Changed(held.Height)) << "a NaN reported again";
    EXPECT_FALSE(settings.Changed(held.Tint)) << "a NaN reported again";
    EXPECT_FALSE(settings.Rebuilding()) << "\"rebuilding\" would never clear";
    settings.Reset();
    EXPECT_EQ(held.Height, 1.0f);
    EXPECT_TRUE(settings.Changed(held.Height));
}

}  // namespace
