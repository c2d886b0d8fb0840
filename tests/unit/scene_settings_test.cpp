#include <gtest/gtest.h>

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

}  // namespace
