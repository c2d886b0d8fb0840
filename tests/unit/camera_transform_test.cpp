/*
 * Pins down the matrix and rotation conventions of the renderer: the order in which an object's
 * transform is applied, the camera's lens, and the direction and limits of mouse look. Expected
 * values are worked out by hand or from trigonometry instead of being read back from the code
 * under test. Where matrices are checked, a position is set first and UpdateMatrices is called
 * before the results are read; for objects the camera must be updated first, since its Projection
 * and View go into their PVM.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "core/Camera.h"
#include "core/Object.h"

namespace {

constexpr float Tolerance = 1e-5f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = Tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Angle in radians: 0 when looking straight up, pi when straight down. It needs both vectors at
// unit length, because acos gives NaN for a dot product outside -1..1.
float AngleToUp(const Camera& camera) { return std::acos(glm::dot(camera.Front, camera.Up)); }

TEST(Transform, ScalesThenRotatesThenTranslates) {
    TransformState t;
    t.Scale = {2.0f, 1.0f, 1.0f};
    t.RotationAngle = 1.5707964f;
    t.Position = {10.0f, 0.0f, 0.0f};
    // The point goes (1,0,0) to (2,0,0) by scale, to (0,0,-2) by the quarter turn about the
    // default axis, then to (10,0,-2). Rotating before scaling would leave z at -1, as the scale
    // stretches x alone.
    ExpectNear(glm::vec3(t.ComputeModel() * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)), {10.0f, 0.0f, -2.0f});
    EXPECT_EQ(t.ModelMatrix, glm::mat4(1.0f)) << "ComputeModel must not store";
}

TEST(Transform, UpdateMatricesMultipliesProjectionViewModel) {
    Camera camera;
    camera.Transform->Position = {0.0f, 0.0f, 100.0f};
    camera.UpdateMatrices();
    TransformState identity;
    identity.RotationAxis = {1.0f, 0.0f, 0.0f};  // angle 0: the axis must not matter
    identity.UpdateMatrices(camera);
    EXPECT_EQ(identity.ModelMatrix, glm::mat4(1.0f));
    EXPECT_EQ(identity.PVM, camera.Projection * camera.View);

    TransformState moved;
    moved.Position = {0.0f, 0.0f, -50.0f};
    moved.UpdateMatrices(camera);
    // A perspective matrix puts the negated eye-space z into w. The eye is at z = 100 and the
    // object at -50, so z is -150 and w is 150.
    const glm::vec4 clip = moved.PVM * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(clip.w, 150.0f, 1e-3f) << "object 150 units in front of the eye";
}

TEST(Camera, ProjectionAndViewMatchTheFixedLens) {
    Camera camera;
    camera.Transform->Position = {0.0f, 0.0f, 100.0f};
    camera.UpdateMatrices();
    // The angle is pi/8, half of a 45 degree vertical field of view, so f is about 2.414; x is
    // further divided by the 16:9 aspect. glm indexes [column][row]. With near 1 and far 10000 the
    // depth terms are -10001/9999 = -1.0002 and -20000/9999 = -2.0002.
    const float f = 1.0f / std::tan(0.3926991f);
    EXPECT_NEAR(camera.Projection[0][0], f / 1.7777778f, Tolerance);
    EXPECT_NEAR(camera.Projection[1][1], f, Tolerance);
    EXPECT_NEAR(camera.Projection[2][2], -1.0002f, 1e-4f);
    EXPECT_EQ(camera.Projection[2][3], -1.0f);
    EXPECT_NEAR(camera.Projection[3][2], -2.0002f, 1e-4f);
    // The world origin lies 100 units straight ahead.
    ExpectNear(glm::vec3(camera.View * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)), {0.0f, 0.0f, -100.0f});
}

TEST(Camera, RotateTurnsByTheMouseRates) {
    struct Case {
        glm::vec2 offset;
        glm::vec3 expectedFront;
    };
    // The rates are in degrees per pixel, turned into radians by the last factor: 10 px give 2.5
    // degrees of yaw, 16 px give 1 degree of pitch.
    const float yaw = 10.0f * 0.25f * 0.017453292f;      // 10 px right
    const float pitch = 16.0f * 0.0625f * 0.017453292f;  // 16 px up
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
        {{10.0f, 0.0f}, {std::sin(yaw), 0.0f, -std::cos(yaw)}},  // right turns right
        {{-10.0f, 0.0f}, {-std::sin(yaw), 0.0f, -std::cos(yaw)}},
        {{0.0f, -16.0f}, {0.0f, std::sin(pitch), -std::cos(pitch)}},  // mouse up looks up
        {{0.0f, 16.0f}, {0.0f, -std::sin(pitch), -std::cos(pitch)}},
    };
    for (const Case& c : cases) {
        // A fresh camera for each case, as turns add up.
        Camera camera;
        camera.Rotate(c.offset);
        ExpectNear(camera.Front, c.expectedFront);
    }
}

TEST(Camera, FrontKeepsUnitLengthOverManyTurns) {
    Camera camera;
    // The offsets run over -3..3 and -2..2, centred on zero, so the view wanders through mixed
    // small turns while rounding errors get 2000 chances to build up.
    for (int i = 0; i < 2000; ++i) camera.Rotate({static_cast<float>(i % 7) - 3.0f, static_cast<float>(i % 5) - 2.0f});
    EXPECT_NEAR(glm::length(camera.Front), 1.0f, 1e-3f);
}

TEST(Camera, PitchNeverPassesStraightUpOrDown) {
    // At 0.0625 degrees per pixel, 400 px is 25 degrees, so the limit is reached after a few
    // calls; 5000 px is 312.5 degrees, so a single call would swing past the pole and most of the
    // way round.
    for (const float step : {-400.0f, 400.0f, -5000.0f, 5000.0f}) {
        Camera camera;
        for (int i = 0; i < 50; ++i) {
            camera.Rotate({0.0f, step});
            const float a = AngleToUp(camera);
            ASSERT_GT(a, 0.0f) << "step " << step;
            ASSERT_LT(a, 3.1415927f) << "step " << step;
            // Front parallel to Up would make this cross product zero and leave no sideways
            // direction to build a view from.
            ASSERT_GT(glm::length(glm::cross(camera.Front, camera.Up)), 0.0f);
        }
        // Still looking forward-ish along -z, not flipped over the pole.
        EXPECT_LT(camera.Front.z, 0.0f) << "step " << step;
        EXPECT_GT(std::abs(camera.Front.y), 0.99f) << "pinned against the pole, step " << step;
    }
}

}  // namespace
