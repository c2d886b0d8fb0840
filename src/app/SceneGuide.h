#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

// A named camera pose that shows a scene's technique clearly: where the eye
// stands and the point it looks at.
struct Viewpoint {
    std::string Name;
    glm::vec3 Eye{0.0f};
    glm::vec3 Target{0.0f, 0.0f, -1.0f};
};

// What the panel's "Guide" section tells a learner about one scene. A scene
// declares it in its `Guide(SceneGuide&)` hook, beside its settings, so the
// texts live with the code they describe; the panel only draws them.
struct SceneGuide {
    // How the technique works and what the scene's passes do, in the order
    // they run, named as the Passes table names them.
    std::string HowItWorks;
    // Concrete things to try, each tied to a control or key of the scene.
    std::vector<std::string> Tries;
    // Camera poses that show the technique; the panel adds "Start view".
    std::vector<Viewpoint> Viewpoints;

    SceneGuide& How(std::string text);
    SceneGuide& Try(std::string text);
    SceneGuide& View(std::string name, glm::vec3 eye, glm::vec3 target);
};

// One file of a scene's code and what it does there.
struct SourceNote {
    std::string Path;  // from the checkout's root: "src/scenes/...", "shaders/..."
    std::string Role;
};

// The first sentence of a shader source's leading comment (the comment lines
// right after `#version`, or at the top of a shared part), without the
// "----" rules some parts put round their heading; empty when the source
// starts without a comment.
std::string ShaderRole(const std::string& source);

// The source file under shaders/ that the build expanded into `expandedPath`
// ("Resources/Shaders/Terrain.fs" gives "shaders/Terrain.fs").
std::string ShaderSourcePath(const std::string& expandedPath);

// The shared parts a source includes (`#include "X.glsl"`), in order, once each.
std::vector<std::string> IncludedParts(const std::string& source);

// Every file under shaders/ the given expanded stage files come from: each
// stage once, then each shared part the stages include once, each with its
// role. `readSource` reads a file under shaders/ ("" when it cannot).
template <typename ReadSource>
std::vector<SourceNote> ShaderSourceNotes(const std::vector<std::string>& expandedPaths, ReadSource&& readSource) {
    std::vector<SourceNote> stages, parts;
    auto seen = [](const std::vector<SourceNote>& notes, const std::string& path) {
        for (const SourceNote& note : notes)
            if (note.Path == path) return true;
        return false;
    };
    for (const std::string& expanded : expandedPaths) {
        const std::string path = ShaderSourcePath(expanded);
        if (seen(stages, path)) continue;
        const std::string text = readSource(path);
        stages.push_back({path, ShaderRole(text)});
        for (const std::string& part : IncludedParts(text)) {
            const std::string partPath = "shaders/" + part;
            if (!seen(parts, partPath)) parts.push_back({partPath, ShaderRole(readSource(partPath))});
        }
    }
    stages.insert(stages.end(), parts.begin(), parts.end());
    return stages;
}
