/*
 * Covers the two steps of finding the resource root. The first turns working directory, executable
 * path and option into an ordered list of candidate folders, checked purely as strings; the second
 * picks the first candidate that really holds a Resources folder, checked on a temporary tree.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/TemporaryFolder.h"
#include "app/ResourceRoot.h"

namespace fs = std::filesystem;

namespace {

struct CandidateCase {
    const char* Name;
    std::string Executable;
    std::string Option;
    std::vector<std::string> Expected;
};

class ResourceRootSearch : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(ResourceRootSearch, ListsTheFoldersInSearchOrder) {
    const CandidateCase& c = GetParam();
    std::vector<std::string> got;
    for (const fs::path& p : ResourceRootCandidates("/work/here", c.Executable, c.Option)) got.push_back(p.string());
    EXPECT_EQ(got, c.Expected);
}

// A non-empty option replaces the whole search instead of being put in front. A relative one is
// joined to the working directory and its ".." is kept unresolved. At the filesystem root, folder
// and parent are both "/", which is listed once.
const CandidateCase Candidates[] = {
    {"WorkingDirThenExeFolderThenParent", "/repo/build/renderdemo", "", {"/work/here", "/repo/build", "/repo"}},
    {"ExecutableAtFilesystemRoot", "/renderdemo", "", {"/work/here", "/"}},
    {"UnknownExecutable", "", "", {"/work/here"}},
    {"OptionAloneAbsolute", "/repo/build/renderdemo", "/opt/demo", {"/opt/demo"}},
    {"OptionRelativeToWorkingDir", "/repo/build/renderdemo", "..", {"/work/here/.."}},
};

INSTANTIATE_TEST_SUITE_P(Search, ResourceRootSearch, ::testing::ValuesIn(Candidates),
                         [](const ::testing::TestParamInfo<CandidateCase>& row) {
                             // The test name is built from this, so each Name must be unique and
                             // free of spaces and punctuation.
                             return std::string(row.param.Name);
                         });

// A tree with Resources/ only in some folders, and a file named Resources in another.
class ResourceRootChoice : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Base / "none");
        fs::create_directories(Base / "file");
        std::ofstream(Base / "file/Resources") << "not a folder";
        fs::create_directories(Base / "repo/Resources");
        fs::create_directories(Base / "other/Resources");
    }
    // Must stay declared before Base, which is initialised from it.
    const TemporaryFolder Folder{"resource-root"};
    const fs::path Base = Folder.Path();
};

TEST_F(ResourceRootChoice, TakesTheFirstFolderHoldingAResourcesFolder) {
    EXPECT_EQ(FirstResourceRoot({Base / "none", Base / "file", Base / "repo", Base / "other"}), Base / "repo");
    EXPECT_EQ(FirstResourceRoot({Base / "other", Base / "repo"}), Base / "other");
}

TEST_F(ResourceRootChoice, NoneWhenNoCandidateHoldsAResourcesFolder) {
    // "missing" is never created: a path that does not exist is passed over like the others.
    EXPECT_EQ(FirstResourceRoot({Base / "none", Base / "file", Base / "missing"}), std::nullopt);
    EXPECT_EQ(FirstResourceRoot({}), std::nullopt);
}

}  // namespace
