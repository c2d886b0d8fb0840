#include "GlTestEnvironment.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/DriverPin.h"
#include "gpu/GlState.h"
#include "gpu/Shader.h"
#include "scenes/SceneFactory.h"

namespace {

std::vector<std::string> Errors;

void GLAPIENTRY OnDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                               const void*) {
    if (type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH) Errors.emplace_back(message);
}

void OnGlfwError(int, const char* description) {
    std::fprintf(stderr, "GL test environment: GLFW: %s\n", description ? description : "(no description)");
}

// An X server started without -noreset closes and reopens its display when
// its last client leaves; a test binary that connects in that moment is
// refused. The suite's own server runs with -noreset; a few short retries
// cover servers started by hand.
bool InitWindowLibrary() {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (glfwInit()) return true;
    }
    return false;
}

class GlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        glfwSetErrorCallback(OnGlfwError);
        if (!InitWindowLibrary()) Fail("glfwInit failed (is DISPLAY set?)");
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 6);
        glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        GLFWwindow* window = glfwCreateWindow(1920, 1080, "renderdemo tests", nullptr, nullptr);
        KeepGlDriverLoaded();  // as the program does once the driver is loaded (see tests/lsan.supp)
        if (!window) Fail("could not create a GL 4.6 core window");
        glfwMakeContextCurrent(window);
        glewExperimental = GL_TRUE;
        if (glewInit() != GLEW_OK) Fail("glewInit failed");
        while (glGetError() != GL_NO_ERROR) {
        }
        MainWindow = window;
        ApplyGlobalGlState();
        glEnable(GL_DEBUG_OUTPUT);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(OnDebugMessage, nullptr);
    }

    // Ends as the program does, so the driver's threads are gone before the
    // exit-time leak check stops and scans the process's threads.
    void TearDown() override { ReleaseScenesAndCloseWindow(); }

private:
    [[noreturn]] static void Fail(const char* what) {
        std::fprintf(stderr, "GL test environment: %s\n", what);
        std::exit(2);
    }
};

// Fails the running test when GL reported errors it did not expect.
class GlErrorListener : public ::testing::EmptyTestEventListener {
    // Each test starts with no error pending, neither reported nor in the GL error flag.
    // Tests bind with GL directly; none inherits what the binding cache knew.
    void OnTestStart(const ::testing::TestInfo&) override {
        while (glGetError() != GL_NO_ERROR) {
        }
        GlState::Invalidate();
        Errors.clear();
    }
    // Runs before the result printer, while the test is still current, so
    // the failure is attributed to the test that caused the errors.
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const std::string& error : TakeGlErrors()) ADD_FAILURE() << "unexpected GL error: " << error;
    }
};

// Fails a test that changed what the program writes into the checkout when
// run from it: the generated-files folder (scene 8 writes a new height map
// and a noise picture there; a test doing so would leave the demo showing
// other terrain in scenes 1, 4 and 5, and IsolatedWorkspace keeps such tests
// apart), the screenshots F12 saves, and the benchmark's default CSV.
class CheckoutGuard : public ::testing::EmptyTestEventListener {
public:
    CheckoutGuard()
        : Watched{std::filesystem::absolute("Resources/Textures/Generated"), std::filesystem::absolute("screenshots"),
                  std::filesystem::absolute("benchmark.csv")} {}

private:
    // Name, size and time of last write of every watched file, the files of
    // a watched folder included; a folder itself counts as a file of size 0.
    using State = std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>>;

    State Current() const {
        State state;
        std::error_code error;
        auto note = [&](const std::filesystem::path& path) {
            const std::filesystem::file_status status = std::filesystem::status(path, error);
            if (std::filesystem::is_regular_file(status))
                state[path.string()] = {std::filesystem::file_size(path, error),
                                        std::filesystem::last_write_time(path, error)};
            else if (std::filesystem::is_directory(status))
                state[path.string()] = {0, {}};
        };
        for (const std::filesystem::path& path : Watched) {
            note(path);
            if (std::filesystem::is_directory(path, error))
                for (const auto& entry : std::filesystem::directory_iterator(path, error)) note(entry.path());
        }
        return state;
    }
    void OnTestStart(const ::testing::TestInfo&) override { Before = Current(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const State after = Current();
        for (const auto& [path, stamp] : after)
            if (auto before = Before.find(path); before == Before.end() || before->second != stamp)
                ADD_FAILURE() << "the test wrote " << path << " in the checkout";
        for (const auto& [path, stamp] : Before)
            if (!after.count(path)) ADD_FAILURE() << "the test removed " << path << " from the checkout";
    }

    std::vector<std::filesystem::path> Watched;
    State Before;
};

}  // namespace

ExpectGlErrors::ExpectGlErrors() : Start(Errors.size()) {}
ExpectGlErrors::~ExpectGlErrors() { Errors.resize(std::min(Start, Errors.size())); }

std::vector<std::string> ExpectGlErrors::Take() {
    std::vector<std::string> taken(Errors.begin() + static_cast<long>(std::min(Start, Errors.size())), Errors.end());
    Errors.resize(std::min(Start, Errors.size()));
    return taken;
}

std::vector<std::string> TakeGlErrors() {
    std::vector<std::string> taken;
    taken.swap(Errors);
    return taken;
}

std::vector<unsigned char> ReadFramePixels() {
    std::vector<unsigned char> pixels(1920u * 1080u * 4u);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1920, 1080, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void SaveFramePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height) {
    stbi_flip_vertically_on_write(1);
    stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4);
    stbi_flip_vertically_on_write(0);
}

namespace {
GLint LocationOf(const Shader& shader, const std::string& name) {
    return glGetUniformLocation(shader.Program, name.c_str());
}
}  // namespace

int UniformInt(const Shader& shader, const std::string& name) {
    int value = -1;
    glGetUniformiv(shader.Program, LocationOf(shader, name), &value);
    return value;
}

float UniformFloat(const Shader& shader, const std::string& name) {
    float value = -1.0f;
    glGetUniformfv(shader.Program, LocationOf(shader, name), &value);
    return value;
}

glm::vec3 UniformVec3(const Shader& shader, const std::string& name) {
    glm::vec3 value(-1.0f);
    glGetUniformfv(shader.Program, LocationOf(shader, name), &value.x);
    return value;
}

glm::mat4 UniformMat4(const Shader& shader, const std::string& name) {
    glm::mat4 value(-1.0f);
    glGetUniformfv(shader.Program, LocationOf(shader, name), &value[0][0]);
    return value;
}

GLint GlInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

void ResetSceneGlobals() { LeaveScene(); }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GlEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new GlErrorListener);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CheckoutGuard);
    return RUN_ALL_TESTS();
}
