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
