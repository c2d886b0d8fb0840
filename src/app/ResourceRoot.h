#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The resource root is the folder that holds Resources/; the scenes read
// "Resources/..." relative to the working directory, so the program makes the
// root its working directory.

// Folders to try, in order: the --resources folder alone when one is given,
// else the working directory, the executable's folder and that folder's parent.
std::vector<std::filesystem::path> ResourceRootCandidates(const std::filesystem::path& workingDir,
                                                          const std::filesystem::path& executable,
                                                          const std::string& resourcesOption);

// The first candidate with a Resources/ folder in it.
std::optional<std::filesystem::path> FirstResourceRoot(const std::vector<std::filesystem::path>& candidates);

// Finds the root for this process and makes it the working directory. Says
// which root was chosen when it is not the working directory (on `out`);
// when none is found prints one line on `err` and returns false.
bool EnterResourceRoot(const std::string& resourcesOption, std::ostream& out, std::ostream& err);
