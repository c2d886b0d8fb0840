// Image files and the file access every loader shares, without a GL context:
// what counts as a readable file, the size limits an image is refused by,
// cube faces brought to one format, and files replaced whole even when the
// program is ended by a signal part-way.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/Signals.h"
#include "gpu/Files.h"
#include "gpu/ImageFile.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder from mkdtemp, removed with the fixture.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, and the
        // string then holds the name of the folder made.
        std::string pattern = (fs::temp_directory_path() / "image_file_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override {
        // Most tests make no locked.png, so the permissions call may fail. The error code
        // overloads keep a failure in the clean-up from throwing.
        std::error_code ignored;
        fs::permissions(Dir / "locked.png", fs::perms::owner_all, ignored);
        fs::remove_all(Dir, ignored);
    }
    std::string Path(const std::string& name) const { return (Dir / name).string(); }
    fs::path Dir;
};

// ------------------------------------------------------------ what a loader may open

struct FileKind {
    std::string Name;
    std::function<void(const fs::path& dir)> Make;  // makes "f" in dir
    FileState State;
    std::string Reason;
};

// GoogleTest prints a parameter through this operator, so a failure shows the name of the row.
std::ostream& operator<<(std::ostream& out, const FileKind& k) { return out << k.Name; }

// TempFolder already derives from ::testing::Test, so the parameter comes from the interface
// class; TestWithParam would bring in a second Test base.
class FileKinds : public TempFolder, public ::testing::WithParamInterface<FileKind> {};

TEST_P(FileKinds, OnlyRegularFilesAreReadableAndTheReasonNamesWhatIsThere) {
    GetParam().Make(Dir);
    const FileCheck check = CheckRegularFile(Path("f"));
    EXPECT_EQ(check.State, GetParam().State);
    EXPECT_EQ(check.Reason, GetParam().Reason);
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Links are judged by what they lead to: one to a file is readable, one to a pipe is not, and one
// to nothing counts as missing. A loop is unreadable and not missing.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, FileKinds,
    ::testing::Values(FileKind{"Regular", [](const fs::path& d) { Write(d / "f", "x"); }, FileState::Readable, ""},
                      FileKind{"EmptyRegular", [](const fs::path& d) { Write(d / "f", ""); }, FileState::Readable, ""},
                      FileKind{"SymlinkToRegular",
                               [](const fs::path& d) {
                                   Write(d / "target", "x");
                                   fs::create_symlink(d / "target", d / "f");
                               },
                               FileState::Readable, ""},
                      FileKind{"Missing", [](const fs::path&) {}, FileState::Missing, "No such file or directory"},
                      FileKind{"DanglingSymlink", [](const fs::path& d) { fs::create_symlink(d / "nothing", d / "f"); },
                               FileState::Missing, "No such file or directory"},
                      FileKind{"Folder", [](const fs::path& d) { fs::create_directory(d / "f"); },
                               FileState::Unreadable, "Is a directory"},
                      FileKind{"NamedPipe", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "f").c_str(), 0600), 0); },
                               FileState::Unreadable, "not a regular file"},
                      FileKind{"SymlinkToNamedPipe",
                               [](const fs::path& d) {
                                   // A failed ASSERT returns from this lambda only, so the test
                                   // body would still run its checks after it.
                                   ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
                                   fs::create_symlink(d / "pipe", d / "f");
                               },
                               FileState::Unreadable, "not a regular file"},
                      FileKind{"SymlinkLoop",
                               [](const fs::path& d) {
                                   // f leads to g and g back to f. Creating a link does not
                                   // require its target to exist, so the first call succeeds.
                                   fs::create_symlink(d / "g", d / "f");
                                   fs::create_symlink(d / "f", d / "g");
                               },
                               FileState::Unreadable, "Too many levels of symbolic links"},
                      FileKind{"CharacterDevice", [](const fs::path& d) { fs::create_symlink("/dev/null", d / "f"); },
                               FileState::Unreadable, "not a regular file"}),
    [](const ::testing::TestParamInfo<FileKind>& kind) { return kind.param.Name; });

using Images = TempFolder;

TEST_F(Images, AFileWithoutReadPermissionIsUnreadable) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    Write(Dir / "locked.png", "x");
    fs::permissions(Dir / "locked.png", fs::perms::none);
    const FileCheck check = CheckRegularFile(Path("locked.png"));
    EXPECT_EQ(check.State, FileState::Unreadable);
    EXPECT_EQ(check.Reason, "Permission denied");
}

// Opening a pipe for reading blocks until a writer comes. If the decoder
// opened it, this helper would be the writer that lets it go on, after a
// while, and say so.
class PipeRescuer {
public:
    explicit PipeRescuer(std::string path)
        : Path(std::move(path)), Thread([this] {
              // Waits up to 50 * 100 ms = 5 s, looking at Done on each turn so that a test that
              // finishes early is not held up.
              for (int k = 0; k < 50 && !Done; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
              if (Done) return;
              // Set before the open, so that it is already true when the blocked reader continues.
              Rescued = true;
              // Opening the write end completes the reader's blocked open, and closing it again
              // gives the reader end of file.
              const int fd = ::open(Path.c_str(), O_WRONLY);
              if (fd >= 0) ::close(fd);
          }) {}
    ~PipeRescuer() {
        // Done must be set before the join, or the destructor would sit through the whole wait and
        // the thread would then open the pipe.
        Done = true;
        Thread.join();
    }
    std::string Path;
    std::atomic<bool> Done{false}, Rescued{false};
    // Members are initialised in the order they are declared. The thread starts at once and uses
    // Path, Done and Rescued, so it has to stay last.
    std::thread Thread;
};

TEST_F(Images, ANamedPipeIsUnreadableWithoutBeingOpened) {
    ASSERT_EQ(::mkfifo(Path("sky.png").c_str(), 0600), 0);
    PipeRescuer rescuer(Path("sky.png"));
    DecodedImage image;
    // All three readers are tried on the same pipe, since each could block by opening it. The size
    // functions report failure as 0 by 0.
    EXPECT_EQ(DecodeImage(Path("sky.png"), true, 8192, image), DecodeResult::Unreadable);
    EXPECT_EQ(ImageHeaderSize(Path("sky.png")), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(PngDeclaredSize(Path("sky.png")), (std::pair<int, int>{0, 0}));
    EXPECT_FALSE(rescuer.Rescued) << "the pipe was opened and blocked";
}

TEST_F(Images, AFolderIsUnreadable) {
    fs::create_directory(Dir / "space.jpg");
    DecodedImage image;
    EXPECT_EQ(DecodeImage(Path("space.jpg"), true, 8192, image), DecodeResult::Unreadable);
    EXPECT_EQ(ImageHeaderSize(Path("space.jpg")), (std::pair<int, int>{0, 0}));
}

TEST_F(Images, AGreyAlphaImageDecodesToRgbaAndItsHeaderGivesItsSize) {
    const int width = 64, height = 16;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 2, 200);
    // The file is written as PNG under a .jpg name, so decoding it shows that the contents decide
    // the format and not the extension. Two components per pixel are grey and alpha.
    ASSERT_TRUE(stbi_write_png(Path("space.jpg").c_str(), width, height, 2, pixels.data(), width * 2));
    EXPECT_EQ(ImageHeaderSize(Path("space.jpg")), (std::pair<int, int>{width, height}));
    EXPECT_EQ(ImageSizeProblem(width, height, 8192), "");
    DecodedImage image;
    ASSERT_EQ(DecodeImage(Path("space.jpg"), true, 8192, image), DecodeResult::Ok);
    // Grey and alpha are widened to RGBA: 64 * 16 * 2 = 2048 bytes in the file's pixels become
    // 4096 decoded.
    EXPECT_EQ(image.Components, 4);
    EXPECT_EQ(image.Pixels.size(), static_cast<size_t>(width) * height * 4);
}

// ------------------------------------------------------------ the size limits

struct SizeCase {
    int Width, Height, MaxSide;
    std::string Problem;
};

TEST(ImageSizeProblem, NamesTheLimitThatFailed) {
    // The texel limit is 4096 * 4096 = 16777216, and reaching it exactly is allowed: 8192 * 2048
    // is the same number. One more column, 4097 * 4096 = 16781312, is refused. The 16384 by 4
    // image has only 65536 texels, so there the side limit alone refuses it.
    const std::vector<SizeCase> cases = {
        {8192, 2048, 8192, ""},
        {4096, 4096, 8192, ""},
        {1, 1, 8192, ""},
        {16384, 4, 8192, "the side limit is 8192"},
        {4, 16384, 8192, "the side limit is 8192"},
        {2048, 2, 1024, "the side limit is 1024"},
        {8192, 8192, 8192, "67108864 texels, the texel limit is 16777216"},
        {4097, 4096, 8192, "16781312 texels, the texel limit is 16777216"},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(ImageSizeProblem(c.Width, c.Height, c.MaxSide), c.Problem)
            << c.Width << "x" << c.Height << " within " << c.MaxSide;
}

// ------------------------------------------------------------ cube faces of one format

DecodedImage Face(int components, unsigned char value) {
    // A face is 2 by 2, so it has four texels and 4 * components bytes, all of one value.
    DecodedImage face;
    face.Width = face.Height = 2;
    face.Channels = components;
    face.Components = components;
    face.Pixels.assign(static_cast<size_t>(4 * components), value);
    return face;
}

TEST(CubeFaceFormats, OneFaceWithAlphaGivesEveryFaceAnOpaqueAlpha) {
    // Each face has its own value, so mixed-up faces would show. Only the third has alpha, and the
    // fifth is empty as if it had not been loaded.
    std::vector<DecodedImage> faces = {Face(3, 10), Face(3, 20), Face(4, 30), Face(3, 40), DecodedImage{}, Face(3, 60)};
    MatchFaceComponents(faces);
    for (size_t i = 0; i < faces.size(); ++i) {
        if (i == 4) {
            EXPECT_TRUE(faces[i].Pixels.empty()) << "a missing face stays missing";
            continue;
        }
        ASSERT_EQ(faces[i].Components, 4) << "face " << i;
        ASSERT_EQ(faces[i].Pixels.size(), 16u) << "face " << i;
        for (size_t t = 0; t < 4; ++t) {
            // Faces count from 0 and were filled with 10, 20, 30 and so on, so face 3 expects 10 *
            // (3 + 1) = 40.
            const unsigned char colour = i == 2 ? 30 : static_cast<unsigned char>(10 * (i + 1));
            EXPECT_EQ(faces[i].Pixels[t * 4], colour) << "face " << i;
            EXPECT_EQ(faces[i].Pixels[t * 4 + 2], colour) << "face " << i;
            // The face that came with alpha keeps its own 30, while the widened ones get 255.
            EXPECT_EQ(faces[i].Pixels[t * 4 + 3], i == 2 ? 30 : 255) << "face " << i;
        }
    }
}

TEST(CubeFaceFormats, FacesWithoutAlphaStayRgb) {
    std::vector<DecodedImage> faces(6, Face(3, 77));
    MatchFaceComponents(faces);
    for (const DecodedImage& face : faces) {
        EXPECT_EQ(face.Components, 3);
        // Four texels of three components stay 12 bytes: nothing is widened when no face has
        // alpha.
        EXPECT_EQ(face.Pixels, std::vector<unsigned char>(12, 77));
    }
}

// ------------------------------------------------------------ writing whole or not at all

using Writes = TempFolder;

TEST_F(Writes, AWritableFolderIsProbedWithoutLeavingAFile) {
    EXPECT_EQ(CheckWritable(Path("bench.csv")), std::nullopt);
    EXPECT_TRUE(fs::is_empty(Dir));
    // The probe reports the missing folder and does not create it.
    EXPECT_EQ(CheckWritable(Path("no/such/folder/bench.csv")), std::optional<std::string>("No such file or directory"));
    fs::create_directory(Dir / "taken");
    EXPECT_EQ(CheckWritable(Path("taken")), std::optional<std::string>("Is a directory"));
    EXPECT_EQ(fs::directory_iterator(Dir)->path().filename(), "taken") << "only the folder made above";
}

// A child process replaces `path` through a named pipe standing at its
// temporary name, so the write stops part-way until the test reads; the test
// ends it with `signal` there.
TEST_F(Writes, ASignalDuringAWriteRemovesTheTemporaryFileAndEndsAsTheSignalWould) {
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::string target = Path("PerlinMap.raw");
        // Written anew for each signal, so that the check at the end of the round compares against
        // a known old file.
        Write(target, "previous");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Installed after the fork, so the handlers exist in the child only and the test
            // program keeps its own.
            InstallSignalHandlers();
            // This must match the temporary name ReplaceFile builds, the target followed by .tmp
            // and the process id. Otherwise the write would go to an ordinary file and never stop
            // part-way.
            const std::string temporary = target + ".tmp" + std::to_string(static_cast<long>(::getpid()));
            // _exit leaves without running destructors or exit handlers, so the child does not
            // clean up or report on behalf of the test program it was forked from.
            if (::mkfifo(temporary.c_str(), 0600) != 0) ::_exit(3);
            // 1 << 20 is 1048576 bytes, far more than a Linux pipe holds by default (65536), so
            // the write blocks once the pipe is full.
            const std::vector<unsigned char> data(1 << 20, 0x5A);
            ReplaceFile(target, data.data(), data.size());
            ::_exit(4);  // the write cannot finish: nobody reads the whole of it
        }
        const std::string temporary = target + ".tmp" + std::to_string(static_cast<long>(child));
        int reader = -1;
        for (int k = 0; k < 200 && reader < 0; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Opening the pipe for reading waits in turn for the child to open it for writing. The
            // loop itself allows 200 * 20 ms = 4 s for the pipe to appear.
            if (fs::exists(temporary)) reader = ::open(temporary.c_str(), O_RDONLY);
        }
        ASSERT_GE(reader, 0) << "the child did not start writing";
        char some[16];
        // Getting bytes proves that the child is inside its write and not just about to start.
        // Sixteen bytes free too little room for it to finish.
        ASSERT_GT(::read(reader, some, sizeof some), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the child now waits in write()
        ::kill(child, signal);
        int status = 0;
        // The child is reaped while the reader is still open. Closing the reader first could end
        // the write with a broken pipe instead of the signal under test.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(reader);
        // The child has to die of the signal itself, as its parent would see without a handler. A
        // handler that called exit would fail here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_FALSE(fs::exists(temporary)) << "temporary file left behind";
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous");
    }
}

TEST(Signals, WritingToAClosedPipeIsLostOutputNotTheEnd) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    // The read end was closed before the fork, so neither process holds it and the child's write
    // has no reader.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstallSignalHandlers();
        // By default SIGPIPE would end the child inside write. With the handlers installed, write
        // has to return with EPIPE instead.
        const bool failed = ::write(ends[1], "line\n", 5) < 0 && errno == EPIPE;
        ::_exit(failed ? 0 : 5);
    }
    ::close(ends[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells the two failures apart: death by a signal fails here, while exit code 5 below means
    // that write did not report EPIPE.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
