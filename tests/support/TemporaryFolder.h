#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

// Makes a new folder under the system's temporary directory named
// "renderdemo-<label>-" and six characters mkdtemp picks, and returns its
// path; the caller removes it.
inline std::filesystem::path UniqueTemporaryFolder(const std::string& label) {
    std::string name = (std::filesystem::temp_directory_path() / ("renderdemo-" + label + "-XXXXXX")).string();
    if (!mkdtemp(name.data()))
        throw std::filesystem::filesystem_error("mkdtemp", name, std::error_code(errno, std::generic_category()));
    return name;
}

// A folder of a test's own made by UniqueTemporaryFolder, so two test runs
// on one machine never write the same file. It is removed with everything in it
// when the object goes, unless Keep() was called (for a picture that a
// failure message names).
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& label = "test") : Root(UniqueTemporaryFolder(label)) {}
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!Kept) std::filesystem::remove_all(Root, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return Root; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return Root / name; }
    // The path of `name` in the folder as text, for APIs that take a string.
    std::string File(const std::string& name) const { return (Root / name).string(); }
    void Keep() { Kept = true; }

private:
    std::filesystem::path Root;
    bool Kept = false;
};

// One folder for the whole test binary, for files that helpers shared by
// many tests write (height files, images): made on first use, removed when
// the binary exits.
inline const TemporaryFolder& RunFolder() {
    static const TemporaryFolder folder("run");
    return folder;
}
