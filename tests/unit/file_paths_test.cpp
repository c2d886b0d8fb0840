// What a writer does with each kind of thing its path can name: the
// benchmark CSV (CheckWritable before timing, ReplaceFile after), F12's PNG
// (ReplaceFile) and scene 8's RAW and JPEG (FileManager). A device or pipe is
// written in place and stays what it was, a symlink is followed and stays a
// link, a read-only file and a folder are refused; and the temporary files a
// killed writer leaves are tidied by the next write into their folder.
// Device nodes are the test's own, made with mknod in its own folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../support/TemporaryFolder.h"
#include "gpu/Files.h"
#include "terrain/FileManager.h"

namespace fs = std::filesystem;

namespace {

using Result = std::optional<std::string>;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const std::string Fresh = "fresh contents\n";

Result Replace(const std::string& path) {
    return ReplaceFile(path, reinterpret_cast<const unsigned char*>(Fresh.data()), Fresh.size());
}

// The user nobody, for the cases that need a user who is not root.
constexpr uid_t Nobody = 65534;

// Runs `body` in a child process as the user nobody (when the test runs as
// root) and returns its exit status' code; -1 when the child could not drop
// its privileges.
int AsNobody(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::getuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)) ::_exit(125);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 125) return -1;
    return WEXITSTATUS(status);
}

// ------------------------------------------------------------ one table over the kinds of path

struct PathCase {
    const char* Name;
    // Makes the thing at `path` in `folder`; false when this machine cannot.
    std::function<bool(const fs::path& folder, const fs::path& path)> Make;
    Result Written;  // what ReplaceFile returns
    Result Checked;  // what CheckWritable returns
    // What must hold afterwards.
    std::function<void(const fs::path& folder, const fs::path& path)> After;
};

bool Node(const fs::path& path, unsigned major, unsigned minor) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

void StaysACharacterDevice(const fs::path&, const fs::path& path) {
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "the device node was replaced";
}

// Only the path itself: no temporary file is left beside it.
void NothingElseIn(const fs::path& folder, std::size_t expected) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), expected) << ::testing::PrintToString(names);
}

const std::vector<PathCase>& PathCases() {
    static const std::vector<PathCase> cases{
        {"NullDevice",  // discards what is written
         [](const fs::path&, const fs::path& path) { return Node(path, 1, 3); }, std::nullopt, std::nullopt,
         [](const fs::path& folder, const fs::path& path) {
             StaysACharacterDevice(folder, path);
             NothingElseIn(folder, 1);
         }},
        {"FullDevice",  // fails with the device's own reason
         [](const fs::path&, const fs::path& path) { return Node(path, 1, 7); }, Result("No space left on device"),
         std::nullopt,
         [](const fs::path& folder, const fs::path& path) {
             StaysACharacterDevice(folder, path);
             NothingElseIn(folder, 1);
         }},
        {"SymlinkToAFile",  // the file is replaced in its own folder, the link stays
         [](const fs::path& folder, const fs::path& path) {
             fs::create_directory(folder / "elsewhere");
             WriteText(folder / "elsewhere" / "real.csv", "old");
             fs::create_symlink("elsewhere/real.csv", path);
             return true;
         },
         std::nullopt, std::nullopt,
         [](const fs::path& folder, const fs::path& path) {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path))) << "the link became a file";
             EXPECT_EQ(ReadAll(folder / "elsewhere" / "real.csv"), Fresh);
             NothingElseIn(folder, 2);
             NothingElseIn(folder / "elsewhere", 1);
         }},
        {"DanglingSymlink",  // the file it names is made
         [](const fs::path&, const fs::path& path) {
             fs::create_symlink("made.csv", path);
             return true;
         },
         std::nullopt, std::nullopt,
         [](const fs::path& folder, const fs::path& path) {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path)));
             EXPECT_EQ(ReadAll(folder / "made.csv"), Fresh);
             NothingElseIn(folder, 2);
         }},
        {"SymlinkLoop",  // refused with its reason; the links stay
         [](const fs::path& folder, const fs::path& path) {
             fs::create_symlink("other.csv", path);
             fs::create_symlink("out.csv", folder / "other.csv");
             return true;
         },
         Result("Too many levels of symbolic links"), Result("Too many levels of symbolic links"),
         [](const fs::path& folder, const fs::path& path) {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path)));
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "other.csv")));
             NothingElseIn(folder, 2);
         }},
        {"ReadOnlyFileAsRoot",  // root may write it, as opening it would; it stays read-only
         [](const fs::path&, const fs::path& path) {
             WriteText(path, "old");
             fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return ::geteuid() == 0;
         },
         std::nullopt, std::nullopt,
         [](const fs::path& folder, const fs::path& path) {
             EXPECT_EQ(ReadAll(path), Fresh);
             EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             NothingElseIn(folder, 1);
         }},
        {"Folder", [](const fs::path&, const fs::path& path) { return fs::create_directory(path); },
         Result("Is a directory"), Result("Is a directory"),
         [](const fs::path& folder, const fs::path& path) {
             EXPECT_TRUE(fs::is_directory(path));
             EXPECT_TRUE(fs::is_empty(path));
             NothingElseIn(folder, 1);
         }},
        {"NothingThere", [](const fs::path&, const fs::path&) { return true; }, std::nullopt, std::nullopt,
         [](const fs::path& folder, const fs::path& path) {
             EXPECT_EQ(ReadAll(path), Fresh);
             NothingElseIn(folder, 1);
         }},
    };
    return cases;
}

class PathKinds : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathKinds, ReplaceFileAndCheckWritableTreatThePathByItsKind) {
    const PathCase& row = GetParam();
    const TemporaryFolder folder("file-paths");
    const fs::path path = folder / "out.csv";
    if (!row.Make(folder.Path(), path)) GTEST_SKIP() << "this machine cannot make the case (not root?)";
    EXPECT_EQ(CheckWritable(path.string()), row.Checked);
    EXPECT_EQ(Replace(path.string()), row.Written);
    row.After(folder.Path(), path);
}

INSTANTIATE_TEST_SUITE_P(Writers, PathKinds, ::testing::ValuesIn(PathCases()),
                         [](const auto& row) { return std::string(row.param.Name); });

// A pipe is written in place: the reader gets the bytes, and the pipe stays a
// pipe. CheckWritable does not open it (an open and close would end what the
// reader sees, and with no reader it would block).
TEST(PathKindsPipe, APipeIsWrittenInPlaceAndCheckedWithoutOpeningIt) {
    const TemporaryFolder folder("file-paths");
    const fs::path pipe = folder / "out.csv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(CheckWritable(pipe.string()), std::nullopt);  // no reader: would block if opened
    std::string received;
    std::thread reader([&] { received = ReadAll(pipe); });
    EXPECT_EQ(Replace(pipe.string()), std::nullopt);
    reader.join();
    EXPECT_EQ(received, Fresh);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
    NothingElseIn(folder.Path(), 1);
}

// A file mode 444 whose owner is the user, in the user's own folder: renaming
// over it would succeed, but the user may not write it, so it is refused
// before anything is made, as opening it for writing would be.
TEST(PathKindsReadOnly, AReadOnlyFileIsRefusedForAUserWhoIsNotRoot) {
    const TemporaryFolder folder("file-paths");
    const fs::path mine = folder / "mine";
    fs::create_directory(mine);
    const fs::path path = mine / "ro.csv";
    WriteText(path, "old");
    ::chmod(path.c_str(), 0444);
    if (::getuid() == 0) {
        // Root's own folder is closed to others: let nobody in, and own the file.
        ::chmod(folder.Path().c_str(), 0711);
        ASSERT_EQ(::chown(mine.c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
    }
    const int code = AsNobody([&] {
        const int checked = CheckWritable(path.string()) == Result("Permission denied") ? 0 : 1;
        const int written = Replace(path.string()) == Result("Permission denied") ? 0 : 2;
        return checked | written;
    });
    if (code < 0) GTEST_SKIP() << "could not run a child as a user who is not root";
    EXPECT_EQ(code, 0) << "1: CheckWritable did not refuse, 2: ReplaceFile did not refuse";
    EXPECT_EQ(ReadAll(path), "old");
    NothingElseIn(mine, 1);
}

// ------------------------------------------------------------ scene 8's writers

// FileManager writes into Resources/Textures/Generated/ under the working
// directory: each row runs in a folder of its own.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : Previous(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(Previous); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path Previous;
};

TEST(PathKindsNoiseMaps, TheRawAndJpegWritersFollowTheSameRules) {
    const std::vector<unsigned char> map(FileManager::MapSize * FileManager::MapSize, 0x40);
    for (const char* extension : {".raw", ".jpg"}) {
        SCOPED_TRACE(extension);
        const TemporaryFolder folder("file-paths");
        const fs::path generated = folder / "Resources/Textures/Generated";
        fs::create_directories(generated / "Folder.raw");
        fs::create_directories(generated / "Folder.jpg");
        ASSERT_TRUE(Node(generated / (std::string("Null") + extension), 1, 3));
        ASSERT_TRUE(Node(generated / (std::string("Full") + extension), 1, 7));
        WriteText(folder / (std::string("real") + extension), "old");
        fs::create_symlink(folder / (std::string("real") + extension), generated / (std::string("Link") + extension));
        const InFolder here(folder.Path());
        const FileManager files;
        auto write = [&](const std::string& name) {
            return std::string(extension) == ".raw" ? files.WriteRaw(name, map) : files.WriteJpg(name, map);
        };
        EXPECT_TRUE(write("Null"));
        EXPECT_FALSE(write("Full"));
        EXPECT_FALSE(write("Folder"));
        EXPECT_TRUE(write("Link"));
        for (const char* device : {"Null", "Full"}) {
            struct stat status {};
            ASSERT_EQ(::lstat((generated / (std::string(device) + extension)).c_str(), &status), 0);
            EXPECT_TRUE(S_ISCHR(status.st_mode)) << device;
        }
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(generated / (std::string("Link") + extension))));
        EXPECT_GT(fs::file_size(folder / (std::string("real") + extension)), 1000u);
        NothingElseIn(generated, 5);
    }
}

// ------------------------------------------------------------ temporary files left by a killed writer

// A process id that is certainly gone: a child that has ended and been reaped.
pid_t DeadProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(StaleTemporaryFiles, TheNextWriteIntoAFolderRemovesADeadWritersFileAndKeepsALiveOne) {
    const TemporaryFolder folder("file-paths");
    const fs::path target = folder / "PerlinMap.raw";
    const pid_t dead = DeadProcess();
    // A live writer: a child that waits until the test is done.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t live = ::fork();
    if (live == 0) {
        ::close(ends[1]);
        char byte;
        (void)!::read(ends[0], &byte, 1);
        ::_exit(0);
    }
    ::close(ends[0]);
    struct Row {
        std::string Name;
        bool Kept;
    };
    const std::vector<Row> rows{
        {TemporaryName(target.string(), dead), false},
        {TemporaryName((folder / "PerlinMap.jpg").string(), dead), false},  // another file of the folder
        {TemporaryName(target.string(), live), true},
        {TemporaryName((folder / "PerlinMap.jpg").string(), ::getpid()), true},  // this process's own
        {(folder / "notes.tmp").string(), true},                                 // no process id
        {(folder / "notes.tmpx12").string(), true},
    };
    for (const Row& row : rows) WriteText(row.Name, "partial");
    EXPECT_EQ(Replace(target.string()), std::nullopt);
    for (const Row& row : rows) EXPECT_EQ(fs::exists(row.Name), row.Kept) << row.Name;
    EXPECT_EQ(ReadAll(target), Fresh);
    ::close(ends[1]);
    ::waitpid(live, nullptr, 0);
}

TEST(StaleTemporaryFiles, ALinkedFileIsTidiedInTheFolderItIsWrittenIn) {
    const TemporaryFolder folder("file-paths");
    fs::create_directory(folder / "real");
    const std::string left = TemporaryName((folder / "real" / "data.csv").string(), DeadProcess());
    WriteText(left, "partial");
    fs::create_symlink("real/data.csv", folder / "link.csv");
    EXPECT_EQ(Replace((folder / "link.csv").string()), std::nullopt);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(ReadAll(folder / "real" / "data.csv"), Fresh);
}

}  // namespace
