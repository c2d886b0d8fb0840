// The noise scene's two files: a write that cannot finish names the file and
// the reason, and leaves the previous map whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "../support/TemporaryFolder.h"
#include "terrain/FileManager.h"

namespace fs = std::filesystem;

namespace {

const std::string Folder = "Resources/Textures/Generated";
const std::string OldMap(262144, '\x11');  // the map of an earlier run

// A regular expression matching `text` literally.
std::string Literal(const std::string& text) {
    std::string pattern;
    for (const char c : text) {
        if (std::strchr(".^$|()[]{}*+?\\", c)) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteOldMap() { std::ofstream(Folder + "/PerlinMap.raw", std::ios::binary) << OldMap; }

// Mounts a tmpfs of `options` on the generated-files folder; false when the
// system refuses (no privilege, no mount namespace).
bool MountTmpfs(const std::string& options, unsigned long flags = 0) {
    return ::mount("tmpfs", Folder.c_str(), "tmpfs", flags, options.c_str()) == 0;
}

struct WriteFailure {
    std::string Name;
    // Prepares the folder in the working directory; returns a reason to skip the case.
    std::function<std::optional<std::string>()> Prepare;
    std::string Reason;       // strerror text expected in both messages
    long FileSizeLimit = 0;   // RLIMIT_FSIZE for the writing process, 0: none
    bool OldMapStays = true;  // an earlier map exists and must survive
};

std::ostream& operator<<(std::ostream& out, const WriteFailure& c) { return out << c.Name; }

class NoiseFileFailures : public ::testing::TestWithParam<WriteFailure> {
protected:
    void SetUp() override {
        Previous = fs::current_path();
        fs::create_directories(Root / "Resources/Textures");
        fs::current_path(Root);
    }
    void TearDown() override {
        ::umount2(Folder.c_str(), MNT_DETACH);  // harmless when nothing is mounted
        std::error_code ignored;
        fs::permissions(Folder, fs::perms::owner_all, ignored);
        fs::current_path(Previous);
    }
    const TemporaryFolder Files{"noise-file-failures"};
    const fs::path Root = Files.Path();
    fs::path Previous;
};

// Writes both files in a child process (the file-size limit must not touch
// the test) whose standard output goes to standard error, where the death
// test matches it; the child exits 0 when both writes reported failure.
[[noreturn]] void WriteBothAndExit(long fileSizeLimit) {
    ::dup2(2, 1);
    if (fileSizeLimit > 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Noise, so that the JPEG is large too (a flat map compresses to a few KiB).
    std::vector<unsigned char> map(512 * 512);
    unsigned state = 1;
    for (unsigned char& byte : map) byte = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 24);
    const FileManager files;
    const bool jpg = files.WriteJpg("1700000000", map);
    const bool raw = files.WriteRaw("PerlinMap", map);
    std::fflush(stdout);
    std::_Exit(!jpg && !raw ? 0 : 1);
}

TEST_P(NoiseFileFailures, EachFailedWriteNamesFileAndReasonAndTheOldMapSurvives) {
    const WriteFailure& c = GetParam();
    if (const std::optional<std::string> skip = c.Prepare()) GTEST_SKIP() << *skip;

    // Forked where it stands: the folder prepared above is what the child writes to.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string expected = "ERROR: Could not write Resources/Textures/Generated/1700000000.jpg: " + c.Reason +
                                 "\nERROR: Could not write Resources/Textures/Generated/PerlinMap.raw: " + c.Reason +
                                 "\n";
    EXPECT_EXIT(WriteBothAndExit(c.FileSizeLimit), ::testing::ExitedWithCode(0),
                ::testing::ContainsRegex(Literal(expected)));

    if (c.OldMapStays) {
        EXPECT_TRUE(ReadAll(Folder + "/PerlinMap.raw") == OldMap) << "the previous map is not intact";
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(Folder))
            if (entry.path().filename() != "PerlinMap.raw") left.push_back(entry.path().filename());
        EXPECT_TRUE(left.empty()) << "left behind: " << left.front();
    }
}

std::vector<WriteFailure> Failures() {
    return {
        {"MissingFolder", [] { return std::optional<std::string>(); }, "No such file or directory", 0, false},
        {"FileInTheFolderPlace",
         [] {
             std::ofstream(Folder) << "not a folder";
             return std::optional<std::string>();
         },
         "Not a directory", 0, false},
        {"ReadOnlyFolder",
         []() -> std::optional<std::string> {
             fs::create_directory(Folder);
             if (::geteuid() != 0) {
                 WriteOldMap();
                 fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
                 return std::nullopt;
             }
             // Permissions do not stop root: a read-only mount does.
             if (!MountTmpfs("size=1m"))
                 return "running as root, where permissions do not stop writes, and mounting a read-only "
                        "file system was refused: " +
                        std::string(std::strerror(errno));
             WriteOldMap();
             if (::mount("tmpfs", Folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") != 0)
                 return "remounting read-only was refused: " + std::string(std::strerror(errno));
             return std::nullopt;
         },
         ::geteuid() != 0 ? "Permission denied" : "Read-only file system"},
        {"FullDiskTmpfs",
         []() -> std::optional<std::string> {
             fs::create_directory(Folder);
             // Room for the old map and a little more: neither new file fits.
             if (!MountTmpfs("size=272k"))
                 return "mounting a small tmpfs was refused (" + std::string(std::strerror(errno)) +
                        "); the file-size-limit case covers a write that runs out of room";
             WriteOldMap();
             return std::nullopt;
         },
         "No space left on device"},
        {"FileSizeLimitReached",
         [] {
             fs::create_directory(Folder);
             WriteOldMap();
             return std::optional<std::string>();
         },
         "File too large", 4096},
    };
}

INSTANTIATE_TEST_SUITE_P(NoiseScene, NoiseFileFailures, ::testing::ValuesIn(Failures()),
                         [](const ::testing::TestParamInfo<WriteFailure>& row) { return row.param.Name; });

TEST(ReplaceFile, ReplacesTheWholeFileAndLeavesNoTemporaryName) {
    const TemporaryFolder files("replace-file");
    const fs::path& dir = files.Path();
    const fs::path path = dir / "map.raw";
    std::ofstream(path, std::ios::binary) << std::string(1000, 'a');
    const std::string fresh = "new contents";
    EXPECT_EQ(ReplaceFile(path.string(), reinterpret_cast<const unsigned char*>(fresh.data()), fresh.size()),
              std::nullopt);
    EXPECT_EQ(ReadAll(path), fresh);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
