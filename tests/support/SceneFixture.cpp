/*
 * Writes height files into the run folder for scenes to load, and asks GL itself, through binding
 * queries and glIs* calls, what a pass or a destroyed scene left behind. The GL helpers need the
 * test window's context to be current.
 */
#include "SceneFixture.h"

#include <algorithm>
#include <cstdio>

std::string WriteHeightFile(const std::string& path, const std::vector<unsigned char>& samples) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(samples.data(), 1, samples.size(), file);
    std::fclose(file);
    return path;
}

std::string UniformTerrain(unsigned char value) {
    return WriteHeightFile(RunFolder().File("terrain-" + std::to_string(value) + ".raw"),
                           std::vector<unsigned char>(512 * 512, value));
}

bool Registered(const LightManager& lights, const std::shared_ptr<Shader>& shader) {
    // Entries are weak, so a destroyed shader locks to null and cannot match a live one.
    return std::any_of(lights.Shaders.begin(), lights.Shaders.end(),
                       [&](const std::weak_ptr<Shader>& entry) { return entry.lock() == shader; });
}

void ExpectBackOnTheWindow(const std::string& what) {
    EXPECT_EQ(GlInteger(GL_FRAMEBUFFER_BINDING), 0) << what;
    EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0) << what;
}

std::vector<float> DepthTexels(GLuint texture) {
    std::vector<float> depths(1920 * 1080);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL writes the whole of level 0, so the texture must not be larger than the 1920 x 1080
    // floats reserved here.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return depths;
}

void OwnedGl::ExpectReleased() const {
    // With both lists empty, the checks below could pass without having looked at a single
    // framebuffer or buffer.
    EXPECT_FALSE(Framebuffers.empty() && Buffers.empty()) << "nothing collected";
    for (GLuint name : Framebuffers) EXPECT_FALSE(glIsFramebuffer(name));
    for (GLuint name : Renderbuffers) EXPECT_FALSE(glIsRenderbuffer(name));
    for (GLuint name : Buffers) EXPECT_FALSE(glIsBuffer(name));
    for (GLuint name : VertexArrays) EXPECT_FALSE(glIsVertexArray(name));
}
