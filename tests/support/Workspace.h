#pragma once

#include <filesystem>
#include <string>

#include "GlTestEnvironment.h"

// A temporary working directory whose Resources/ links the real shader,
// texture, font and sky folders, with an empty generated-files folder when
// asked for, so files a scene writes land there. On leaving it releases the
// scenes (they may hold files of the workspace), restores the previous
// working directory and removes the workspace.
struct Workspace {
    explicit Workspace(const std::string& name, bool generatedFolder = false)
        : Previous(std::filesystem::current_path()), Root(std::filesystem::temp_directory_path() / name) {
        namespace fs = std::filesystem;
        fs::remove_all(Root);
        fs::create_directories(Root / "Resources/Textures");
        if (generatedFolder) fs::create_directory(Root / "Resources/Textures/Generated");
        for (const char* dir : {"Shaders", "textures", "Fonts", "Textures/Cubemaps"})
            fs::create_directory_symlink(Previous / "Resources" / dir, Root / "Resources" / dir);
        fs::current_path(Root);
    }
    ~Workspace() {
        ResetSceneGlobals();
        std::filesystem::current_path(Previous);
        std::filesystem::remove_all(Root);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    std::filesystem::path Previous, Root;
};

// A temporary working directory whose Resources/ links everything of the
// checkout's except the generated-files folder, which is the workspace's own
// and starts with a copy of the checkout's height map. Every scene behaves as
// it does from the checkout, and what scene 8 writes (a new height map, a
// noise picture) stays out of the checkout, where the demo would otherwise
// show other terrain after the tests. On leaving it releases the scenes,
// restores the previous working directory and removes the workspace.
struct IsolatedWorkspace {
    explicit IsolatedWorkspace(const std::string& name)
        : Previous(std::filesystem::current_path()), Root(std::filesystem::temp_directory_path() / name) {
        namespace fs = std::filesystem;
        fs::remove_all(Root);
        fs::create_directories(Root / "Resources/Textures/Generated");
        for (const auto& entry : fs::directory_iterator(Previous / "Resources"))
            if (entry.path().filename() != "Textures")
                fs::create_directory_symlink(entry.path(), Root / "Resources" / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(Previous / "Resources/Textures"))
            if (entry.path().filename() != "Generated")
                fs::create_symlink(entry.path(), Root / "Resources/Textures" / entry.path().filename());
        fs::copy_file(Previous / "Resources/Textures/Generated/PerlinMap.raw",
                      Root / "Resources/Textures/Generated/PerlinMap.raw");
        fs::current_path(Root);
    }
    ~IsolatedWorkspace() {
        ResetSceneGlobals();
        std::filesystem::current_path(Previous);
        std::filesystem::remove_all(Root);
    }
    IsolatedWorkspace(const IsolatedWorkspace&) = delete;
    IsolatedWorkspace& operator=(const IsolatedWorkspace&) = delete;

    std::filesystem::path Previous, Root;
};
