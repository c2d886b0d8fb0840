/*
 * Builds ten textured spheres inside the scene passed in. The returned vector shares them with the
 * scene, the wall first and the lone sphere last, an order that lets a caller find the lone one
 * with back().
 */
#include "scenes/SceneKit.h"

#include "app/Random.h"
#include "mesh/RenderedObject.h"

namespace {
std::shared_ptr<Sphere> TexturedSphere(Scene& scene, const std::shared_ptr<Shader>& rimShader) {
    auto sphere = scene.CreateObject<Sphere>(scene.MainCamera, rimShader, 10.0f, 20);
    sphere->AddTexture("Resources/Textures/space.jpg", 0);
    sphere->AddTexture("Resources/Textures/BigBird.jpg", 1);
    return sphere;
}
}  // namespace

std::vector<std::shared_ptr<Sphere>> CreateSphereWall(Scene& scene, const std::shared_ptr<Shader>& rimShader) {
    std::vector<std::shared_ptr<Sphere>> spheres;
    for (int a = -1; a <= 1; ++a) {
        for (int b = -1; b <= 1; ++b) {
            auto sphere = TexturedSphere(scene, rimShader);
            sphere->Transform->Position = glm::vec3(100.0f * a, 100.0f * b, -100.0f);
            // The factor is pi / 180: a draw of 90 becomes about 1.571 radians. The remainder
            // stops at 359, since 360 would repeat 0.
            sphere->Transform->RotationAngle = static_cast<float>(RandomInt() % 360) * 0.017453292f;
            spheres.push_back(sphere);
        }
    }
    auto tenth = TexturedSphere(scene, rimShader);
    tenth->Transform->Position = glm::vec3(0.0f, 0.0f, 100.0f);
    tenth->Transform->RotationAxis = glm::vec3(0.0f, 1.0f, 0.0f);
    tenth->Transform->RotationAngle = 0.0f;
    spheres.push_back(tenth);
    return spheres;
}
