/*
 * Finds a folder that contains Resources/ and makes it the process's working directory.
 * EnterResourceRoot reads the process's own paths, passes them through the candidate list and the
 * search, and changes directory only when the winner is a different folder. Building the list is
 * plain path arithmetic, while the search queries the file system.
 */
#include "app/ResourceRoot.h"

#include <ostream>
#include <system_error>

namespace fs = std::filesystem;

std::vector<fs::path> ResourceRootCandidates(const fs::path& workingDir, const fs::path& executable,
                                             const std::string& resourcesOption) {
    // An absolute option replaces workingDir in the join: from /work, "data" gives /work/data but
    // "/data" gives /data.
    if (!resourcesOption.empty()) return {workingDir / resourcesOption};
    std::vector<fs::path> candidates{workingDir};
    if (!executable.empty()) {
        const fs::path folder = executable.parent_path();
        candidates.push_back(folder);
        // "/" is its own parent, so the comparison keeps it from being listed twice. For
        // /repo/build/renderdemo the list gains /repo/build and then /repo.
        if (folder.has_parent_path() && folder.parent_path() != folder) candidates.push_back(folder.parent_path());
    }
    return candidates;
}

std::optional<fs::path> FirstResourceRoot(const std::vector<fs::path>& candidates) {
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        // With the error code, a folder that cannot be examined counts as a miss instead of
        // throwing.
        if (fs::is_directory(candidate / "Resources", ec)) return candidate;
    }
    return std::nullopt;
}

bool EnterResourceRoot(const std::string& resourcesOption, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    const fs::path workingDir = fs::current_path(ec);
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);  // empty when unknown
    // ec still holds the result of read_symlink here, so a failed lookup just drops the
    // executable's folders.
    const std::optional<fs::path> root =
        FirstResourceRoot(ResourceRootCandidates(workingDir, ec ? fs::path() : executable, resourcesOption));
    if (!root) {
        if (resourcesOption.empty())
            err << "No Resources/ folder in the working directory or beside the program: run renderdemo from the "
                   "repository root, or pass --resources DIR (the folder that holds Resources/)."
                << std::endl;
        else
            err << "No Resources/ folder in " << resourcesOption
                << ": --resources DIR names the folder that holds Resources/." << std::endl;
        return false;
    }
    const fs::path chosen = fs::weakly_canonical(*root, ec);
    // Compares the folders themselves, not their spelling, so a symlinked path to the current
    // folder succeeds without a message.
    if (fs::equivalent(chosen, workingDir, ec)) return true;
    fs::current_path(chosen, ec);
    if (ec) {
        err << "Cannot enter the resource root " << chosen.string() << ": " << ec.message() << std::endl;
        return false;
    }
    if (resourcesOption.empty())
        out << "No Resources/ folder in the working directory; using the one in " << chosen.string() << std::endl;
    else
        out << "Using the resources in " << chosen.string() << std::endl;
    return true;
}
