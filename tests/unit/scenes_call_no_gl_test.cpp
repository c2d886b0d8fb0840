// Scenes change GL state only through the engine (GlState and the scoped
// guards of src/gpu), so that no scene can leave state behind or make the
// state cache lie. Reads every scene source and fails on a direct gl* call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The source without comments and string literals, whose text may name GL calls.
std::string CodeOnly(const std::string& text) {
    std::string code;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            code += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            code += "\"\"";
        } else {
            code += text[i];
        }
    }
    return code;
}

// "file:line: call" for every gl* call in `code`.
std::vector<std::string> GlCalls(const std::string& file, const std::string& code) {
    static const std::regex call(R"(\bgl[A-Z][A-Za-z0-9]*\s*\()");
    std::vector<std::string> found;
    std::istringstream lines(code);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
        for (std::sregex_iterator it(line.begin(), line.end(), call), end; it != end; ++it)
            found.push_back(file + ":" + std::to_string(number) + ": " + it->str());
    return found;
}

TEST(ScenesCallNoGl, TheCheckFindsCallsOutsideCommentsAndStrings) {
    const std::string code = CodeOnly(
        "glEnable(GL_BLEND); // glDisable(x)\n"
        "auto s = \"glClear(\"; /* glFlush() */ GlState::UseProgram(0);\n"
        "  glUseProgram (0);\n");
    EXPECT_EQ(GlCalls("f", code), (std::vector<std::string>{"f:1: glEnable(", "f:3: glUseProgram ("}));
}

TEST(ScenesCallNoGl, NoSceneSourceCallsGlDirectly) {
    const std::filesystem::path folder = "src/scenes";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << "run from the repository root";
    std::vector<std::string> calls;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::vector<std::string> found = GlCalls(entry.path().string(), CodeOnly(text.str()));
        calls.insert(calls.end(), found.begin(), found.end());
        ++files;
    }
    EXPECT_GT(files, 10) << "the scene sources were not found";
    std::string list;
    for (const std::string& call : calls) list += "  " + call + "\n";
    EXPECT_TRUE(calls.empty()) << "scenes call GL directly; use GlState or a guard of src/gpu:\n" << list;
}

}  // namespace
