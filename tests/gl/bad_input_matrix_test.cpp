// Runs the real program on a damaged copy of Resources/, one damaged file per
// row: the program must print the fixed (or mended) message, keep running
// and still build another scene, write nothing outside the generated-files
// folder, and report no sanitizer error (in the sanitized build).
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fcntl.h>
#include <regex.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TemporaryFolder.h"
#include "TestFiles.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// ---------------------------------------------------------------- damage

using Damage = std::function<void(const fs::path& resources)>;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

Damage Missing(std::string file) {
    return [file](const fs::path& r) { fs::remove(r / file); };
}
Damage Empty(std::string file) {
    return [file](const fs::path& r) { WriteFile(r / file, ""); };
}
// The first half of the file (or the first `bytes` bytes).
Damage Truncated(std::string file, size_t bytes = 0) {
    return [file, bytes](const fs::path& r) {
        const std::string all = ReadFile(r / file);
        WriteFile(r / file, all.substr(0, bytes ? bytes : all.size() / 2));
    };
}
// All but the last `bytes` bytes: a file that ends before its closing lines.
Damage CutShort(std::string file, size_t bytes) {
    return [file, bytes](const fs::path& r) {
        const std::string all = ReadFile(r / file);
        WriteFile(r / file, all.substr(0, all.size() > bytes ? all.size() - bytes : 0));
    };
}
// As many random bytes as the file had (fixed seed: every run is the same).
Damage Random(std::string file) {
    return [file](const fs::path& r) {
        const size_t size = std::max<size_t>(fs::file_size(r / file), 64);
        std::mt19937 generator(1234);
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
        WriteFile(r / file, bytes);
    };
}
Damage Folder(std::string file) {
    return [file](const fs::path& r) {
        fs::remove_all(r / file);
        fs::create_directory(r / file);
        WriteFile(r / file / "inside.txt", "a folder where a file belongs\n");
    };
}
// A named pipe with no writer: opening it for reading would wait for ever.
Damage Fifo(std::string file) {
    return [file](const fs::path& r) {
        fs::remove_all(r / file);
        ASSERT_EQ(::mkfifo((r / file).c_str(), 0644), 0);
    };
}
// Two symlinks pointing at each other.
Damage SymlinkLoop(std::string file) {
    return [file](const fs::path& r) {
        fs::remove_all(r / file);
        fs::create_symlink(r / (file + ".loop"), r / file);
        fs::create_symlink(r / file, r / (file + ".loop"));
    };
}
Damage Text(std::string file, std::string text) {
    return [file, text](const fs::path& r) { WriteFile(r / file, text); };
}
// A PNG of the given size and channel count, grey ramp content.
Damage Png(std::string file, int width, int height, int channels) {
    return [=](const fs::path& r) {
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * channels);
        for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<unsigned char>(k * 7);
        ASSERT_TRUE(stbi_write_png((r / file).c_str(), width, height, channels, pixels.data(), width * channels));
    };
}
Damage Jpg(std::string file, int width, int height) {
    return [=](const fs::path& r) {
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3, 128);
        ASSERT_TRUE(stbi_write_jpg((r / file).c_str(), width, height, 3, pixels.data(), 90));
    };
}
// A PNG whose header declares width x height (colour type 0: grey, 2: RGB);
// the image data is never reached.
Damage PngHeaderOnly(std::string file, unsigned width, unsigned height, char colourType) {
    return [=](const fs::path& r) { WriteFile(r / file, PngHeaderBytes(width, height, colourType)); };
}

// ---------------------------------------------------------------- the table

constexpr const char* Gun = "Models/Flintlock/Gun.obj";
constexpr const char* Sky = "Textures/Cubemaps/MountainOutpost/";

struct BadInput {
    std::string Name;
    Damage Apply;
    std::vector<int> Scenes;               // entered in order; the first by --scene
    std::vector<std::string> Expect;       // extended regular expressions the output must match
    int ExitCode = 0;                      // 1: a rejected OBJ ends the program
    std::vector<std::string> Absent = {};  // regular expressions the output must not match
    std::vector<std::string> Once = {};    // plain texts the output holds exactly once
    long PeakMiB = 1536;                   // bound on the program's peak resident memory
};

std::ostream& operator<<(std::ostream& out, const BadInput& c) { return out << c.Name; }

// AddressSanitizer keeps freed blocks in a 256 MiB quarantine, so a
// sanitized program's peak stands up to that much higher (the ten-sphere
// case once peaked at 1029 MiB against its 1024 there). Ten decodes of its
// image instead of one would still go far past either bound.
#if defined(__SANITIZE_ADDRESS__)
constexpr long SanitizerQuarantineMiB = 256;
#else
constexpr long SanitizerQuarantineMiB = 0;
#endif

const std::string AnyJpg = R"(Resources/Textures/Generated/-?[0-9]+\.jpg)";

// Every line an undamaged run of the scenes below prints (the "Undamaged"
// row checks it): the software-renderer notice and the scene kit's notices
// of uniforms a shader leaves out. A row that expects no message of its own
// (a silent row) prints nothing else either: a new "OpenGL error" or
// "failed" line fails it.
const std::vector<std::string> UndamagedLines = {
    R"(^Software renderer \(.*\): every pixel is shaded on the CPU, so frames will be slow, .*$)",
    R"(^uniform '(CameraPos|Model)' not found in shader$)",
};

std::vector<BadInput> Cases() {
    const std::string compile = "Error compiling shader: Resources/Shaders/";
    const std::string link = "Error linking shader program: ";
    const std::string heightFail = "ERROR: Height map failed to load: ";
    const std::string fontFail = "Freetype Error: Filed to Load Font: Resources/Fonts/ARIAL.ttf";
    const std::string noGlyphs = R"(FreeType Error: Font has no visible glyphs \(damaged or truncated\?\): )"
                                 "Resources/Fonts/ARIAL.ttf";
    const std::string objReject = "TinyObjReader: face index out of range in Resources/Models/Flintlock/Gun.obj";
    auto face = [](const char* name) { return std::string(Sky) + name; };
    auto cube = [](const char* name) { return std::string("Resources/Textures/Cubemaps/MountainOutpost/") + name; };
    const std::string notRegular = ": not a regular file";
    return {
        // Nothing damaged, in every scene a silent row below enters.
        {"Undamaged", [](const fs::path&) {}, {0, 1, 2, 6, 7, 9}, {}},

        // Shaders: every stage kind, missing, empty, truncated, random, and link failures.
        // A missing file compiles as empty text, which the compiler rejects;
        // the failed vertex stage leaves the GL error line behind.
        {"VertexShaderMissing",
         Missing("Shaders/Skybox.vs"),
         {7},
         {"^" + compile + "Skybox.vs\n", "OpenGL error: GL_INVALID_VALUE"}},
        {"FragmentShaderEmpty", Empty("Shaders/Text.fs"), {7}, {compile + "Text.fs"}},
        {"FragmentShaderTruncated", CutShort("Shaders/Terrain.fs", 2), {7}, {compile + "Terrain.fs"}},
        {"VertexShaderRandom", Random("Shaders/Default.vs"), {5}, {compile + "Default.vs"}},
        {"GeometryShaderRandom", Random("Shaders/Particle.gs"), {2}, {compile + "Particle.gs"}},
        {"ComputeShaderTruncated", Truncated("Shaders/Particle.cs"), {3}, {compile + "Particle.cs"}},
        {"FragmentShaderLinkFailure",
         Text("Shaders/GradientColoring.fs",
              "#version 460 core\nin vec3 NoSuchVarying;\nout vec4 FragColor;\n"
              "void main() { FragColor = vec4(NoSuchVarying, 1.0); }\n"),
         {8},
         {link + "Resources/Shaders/Default.vs, Resources/Shaders/GradientColoring.fs"}},
        // Not a file: named, and then the failure of an empty stage.
        {"FragmentShaderNamedPipe",
         Fifo("Shaders/GradientColoring.fs"),
         {8},
         {"cannot read Resources/Shaders/GradientColoring.fs" + notRegular, compile + "GradientColoring.fs"}},
        {"FragmentShaderFolder",
         Folder("Shaders/Text.fs"),
         {7},
         {"cannot read Resources/Shaders/Text.fs: Is a directory", compile + "Text.fs"}},
        {"VertexShaderSymlinkLoop",
         SymlinkLoop("Shaders/Skybox.vs"),
         {7},
         {"cannot read Resources/Shaders/Skybox.vs: Too many levels of symbolic links", compile + "Skybox.vs"}},
        {"VertexShaderWithoutMainLinkFailure",
         Text("Shaders/Particle.vs", "#version 460 core\nvoid Helper() {}\n"),
         {2},
         {link + "Resources/Shaders/Particle.vs, Resources/Shaders/Particle.gs, Resources/Shaders/Particle.fs"}},

        // 2D textures: the failure is silent and samples black.
        {"TextureMissing", Missing("Textures/fire.png"), {2}, {}},
        {"TextureEmpty", Empty("Textures/snowflake.png"), {2}, {}},
        {"TextureTruncated", Truncated("Textures/space.jpg"), {0}, {}},
        {"TextureRandom", Random("Textures/BigBird.jpg"), {9}, {}},
        {"TextureOneChannel", Png("Textures/fire.png", 128, 128, 1), {2}, {}},
        {"TextureTwoChannels", Png("Textures/snowflake.png", 128, 128, 2), {2}, {}},
        {"TextureFourChannelsOddWidth", Png("textures/Grass_Dark.png", 13, 7, 4), {7}, {}},
        {"TextureTheGlRejects",
         PngHeaderOnly("textures/Stone.png", 20000, 20000, 0),
         {7},
         {R"(Texture too large: Resources/textures/Stone.png \(20000x20000, the side limit is [0-9]+\))"}},
        {"TextureOverTheDecodersGigabyte",
         PngHeaderOnly("textures/Snow.png", 20000, 20000, 2),
         {7},
         {R"(Texture too large: Resources/textures/Snow.png \(20000x20000, the side limit is [0-9]+\))"}},
        {"TextureOverTheSaneBound",
         PngHeaderOnly("textures/Dirt_Dark.png", 16384, 16384, 2),
         {7},
         {R"(Texture too large: Resources/textures/Dirt_Dark.png \(16384x16384, the side limit is 8192\))"}},
        {"TextureOverTheTexelBound",
         PngHeaderOnly("textures/Dirt_Light.png", 8192, 4096, 2),
         {7},
         {R"(Texture too large: Resources/textures/Dirt_Light.png \(8192x4096, 33554432 texels, the texel limit )"
          R"(is 16777216\))"}},
        // Ten spheres and their image: one decoded copy, one message.
        {"TextureOfTenSpheresDecodedOnce",
         Png("Textures/space.jpg", 8192, 2048, 2),
         {9, 0},
         {},
         0,
         {"Texture too large"},
         {},
         1024},
        {"TextureOfTenSpheresTooLargeSaidOnce",
         PngHeaderOnly("Textures/space.jpg", 16384, 64, 0),
         {9},
         {},
         0,
         {},
         {"Texture too large: Resources/Textures/space.jpg (16384x64, the side limit is 8192)\n"}},
        {"TextureNamedPipe",
         Fifo("Textures/BigBird.jpg"),
         {9},
         {"cannot read Resources/Textures/BigBird.jpg" + notRegular}},
        {"TextureFolder",
         Folder("Textures/fire.png"),
         {2},
         {"cannot read Resources/Textures/fire.png: Is a directory"}},

        // Cube faces: the sky goes black, the message names the face.
        {"CubeFaceMissing", Missing(face("Up.jpg")), {7}, {"Missing CubeMap texture " + cube("Up.jpg")}},
        {"CubeFaceEmpty", Empty(face("Down.jpg")), {7}, {"Missing CubeMap texture " + cube("Down.jpg")}},
        {"CubeFaceRandom", Random(face("Back.jpg")), {7}, {"Missing CubeMap texture " + cube("Back.jpg")}},
        {"CubeFaceOtherSize",
         Jpg(face("Left.jpg"), 256, 256),
         {7},
         {"CubeMap face " + cube("Left.jpg") + R"( has the wrong size \(256x256, the other faces are 512x512\))"}},
        {"CubeFaceNotSquare",
         Jpg(face("Front.jpg"), 512, 256),
         {7},
         {"CubeMap face " + cube("Front.jpg") + R"( is not square \(512x256\))"}},
        // A face with alpha among faces without: all are uploaded as RGBA, so the cube map is complete.
        {"CubeFaceWithAlpha", Png(face("Up.jpg"), 512, 512, 4), {7}, {}, 0, {"OpenGL error", "CubeMap"}},
        {"CubeFaceNamedPipe",
         Fifo(face("Right.jpg")),
         {7},
         {"cannot read " + cube("Right.jpg") + notRegular},
         0,
         {"Missing CubeMap texture"}},
        {"CubeFaceSymlinkLoop",
         SymlinkLoop(face("Down.jpg")),
         {7},
         {"cannot read " + cube("Down.jpg") + ": Too many levels of symbolic links"},
         0,
         {"Missing CubeMap texture"}},

        // The model and its material.
        {"ObjMissing", Missing(Gun), {6}, {"TinyObjReader: Cannot open file"}, 1},
        {"ObjNamedPipe",
         Fifo(Gun),
         {6},
         {"TinyObjReader: cannot read Resources/Models/Flintlock/Gun.obj" + notRegular},
         1},
        {"MtlNamedPipe",
         Fifo("Models/Flintlock/Gun.mtl"),
         {6},
         {"cannot read Resources/Models/Flintlock/Gun.mtl" + notRegular}},
        {"ObjEmpty", Empty(Gun), {6}, {}},
        {"ObjTruncated", Truncated(Gun), {6}, {}},
        {"ObjRandom", Random(Gun), {6}, {"TinyObjReader: Failed parse"}, 1},
        {"ObjIndexPastTheEnd", Text(Gun, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99\n"), {6}, {objReject}, 1},
        {"ObjNegativeIndexBeforeTheStart", Text(Gun, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -99\n"), {6}, {objReject}, 1},
        {"ObjNonFiniteCoordinates",
         Text(Gun, "v 1e999 -1e999 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"),
         {6},
         {R"(TinyObjReader: 2 non-finite number\(s\) replaced by 0 in Resources/Models/Flintlock/Gun.obj)"}},
        {"ObjFaceOf300Corners",
         [](const fs::path& r) {
             std::string text;
             for (int k = 0; k < 300; ++k)
                 text += "v " + std::to_string(std::cos(k * 0.0209439510239)) + " " +
                         std::to_string(std::sin(k * 0.0209439510239)) + " 0\n";
             text += "f";
             for (int k = 1; k <= 300; ++k) text += " " + std::to_string(k);
             WriteFile(r / Gun, text + "\n");
         },
         {6},
         {}},
        {"ObjDeclaresMillionsButIsTruncated",
         Text(Gun,
              "# 5000000 vertices, 10000000 faces\nmtllib Gun.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
              "f 4999998 4999999 5000000\nv 0.5 0."),
         {6},
         {objReject},
         1},
        {"MtlMissing", Missing("Models/Flintlock/Gun.mtl"), {6}, {R"(TinyObjReader: .*Gun\.mtl)"}},
        {"MtlRandom",
         Random("Models/Flintlock/Gun.mtl"),
         {6},
         {R"(^TinyObjReader: material \[ 'GunMaterial' \] not found in \.mtl$)"}},
        {"MtlDiffuseImageMissing", Missing("Models/Flintlock/Gun_Diffuse.png"), {6}, {}},

        // The font.
        {"FontMissing", Missing("Fonts/ARIAL.ttf"), {7}, {fontFail}},
        {"FontNamedPipe",
         Fifo("Fonts/ARIAL.ttf"),
         {7},
         {"cannot read Resources/Fonts/ARIAL.ttf" + notRegular, fontFail}},
        {"FontEmpty", Empty("Fonts/ARIAL.ttf"), {7}, {fontFail}},
        {"FontTruncated", Truncated("Fonts/ARIAL.ttf", 50000), {7}, {noGlyphs}},
        {"FontRandom", Random("Fonts/ARIAL.ttf"), {7}, {fontFail}},

        // Height files: a short or long file loads; a folder fails.
        {"HeightmapMissing", Missing("Textures/Heightmap.raw"), {7}, {heightFail + "Resources/Textures/Heightmap.raw"}},
        {"HeightmapShort", Truncated("Textures/Heightmap.raw", 1000), {7}, {}},
        {"HeightmapEmpty", Empty("Textures/Heightmap.raw"), {7}, {}},
        {"HeightmapOversized",
         [](const fs::path& r) { WriteFile(r / "Textures/Heightmap.raw", std::string(1 << 20, '\x40')); },
         {7},
         {}},
        {"HeightmapFolder",
         Folder("Textures/Heightmap.raw"),
         {7},
         {"cannot read Resources/Textures/Heightmap.raw: Is a directory",
          heightFail + "Resources/Textures/Heightmap.raw"}},
        {"HeightmapNamedPipe",
         Fifo("Textures/Heightmap.raw"),
         {7},
         {"cannot read Resources/Textures/Heightmap.raw" + notRegular,
          heightFail + "Resources/Textures/Heightmap.raw"}},
        {"PerlinMapShort", Truncated("Textures/Generated/PerlinMap.raw", 1000), {1}, {}},
        {"PerlinMapEmpty", Empty("Textures/Generated/PerlinMap.raw"), {1}, {}},
        {"PerlinMapOversized",
         [](const fs::path& r) { WriteFile(r / "Textures/Generated/PerlinMap.raw", std::string(1 << 20, '\x90')); },
         {1},
         {}},
        {"PerlinMapFolder",
         Folder("Textures/Generated/PerlinMap.raw"),
         {1, 8},
         {heightFail + "Resources/Textures/Generated/PerlinMap.raw",
          "ERROR: Could not write Resources/Textures/Generated/PerlinMap.raw: Is a directory"}},

        // Scene 8's writes.
        {"GeneratedFolderMissing",
         [](const fs::path& r) { fs::remove_all(r / "Textures/Generated"); },
         {8},
         {"ERROR: Could not write " + AnyJpg + ": No such file or directory",
          "ERROR: Could not write Resources/Textures/Generated/PerlinMap.raw: No such file or directory",
          heightFail + "Resources/Textures/Generated/PerlinMap.raw"}},
        {"GeneratedFolderIsAFile",
         [](const fs::path& r) {
             fs::remove_all(r / "Textures/Generated");
             WriteFile(r / "Textures/Generated", "not a folder");
         },
         {8},
         {"ERROR: Could not write " + AnyJpg + ": Not a directory",
          "ERROR: Could not write Resources/Textures/Generated/PerlinMap.raw: Not a directory"}},
    };
}

// ---------------------------------------------------------------- running the program

// POSIX extended regular expression search.
// ^ and $ match at the start and end of every line of the output.
bool Matches(const std::string& text, const std::string& pattern) {
    regex_t compiled;
    if (::regcomp(&compiled, pattern.c_str(), REG_EXTENDED | REG_NOSUB | REG_NEWLINE) != 0) {
        ADD_FAILURE() << "bad pattern " << pattern;
        return false;
    }
    const bool found = ::regexec(&compiled, text.c_str(), 0, nullptr, 0) == 0;
    ::regfree(&compiled);
    return found;
}

// Bytes the process has read from files so far (0 once it is gone). A scene
// reads its shaders, images and meshes while it is built and nothing after.
long long BytesRead(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// Running, not merely waiting to be reaped.
bool Alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string id, name, state;
    return stat >> id >> name >> state && state != "Z";
}

// Every regular file under `root` except the generated-files folder, with size and time.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Snapshot(const fs::path& root) {
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
    const fs::path generated = root / "Resources/Textures/Generated";
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == generated) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        std::error_code ec;  // a symlink loop has no status, a pipe no size worth reading
        if (it->is_regular_file(ec))
            files[it->path().string()] = {it->file_size(), it->last_write_time()};
        else
            files[it->path().string()] = {0, fs::file_time_type{}};
    }
    return files;
}

std::vector<fs::path> JpegsIn(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".jpg") found.push_back(entry.path());
    return found;
}

class BadInputMatrix : public ::testing::TestWithParam<BadInput> {
protected:
    static bool Sanitized() { return std::string(RENDERDEMO_BINARY).find("sanitize") != std::string::npos; }
    static double Slowness() { return Sanitized() ? 4.0 : 1.0; }

    void SetUp() override {
        Root = UniqueTemporaryFolder("bad-input-" + std::string(GetParam().Name));
        // A private copy: every file may be damaged. Only the generator's
        // noise map is taken from the generated-files folder.
        const fs::path source = fs::current_path() / "Resources";
        fs::copy(source, Root / "Resources", fs::copy_options::recursive);
        const fs::path generated = Root / "Resources/Textures/Generated";
        fs::remove_all(generated);
        fs::create_directory(generated);
        fs::copy_file(source / "Textures/Generated/PerlinMap.raw", generated / "PerlinMap.raw");
    }
    void TearDown() override {
        if (Pid > 0 && Alive(Pid)) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
        if (!HasFailure())
            fs::remove_all(Root);
        else
            std::printf("workspace kept for inspection: %s\n", Root.c_str());
    }

    pid_t Start(int scene) {
        const std::string out = (Root / "out.log").string();
        const std::string binary = RENDERDEMO_BINARY;
        const std::string sceneText = std::to_string(scene);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(Root.c_str()) != 0) ::_exit(120);
            const int log = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int none = ::open("/dev/null", O_RDONLY);
            ::dup2(none, 0);
            ::dup2(log, 1);
            ::dup2(log, 2);
            ::setenv("LP_NUM_THREADS", "1", 1);
            // The GL driver leaves allocations behind when the window library
            // unloads it at exit; leak checking of the program itself is left
            // to the suppression file once it names the driver precisely.
            ::setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0", 1);
            ::setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1", 1);
            ::execl(binary.c_str(), binary.c_str(), "--scene", sceneText.c_str(), static_cast<char*>(nullptr));
            ::_exit(121);
        }
        return pid;
    }

    std::string Output() const { return ReadFile(Root / "out.log"); }

    // Waits until the process has read nothing for `quiet` (it finished
    // building its scene) or is gone.
    void WaitUntilSettled(std::chrono::milliseconds quiet, std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        long long last = BytesRead(Pid);
        auto since = Clock::now();
        while (Clock::now() < end && Alive(Pid)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const long long now = BytesRead(Pid);
            if (now != last) {
                last = now;
                since = Clock::now();
            } else if (Clock::now() - since >= quiet) {
                return;
            }
        }
    }

    // Holds digit `scene` down until the program has started building that
    // scene: scene 8 shows itself by writing (or failing to write) its JPEG,
    // every other scene by reading its files.
    bool EnterByKey(int scene, std::chrono::seconds limit) {
        const fs::path generated = Root / "Resources/Textures/Generated";
        const size_t jpegs = JpegsIn(generated).size();
        const long long before = BytesRead(Pid);
        const std::string key = std::to_string(scene);
        const auto end = Clock::now() + limit;
        auto pressed = Clock::now() - std::chrono::seconds(10);
        bool entered = false;
        while (!entered && Clock::now() < end && Alive(Pid)) {
            // Pressed again every second: a press sent while the window is
            // still being set up can be lost, and holding changes nothing.
            if (Clock::now() - pressed >= std::chrono::seconds(1)) {
                Shell("xdotool keydown --window " + Window + " " + key + " 2>/dev/null");
                pressed = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (scene == 8)
                entered =
                    JpegsIn(generated).size() > jpegs || Output().find("ERROR: Could not write") != std::string::npos;
            else
                entered = BytesRead(Pid) - before >= 64 * 1024;
        }
        Shell("xdotool keyup --window " + Window + " " + key + " 2>/dev/null");
        return entered;
    }

    // Exit status, or -1 when the process had to be killed.
    int WaitForExit(std::chrono::seconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            rusage usage{};
            const pid_t done = ::wait4(Pid, &status, WNOHANG, &usage);
            if (done == Pid) {
                Pid = -1;
                PeakKiB = usage.ru_maxrss;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
        Pid = -1;
        return -1;
    }

    fs::path Root;
    pid_t Pid = -1;
    std::string Window;
    long PeakKiB = 0;
};

TEST_P(BadInputMatrix, MessageKeepsRunningAndWritesOnlyGeneratedFiles) {
    const BadInput& c = GetParam();
    const auto limit = std::chrono::seconds(static_cast<int>(90 * Slowness()));
    c.Apply(Root / "Resources");
    if (HasFatalFailure()) return;
    const auto before = Snapshot(Root);

    Pid = Start(c.Scenes.front());
    ASSERT_GT(Pid, 0);
    if (c.ExitCode != 0) {
        // A rejected model ends the program while its first scene is built.
        EXPECT_EQ(WaitForExit(limit), c.ExitCode) << Output();
    } else {
        const auto end = Clock::now() + limit;
        while (Window.empty() && Alive(Pid) && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Window = Shell("xdotool search --pid " + std::to_string(Pid) + " 2>/dev/null | head -n 1");
            Window = Window.substr(0, Window.find('\n'));
        }
        ASSERT_FALSE(Window.empty()) << "no window\n" << Output();

        // After the damaged scenes, another one: the noise scene (it shows
        // when it is entered), or the particle scene when the noise scene
        // itself reads the damaged file.
        std::vector<int> scenes = c.Scenes;
        scenes.push_back(std::find(scenes.begin(), scenes.end(), 8) == scenes.end() ? 8 : 2);
        for (size_t k = 1; k < scenes.size(); ++k) {
            // Entering the noise scene shows in its files; any other scene is
            // seen by what it reads, so the previous one must be done reading.
            if (scenes[k] != 8) WaitUntilSettled(std::chrono::milliseconds(static_cast<int>(1500 * Slowness())), limit);
            ASSERT_TRUE(EnterByKey(scenes[k], limit)) << "scene " << scenes[k] << " was not entered\n" << Output();
        }
        // Escape is handled at the next event poll, after the frame that is
        // building (and then drawing) the last scene has finished.
        ASSERT_TRUE(Alive(Pid)) << "the program ended early\n" << Output();
        Shell("xdotool key --window " + Window + " Escape 2>/dev/null");
        EXPECT_EQ(WaitForExit(limit), 0) << Output();
    }

    const std::string output = Output();
    for (const std::string& pattern : c.Expect)
        EXPECT_TRUE(Matches(output, pattern)) << "missing: " << pattern << "\n" << output;
    for (const std::string& pattern : c.Absent)
        EXPECT_FALSE(Matches(output, pattern)) << "present: " << pattern << "\n" << output;
    for (const std::string& text : c.Once) {
        const size_t first = output.find(text);
        EXPECT_NE(first, std::string::npos) << "missing: " << text << "\n" << output;
        if (first != std::string::npos) {
            EXPECT_EQ(output.find(text, first + 1), std::string::npos) << "more than once: " << text << "\n" << output;
        }
    }
    if (c.Expect.empty() && c.Absent.empty() && c.Once.empty()) {
        std::istringstream lines(output);
        std::string unexpected;
        for (std::string line; std::getline(lines, line);)
            if (std::none_of(UndamagedLines.begin(), UndamagedLines.end(),
                             [&](const std::string& pattern) { return Matches(line, pattern); }))
                unexpected += line + "\n";
        EXPECT_TRUE(unexpected.empty()) << "lines an undamaged run does not print:\n" << unexpected;
    }
    for (const char* report : {"ERROR: AddressSanitizer", "runtime error", "ERROR: LeakSanitizer"})
        EXPECT_EQ(output.find(report), std::string::npos) << output;

    const auto after = Snapshot(Root);
    std::vector<std::string> changed;
    for (const auto& [path, stamp] : after) {
        if (path == (Root / "out.log").string()) continue;
        const auto found = before.find(path);
        if (found == before.end() || found->second != stamp) changed.push_back(path);
    }
    EXPECT_TRUE(changed.empty()) << "written outside the generated-files folder: " << changed.front();

    // An image the GL would reject is refused before it is decoded.
    EXPECT_LT(PeakKiB, (c.PeakMiB + SanitizerQuarantineMiB) * 1024) << "peak resident memory " << PeakKiB << " KiB";
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfFile, BadInputMatrix, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BadInput>& row) { return row.param.Name; });

}  // namespace
