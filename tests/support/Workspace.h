#pragma once

#include <filesystem>
#include <string>

#include "GlTestEnvironment.h"
#include "TemporaryFolder.h"

// A temporary folder of its own (labelled `name`), empty apart from
// Resources/Textures, that becomes the working directory once the derived
// workspace has filled it (Enter). On leaving it releases the scenes (they
// may hold files of the workspace), restores the previous working directory,
// and then the folder is removed.
struct TemporaryWorkingDirectory {
    explicit TemporaryWorkingDirectory(const std::string& name)
        : Previous(std::filesystem::current_path()), Folder(name), Root(Folder.Path()) {
        std::filesystem::create_directories(Root / "Resources/Textures");
    }
    ~TemporaryWorkingDirectory() {
        ResetSceneGlobals();
        std::filesystem::current_path(Previous);
    }
    TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
    TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;

    void Enter() const { std::filesystem::current_path(Root); }

    std::filesystem::path Previous;
    TemporaryFolder Folder;
    std::filesystem::path Root;
};

// A workspace whose Resources/ links the real shader, texture, font and sky
// folders, with an empty generated-files folder when asked for, so files a
// scene writes land there.
struct Workspace : TemporaryWorkingDirectory {
    explicit Workspace(const std::string& name, bool generatedFolder = false) : TemporaryWorkingDirectory(name) {
        namespace fs = std::filesystem;
        if (generatedFolder) fs::create_directory(Root / "Resources/Textures/Generated");
        for (const char* dir : {"Shaders", "textures", "Fonts", "Textures/Cubemaps"})
            fs::create_directory_symlink(Previous / "Resources" / dir, Root / "Resources" / dir);
        Enter();
    }
};

// A workspace whose Resources/ links everything of the checkout's except the
// generated-files folder, which is the workspace's own and starts with a
// copy of the checkout's height map. Every scene behaves as it does from the
// checkout, and what scene 8 writes (a new height map, a noise picture)
// stays out of the checkout, where the demo would otherwise show other
// terrain after the tests.
struct IsolatedWorkspace : TemporaryWorkingDirectory {
    explicit IsolatedWorkspace(const std::string& name) : TemporaryWorkingDirectory(name) {
        namespace fs = std::filesystem;
        fs::create_directory(Root / "Resources/Textures/Generated");
        for (const auto& entry : fs::directory_iterator(Previous / "Resources"))
            if (entry.path().filename() != "Textures")
                fs::create_directory_symlink(entry.path(), Root / "Resources" / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(Previous / "Resources/Textures"))
            if (entry.path().filename() != "Generated")
                fs::create_symlink(entry.path(), Root / "Resources/Textures" / entry.path().filename());
        fs::copy_file(Previous / "Resources/Textures/Generated/PerlinMap.raw",
                      Root / "Resources/Textures/Generated/PerlinMap.raw");
        Enter();
    }
};
