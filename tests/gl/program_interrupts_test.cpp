// The real program on a full disk, a closed output pipe and Escape in the
// middle of a benchmark: it says what failed and why, leaves the previous
// file whole and writes no cut or empty file.
//
// A full disk is stood in for by a file-size limit (RLIMIT_FSIZE, with the
// signal it raises ignored): every write past it fails with "File too large",
// as a write to a full disk fails with "No space left on device".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "Workspace.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

fs::path RepositoryRoot() { return fs::canonical(fs::path(RENDERDEMO_BINARY).parent_path().parent_path()); }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program as a child process in `folder`, its output (both streams)
// collected through a pipe, which no file-size limit touches.
class Program {
public:
    Program(const fs::path& folder, const std::vector<std::string>& args, long fileSizeLimit = -1) {
        int ends[2];
        if (::pipe(ends) != 0) return;
        Pid = ::fork();
        if (Pid == 0) {
            ::close(ends[0]);
            if (::chdir(folder.c_str()) != 0) ::_exit(120);
            const int none = ::open("/dev/null", O_RDONLY);
            ::dup2(none, 0);
            ::dup2(ends[1], 1);
            ::dup2(ends[1], 2);
            if (fileSizeLimit >= 0) {
                ::signal(SIGXFSZ, SIG_IGN);  // kept across exec: a write past the limit fails instead
                const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::setenv("LP_NUM_THREADS", "1", 1);
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            std::vector<char*> argv{const_cast<char*>(RENDERDEMO_BINARY)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(RENDERDEMO_BINARY, argv.data());
            ::_exit(121);
        }
        ::close(ends[1]);
        Reader = std::thread([this, fd = ends[0]] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
                const std::lock_guard<std::mutex> lock(Mutex);
                Text.append(buffer, static_cast<size_t>(n));
            }
            ::close(fd);
        });
    }
    ~Program() {
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
        if (Reader.joinable()) Reader.join();
    }

    bool Running() const { return Pid > 0; }

    void Signal(int number) const {
        if (Pid > 0) ::kill(Pid, number);
    }

    std::string Output() {
        const std::lock_guard<std::mutex> lock(Mutex);
        return Text;
    }

    // Waits until the output holds `text`, or the program is gone.
    bool WaitFor(const std::string& text, std::chrono::seconds limit) {
        for (const auto end = Clock::now() + limit; Clock::now() < end;) {
            if (Output().find(text) != std::string::npos) return true;
            if (Pid <= 0 || ::waitpid(Pid, &Status, WNOHANG) == Pid) {
                Pid = -1;
                return Output().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string Window(std::chrono::seconds limit) {
        for (const auto end = Clock::now() + limit; Clock::now() < end && Pid > 0;) {
            std::string id = Shell("xdotool search --pid " + std::to_string(Pid) + " 2>/dev/null | head -n 1");
            id = id.substr(0, id.find('\n'));
            if (!id.empty()) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return "";
    }

    // The exit status, 128 + the signal that ended it, or -1 when it had to be killed.
    int Wait(std::chrono::seconds limit) {
        for (const auto end = Clock::now() + limit; Pid > 0 && Clock::now() < end;) {
            if (::waitpid(Pid, &Status, WNOHANG) == Pid) {
                Pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (Pid > 0) return -1;
        if (Reader.joinable()) Reader.join();
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    }

private:
    pid_t Pid = -1;
    int Status = 0;
    std::thread Reader;
    std::mutex Mutex;
    std::string Text;
};

class ProgramInterrupts : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "program_interrupts_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
    }
    void TearDown() override { fs::remove_all(Folder); }

    std::vector<std::string> FilesIn(const fs::path& folder) const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored)) names.push_back(entry.path().filename());
        return names;
    }

    fs::path Folder;
};

const std::chrono::seconds Limit(300);

TEST_F(ProgramInterrupts, BenchmarkCsvOnAFullDiskKeepsThePreviousCsvAndSaysWhy) {
    const fs::path csv = Folder / "bench.csv";
    std::ofstream(csv) << "previous run\n";
    // The header alone is longer than the limit.
    Program program(RepositoryRoot(), {"--benchmark", "--frames", "2", "--scenes", "6", "--csv", csv.string()}, 100);
    EXPECT_EQ(program.Wait(Limit), 1) << program.Output();
    EXPECT_NE(program.Output().find("Benchmark: could not write " + csv.string() + ": File too large"),
              std::string::npos)
        << program.Output();
    EXPECT_EQ(ReadFile(csv), "previous run\n");
    EXPECT_EQ(FilesIn(Folder), std::vector<std::string>{"bench.csv"}) << "a temporary file was left";
}

// A CSV path the run cannot write: the reason, before any scene is timed,
// and whatever stands at the path left as it was.
struct UnwritableCsv {
    const char* Name;
    const char* Path;  // within the test's folder
    void (*Make)(const fs::path& csv);
    const char* Reason;
};

class UnwritableCsvPath : public ProgramInterrupts, public ::testing::WithParamInterface<UnwritableCsv> {};

TEST_P(UnwritableCsvPath, IsReportedBeforeAnySceneIsTimed) {
    const fs::path csv = Folder / GetParam().Path;
    GetParam().Make(csv);
    const std::vector<std::string> before = FilesIn(Folder);
    Program program(RepositoryRoot(), {"--benchmark", "--frames", "2", "--scenes", "6,7", "--csv", csv.string()});
    EXPECT_EQ(program.Wait(Limit), 1) << program.Output();
    const std::string output = program.Output();
    EXPECT_NE(output.find("Benchmark: cannot write " + csv.string() + ": " + GetParam().Reason), std::string::npos)
        << output;
    EXPECT_EQ(output.find("  scene 6"), std::string::npos) << "a scene was timed first\n" << output;
    EXPECT_EQ(FilesIn(Folder), before);
}

const UnwritableCsv UnwritableCsvs[] = {
    {"NoSuchFolder", "no-such-folder/bench.csv", [](const fs::path&) {}, "No such file or directory"},
    {"AFolder", "bench.csv",
     [](const fs::path& csv) {
         fs::create_directory(csv);
         std::ofstream(csv / "inside.txt") << "kept\n";
     },
     "Is a directory"},
};

INSTANTIATE_TEST_SUITE_P(Csv, UnwritableCsvPath, ::testing::ValuesIn(UnwritableCsvs),
                         [](const auto& row) { return std::string(row.param.Name); });

// An existing CSV, read-only too, is replaced whole, as any file in a
// folder the run may write: renamed over, never written into.
TEST_F(ProgramInterrupts, ASuccessfulRunReplacesAnExistingCsvWhole) {
    const fs::path csv = Folder / "bench.csv";
    std::ofstream(csv) << std::string(100000, 'x') << "\n";
    fs::permissions(csv, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Program program(RepositoryRoot(), {"--benchmark", "--frames", "2", "--scenes", "6", "--csv", csv.string()});
    EXPECT_EQ(program.Wait(Limit), 0) << program.Output();
    const std::string written = ReadFile(csv);
    EXPECT_EQ(written.rfind("scene,title,", 0), 0u) << written.substr(0, 200);
    EXPECT_NE(written.find("\n6,"), std::string::npos) << written.substr(0, 400);
    EXPECT_EQ(written.find('x' + std::string("xxxxxxxx")), std::string::npos) << "the previous contents are left";
    EXPECT_EQ(FilesIn(Folder), std::vector<std::string>{"bench.csv"}) << "a temporary file was left";
}

TEST_F(ProgramInterrupts, EscapeDuringABenchmarkLeavesTheUnfinishedSceneOutAndSaysSo) {
    const fs::path csv = Folder / "bench.csv";
    Program program(RepositoryRoot(), {"--benchmark", "--frames", "100000", "--scenes", "6,7", "--csv", csv.string()});
    ASSERT_TRUE(program.WaitFor("Benchmark: ", Limit)) << program.Output();
    const std::string window = program.Window(Limit);
    ASSERT_FALSE(window.empty()) << program.Output();
    std::this_thread::sleep_for(std::chrono::seconds(3));  // well into scene 6's frames
    Shell("xdotool key --window " + window + " Escape 2>/dev/null");
    EXPECT_EQ(program.Wait(Limit), 1) << program.Output();
    const std::string output = program.Output();
    EXPECT_NE(output.find("Benchmark interrupted during scene 6, which is left out: 0 of 2 scenes timed"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("  scene 6: median"), std::string::npos) << output;
    const std::string written = ReadFile(csv);
    EXPECT_EQ(written.rfind("scene,title,", 0), 0u) << written;
    EXPECT_EQ(written.find("\n6,"), std::string::npos) << "the unfinished scene has a row\n" << written;
}

TEST_F(ProgramInterrupts, F12OnAFullDiskReportsTheReasonAndLeavesNoFile) {
    // A resource root of the test's own: the program changes into it, so
    // its screenshots/ is where a cut picture would be left.
    const IsolatedWorkspace root("f12-full-disk");
    const fs::path screenshots = root.Root / "screenshots";
    Program program(Folder, {"--scene", "6", "--resources", root.Root.string()}, 1000);
    const std::string window = program.Window(Limit);
    ASSERT_FALSE(window.empty()) << program.Output();
    std::string output;
    // Pressed again until answered: a press while the scene is still being built can be lost.
    for (const auto end = Clock::now() + Limit; Clock::now() < end && program.Running();) {
        Shell("xdotool key --window " + window + " F12 2>/dev/null");
        if (program.WaitFor("Screenshot", std::chrono::seconds(5))) break;
    }
    output = program.Output();
    EXPECT_NE(output.find("Screenshot failed: could not write "), std::string::npos) << output;
    EXPECT_NE(output.find(": File too large"), std::string::npos) << output;
    EXPECT_EQ(output.find("Screenshot saved"), std::string::npos) << output;
    EXPECT_TRUE(fs::is_directory(screenshots)) << "the program saves its pictures elsewhere";
    EXPECT_TRUE(FilesIn(screenshots).empty()) << "a cut or empty picture was left";
    Shell("xdotool key --window " + window + " Escape 2>/dev/null");
    EXPECT_EQ(program.Wait(Limit), 0) << program.Output();
}

// SIGINT or SIGTERM while the program draws its frames or times a benchmark:
// it ends as the signal ends a program, leaving no file behind, temporary
// or cut (the benchmark's CSV is written only at its end).
struct Interruption {
    const char* Name;
    int Number;
    bool Benchmark;
};

class SignalDuringTheRun : public ProgramInterrupts, public ::testing::WithParamInterface<Interruption> {};

TEST_P(SignalDuringTheRun, EndsAsTheSignalDoesAndLeavesNoFile) {
    const IsolatedWorkspace root("signal-during-the-run");
    const std::vector<std::string> args =
        GetParam().Benchmark ? std::vector<std::string>{"--benchmark",
                                                        "--frames",
                                                        "100000",
                                                        "--scenes",
                                                        "6",
                                                        "--csv",
                                                        (Folder / "bench.csv").string(),
                                                        "--resources",
                                                        root.Root.string()}
                             : std::vector<std::string>{"--scene", "6", "--resources", root.Root.string()};
    Program program(Folder, args);
    ASSERT_FALSE(program.Window(Limit).empty()) << program.Output();
    if (GetParam().Benchmark) {
        ASSERT_TRUE(program.WaitFor("Benchmark: ", Limit)) << program.Output();
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));  // frames of scene 6 drawn
    program.Signal(GetParam().Number);
    EXPECT_EQ(program.Wait(Limit), 128 + GetParam().Number) << program.Output();
    EXPECT_TRUE(FilesIn(Folder).empty()) << "a file was left in the working folder";
    EXPECT_FALSE(fs::exists(root.Root / "screenshots"));
    EXPECT_FALSE(fs::exists(root.Root / "benchmark.csv"));
}

const Interruption Interruptions[] = {
    {"SigintInTheFrameLoop", SIGINT, false},
    {"SigtermInTheFrameLoop", SIGTERM, false},
    {"SigintDuringABenchmark", SIGINT, true},
    {"SigtermDuringABenchmark", SIGTERM, true},
};

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringTheRun, ::testing::ValuesIn(Interruptions),
                         [](const auto& row) { return std::string(row.param.Name); });

TEST(ClosedPipe, OutputToAClosedPipeIsLostWithoutEndingTheProgram) {
    // As `renderdemo --help | head -0`: the reader is gone before the first line.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(ends[1], 1);
        ::execl(RENDERDEMO_BINARY, RENDERDEMO_BINARY, "--help", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    ::close(ends[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
