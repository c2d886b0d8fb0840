/*
 * Checks, on a real GL context, which light values reach the uniforms of a program built from
 * lights.fs, and when. Most tests register a shader, change the manager's public light fields or
 * add point lights, call UpdateShaders and read the uniforms back from the program. That order
 * matters, because a change shows in a registered program only after the next UpdateShaders; one
 * test uploads directly to an unregistered shader instead. A parameterized fixture runs the same
 * steps for several kinds of change, and the last tests cover the slot limit, registration and the
 * light's view matrix.
 */
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "GlTestEnvironment.h"
#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "lighting/LightManager.h"

namespace {

const std::string Dir = std::string(TEST_DATA_DIR) + "/shaders/";

// Each call builds a program of its own, so a uniform written for one shader cannot show up in
// another. The shared pointer matters too: the caller has to keep it, since the manager does not.
std::shared_ptr<Shader> LightShader() { return std::make_shared<Shader>(Dir + "ok.vs", Dir + "lights.fs"); }

TEST(LightUpload, DirectionalDefaultsOnlyWhenNoPointLights) {
    LightManager lights;
    auto shader = LightShader();
    lights.AddShader(shader);
    lights.UpdateShaders();
    EXPECT_EQ(UniformVec3(*shader, "DirLight.Direction"), glm::vec3(-1.0f, -1.0f, 0.0f));
    EXPECT_EQ(UniformVec3(*shader, "DirLight.Color"), glm::vec3(1.0f));
    EXPECT_FLOAT_EQ(UniformFloat(*shader, "DirLight.AmbientStrength"), 0.02f);
    EXPECT_FLOAT_EQ(UniformFloat(*shader, "DirLight.SpecularStrength"), 1.0f);
    // Linking sets uniforms to zero, so the count reads 0 although the upload skipped it.
    EXPECT_EQ(UniformInt(*shader, "LightCount"), 0) << "never written without point lights";
    // Starting from -1 means a query that wrote nothing could not pass for "no program bound".
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST(LightUpload, TwoPointLightsFillElementsZeroAndOneOnly) {
    LightManager lights;
    auto shader = LightShader();
    // The returned slot is also the index of the element in the shader's PointLights array.
    EXPECT_EQ(lights.AddPointLight({-200, -100, -200}, {1, 0, 0}, 0.1f, 1.0f), 0);
    EXPECT_EQ(lights.AddPointLight({100, 100, 100}, {0, 0, 1}, 0.1f, 1.0f), 1);
    lights.UploadLights(*shader);

    EXPECT_EQ(UniformInt(*shader, "LightCount"), 2);
    EXPECT_EQ(UniformVec3(*shader, "PointLights[0].Position"), glm::vec3(-200, -100, -200));
    EXPECT_EQ(UniformVec3(*shader, "PointLights[0].Color"), glm::vec3(1, 0, 0));
    EXPECT_EQ(UniformVec3(*shader, "PointLights[1].Color"), glm::vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(UniformFloat(*shader, "PointLights[1].AmbientStrength"), 0.1f);
    EXPECT_FLOAT_EQ(UniformFloat(*shader, "PointLights[1].SpecularStrength"), 1.0f);
    // AddPointLight takes no attenuation, so all three terms have to arrive as zero until someone
    // sets them on the light.
    for (const char* term : {"AttenuationConstant", "AttenuationLinear", "AttenuationExponent"})
        EXPECT_EQ(UniformFloat(*shader, std::string("PointLights[1].") + term), 0.0f) << term;
    // With two lights only elements 0 and 1 are written; the later elements keep the zeros they
    // got at link time.
    EXPECT_EQ(UniformVec3(*shader, "PointLights[2].Position"), glm::vec3(0.0f)) << "untouched";
    EXPECT_EQ(UniformVec3(*shader, "PointLights[3].Color"), glm::vec3(0.0f)) << "untouched";
}

// Lights are written only when they change; what one frame writes must still
// reach every registered shader, and a shader registered later must get the
// values in force.
struct LightChange {
    const char* Name;
    // Runs after the fixture's first upload, so it is the only difference the next UpdateShaders
    // can find.
    std::function<void(LightManager&)> Change;
    const char* Uniform;
    glm::vec3 Expected;  // read as a vec3; floats in x, ints as x
    // At most one of the two flags is set in a row; with neither, the uniform is read as a vec3.
    bool IsInt = false;
    bool IsFloat = false;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of the bytes of the struct.
void PrintTo(const LightChange& c, std::ostream* os) { *os << c.Name; }

// Starts each row from a settled state: one point light in slot 0 and two registered shaders that
// have already received every value. Whatever a test reads after its change therefore comes from
// that change and not from the first upload.
class LightsWrittenOnChange : public ::testing::TestWithParam<LightChange> {
protected:
    void SetUp() override {
        lights.AddPointLight({1, 2, 3}, {1, 0, 0}, 0.1f, 1.0f);
        lights.AddShader(first);
        lights.AddShader(second);
        lights.UpdateShaders();
    }
    // Widens scalars to a vec3 so that one comparison serves every row: a strength of 0.5 reads as
    // (0.5, 0, 0) and a light count of 2 as (2, 0, 0).
    glm::vec3 Read(const Shader& shader) const {
        const LightChange& c = GetParam();
        if (c.IsInt) return glm::vec3(static_cast<float>(UniformInt(shader, c.Uniform)), 0, 0);
        if (c.IsFloat) return glm::vec3(UniformFloat(shader, c.Uniform), 0, 0);
        return UniformVec3(shader, c.Uniform);
    }

    LightManager lights;
    std::shared_ptr<Shader> first = LightShader(), second = LightShader();
};

TEST_P(LightsWrittenOnChange, ReachesEveryShaderAndLaterOnes) {
    GetParam().Change(lights);
    lights.UpdateShaders();
    EXPECT_EQ(Read(*first), GetParam().Expected);
    // Catches a manager that marks the change as done after writing only the first shader.
    EXPECT_EQ(Read(*second), GetParam().Expected);
    lights.UpdateShaders();  // nothing changed: the values stay
    EXPECT_EQ(Read(*second), GetParam().Expected);

    // Registered after a frame without changes, so no pending change can carry the values to it;
    // the registration itself has to cause the upload.
    auto late = LightShader();
    lights.AddShader(late);
    lights.UpdateShaders();
    EXPECT_EQ(Read(*late), GetParam().Expected) << "a shader registered later gets the current values";
    // Compared with the manager's own fields rather than constants, because some rows change the
    // direction or move the light.
    EXPECT_EQ(UniformVec3(*late, "DirLight.Direction"), lights.DirLight.Direction) << "and all of them";
    EXPECT_EQ(UniformVec3(*late, "PointLights[0].Position"), lights.PointLights[0]->Position);
}

// The row's name becomes the end of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Changes, LightsWrittenOnChange,
                         ::testing::Values(LightChange{"Direction",
                                                       [](LightManager& l) {
                                                           // A plain write to a public field, with no call that
                                                           // announces it: UpdateShaders has to notice the
                                                           // difference by itself.
                                                           l.DirLight.Direction = {0, -1, 0};
                                                       },
                                                       "DirLight.Direction",
                                                       {0, -1, 0}},
                                           LightChange{"DirectionalColour",
                                                       [](LightManager& l) {
                                                           l.DirLight.Color = {0.5f, 0.25f, 1};
                                                       },
                                                       "DirLight.Color",
                                                       {0.5f, 0.25f, 1}},
                                           LightChange{"SpecularStrength",
                                                       [](LightManager& l) { l.DirLight.SpecularStrength = 0.5f; },
                                                       "DirLight.SpecularStrength",
                                                       {0.5f, 0, 0},
                                                       false,
                                                       true},
                                           LightChange{"PointLightMoved",
                                                       [](LightManager& l) {
                                                           // Here the write goes through the pointer in the
                                                           // slot, so the pointer stays the same and only the
                                                           // light behind it differs.
                                                           l.PointLights[0]->Position = {4, 5, 6};
                                                       },
                                                       "PointLights[0].Position",
                                                       {4, 5, 6}},
                                           LightChange{
                                               "AttenuationSet",
                                               [](LightManager& l) { l.PointLights[0]->AttenuationLinear = 0.25f; },
                                               "PointLights[0].AttenuationLinear",
                                               {0.25f, 0, 0},
                                               false,
                                               true},
                                           LightChange{"PointLightAdded",
                                                       [](LightManager& l) {
                                                           // The fixture's light holds slot 0, so this one
                                                           // lands in slot 1 and is read from PointLights[1].
                                                           l.AddPointLight({7, 8, 9}, {0, 0, 1}, 0.1f, 1.0f);
                                                       },
                                                       "PointLights[1].Position",
                                                       {7, 8, 9}},
                                           LightChange{"PointLightCounted",
                                                       [](LightManager& l) {
                                                           // One light from the fixture and this one make the
                                                           // expected count of 2.
                                                           l.AddPointLight({7, 8, 9}, {0, 0, 1}, 0.1f, 1.0f);
                                                       },
                                                       "LightCount",
                                                       {2, 0, 0},
                                                       true}),
                         [](const ::testing::TestParamInfo<LightChange>& row) { return std::string(row.param.Name); });

TEST(LightUpload, UnchangedLightsAreNotWrittenAgain) {
    LightManager lights;
    auto shader = LightShader();
    lights.AddShader(shader);
    lights.UpdateShaders();
    // Overwrite one uniform behind the manager's back: a frame that wrote the
    // unchanged lights again would restore it.
    shader->Use();
    // Black differs from the default white, so reading the colour back tells whether the manager
    // wrote it again.
    shader->SetVec3("DirLight.Color", glm::vec3(0.0f));
    lights.UpdateShaders();
    EXPECT_EQ(UniformVec3(*shader, "DirLight.Color"), glm::vec3(0.0f));
    // Changes a different field from the one overwritten above. The colour can only turn white
    // again if the whole set of lights is uploaded, not just the changed value.
    lights.DirLight.AmbientStrength = 0.5f;
    lights.UpdateShaders();
    EXPECT_EQ(UniformVec3(*shader, "DirLight.Color"), glm::vec3(1.0f)) << "a change writes every light again";
    GlState::UseProgram(0);
}

TEST(LightManagerSlots, FifthPointLightIsRefused) {
    LightManager lights;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lights.AddPointLight(glm::vec3(static_cast<float>(i)), {1, 1, 1}, 0.1f, 1.0f), i);
    // Slots 0 to 3 are taken, so the call returns -1 and must leave both the count and the stored
    // lights as they were.
    EXPECT_EQ(lights.AddPointLight({9, 9, 9}, {1, 1, 1}, 0.1f, 1.0f), -1);
    EXPECT_EQ(lights.LightCount, 4);
    // The loop gave slot 3 the position (3, 3, 3); a 9 here would mean the refused light had
    // replaced it.
    EXPECT_EQ(lights.PointLights[3]->Position, glm::vec3(3.0f));
}

TEST(LightManagerShaders, RegistrationIsByIdentityAndHoldsNothingAlive) {
    LightManager lights;
    auto kept = LightShader();
    auto released = LightShader();
    lights.AddShader(released);
    lights.AddShader(kept);
    // The same shader a second time adds no entry: released and kept make 2.
    lights.AddShader(kept);
    EXPECT_EQ(lights.Shaders.size(), 2u);
    // A weak pointer observes without owning, so after the reset below it expires only if the
    // manager holds no owning reference.
    std::weak_ptr<Shader> watch = released;
    released.reset();
    EXPECT_TRUE(watch.expired()) << "the manager must not keep a shader alive";
    lights.AddShader(kept);  // the dead entry is skipped, the live one still found
    EXPECT_EQ(lights.Shaders.size(), 2u);
    lights.AddPointLight({1, 2, 3}, {1, 1, 1}, 0.1f, 1.0f);
    lights.UpdateShaders();  // skips the released shader without touching it
    EXPECT_EQ(UniformInt(*kept, "LightCount"), 1);
}

TEST(LightView, LooksFromTwoThousandUnitsBackAlongTheLight) {
    LightManager lights;
    const glm::mat4 view = lights.GetLightView({-1, -1, 0});
    // The direction (-1, -1, 0) has length sqrt(2). Going 2000 units against it from the origin
    // puts the eye at about (1414.2, 1414.2, 0), looking at the origin with y up.
    const float r = 2000.0f / std::sqrt(2.0f);
    const glm::mat4 expected = glm::lookAt(glm::vec3(r, r, 0.0f), glm::vec3(0.0f), glm::vec3(0, 1, 0));
    // Same direction, five times as long: the manager has to normalize it, or the eye would move
    // farther away.
    const glm::mat4 scaled = lights.GetLightView({-5, -5, 0});
    for (int c = 0; c < 4; ++c)
        for (int r2 = 0; r2 < 4; ++r2) {
            // Near 2000 neighbouring floats lie about 0.0001 apart, so the tolerance leaves room
            // for rounding in the translation but not for a different eye position.
            EXPECT_NEAR(view[c][r2], expected[c][r2], 1e-3f);
            EXPECT_NEAR(scaled[c][r2], view[c][r2], 1e-3f);
        }
}

}  // namespace
