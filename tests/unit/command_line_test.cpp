/*
 * Runs argument lists through ParseCommandLine and compares the resulting action, settings or
 * error text, then checks what ReportCommandLine prints for help, version and errors. Most cases
 * are rows in tables, so a new option or rule is usually covered by adding a row. Together the
 * rows fix the grammar: values may follow a space or an equals sign, a fault gives a one-line
 * error, and some options are refused alone or in combination. Scene limits come from SceneCount()
 * in several rows, but others use literal ids such as 9 and 12 and depend on the size of the scene
 * table.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// One argv (without the program name) and what it must parse to. Fields not
// named by a case keep the defaults of an empty command line.
struct ParseCase {
    // Becomes part of the gtest name, so it must be unique within the table and made of letters,
    // digits or underscores, without spaces.
    const char* Name;
    std::vector<std::string> Args;
    CommandAction Action;
    int StartScene = 1;
    std::string ResourcesDir = "";
    bool Benchmark = false;
    int Frames = 10;
    // The full tour is what the parser must report whenever --scenes is absent, even on a line
    // without --benchmark.
    std::vector<int> Scenes = SceneTour();
    std::string Csv = "benchmark.csv";
    std::string ErrorPart = "";  // text the one-line error must contain
};

class CommandLineParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParsing, GivesTheActionAndSettings) {
    const ParseCase& c = GetParam();
    const CommandLine line = ParseCommandLine(c.Args);
    // Stops here on a wrong action, since the fields below would then be compared against settings
    // that do not apply. The parser's error text is printed to show why.
    ASSERT_EQ(line.Action, c.Action) << line.Error;
    if (c.Action == CommandAction::Error) {
        // An empty ErrorPart would match any text, because find("") returns 0, so an error row has
        // to name the part it expects.
        EXPECT_NE(line.Error.find(c.ErrorPart), std::string::npos) << line.Error;
        EXPECT_EQ(line.Error.find('\n'), std::string::npos) << "the error is one line";
        // Settings are not compared after an error, which is why error rows can leave Scenes as {}
        // although the default is the full tour.
        return;
    }
    EXPECT_TRUE(line.Error.empty());
    EXPECT_EQ(line.StartScene, c.StartScene);
    EXPECT_EQ(line.ResourcesDir, c.ResourcesDir);
    EXPECT_EQ(line.Benchmark, c.Benchmark);
    EXPECT_EQ(line.BenchmarkFrames, c.Frames);
    EXPECT_EQ(line.BenchmarkScenes, c.Scenes);
    EXPECT_EQ(line.CsvPath, c.Csv);
}

using A = CommandAction;
// Rows are filled by position, so an error row must spell out each default before ErrorPart, the
// last field. Arguments are read from left to right: --help before a bad option gives Help, while
// a bad option before --help gives the error. Whether --frames, --scenes and --csv have their
// --benchmark is settled independently of order, as BenchmarkOptionsBeforeFlag shows. A repeated
// --scene keeps the last value, whereas a --scenes list keeps its order and duplicates: "5,5"
// gives {5, 5}. Frames are accepted from 1 to 100000, with both limits and their outer neighbours
// covered.
const ParseCase Cases[] = {
    {"Empty", {}, A::Run},
    {"Help", {"--help"}, A::Help},
    {"ShortHelp", {"-h"}, A::Help},
    {"HelpWinsOverLaterFaults", {"--help", "--bogus"}, A::Help},
    {"Version", {"--version"}, A::Version},
    {"SceneSeparate", {"--scene", "4"}, A::Run, 4},
    {"SceneWithEquals", {"--scene=0"}, A::Run, 0},
    {"SceneNine", {"--scene", "9"}, A::Run, 9},
    {"SceneRepeatedKeepsLast", {"--scene", "3", "--scene", "7"}, A::Run, 7},
    {"Resources", {"--resources", "/opt/demo"}, A::Run, 1, "/opt/demo"},
    {"ResourcesAndScene", {"--resources=../x", "--scene", "2"}, A::Run, 2, "../x"},
    {"BenchmarkDefaults", {"--benchmark"}, A::Run, 1, "", true},
    {"BenchmarkAll",
     {"--benchmark", "--frames", "5", "--scenes", "1,4,3", "--csv", "out.csv"},
     A::Run,
     1,
     "",
     true,
     5,
     {1, 4, 3},
     "out.csv"},
    {"BenchmarkOptionsBeforeFlag", {"--frames=3", "--scenes=0", "--benchmark"}, A::Run, 1, "", true, 3, {0}},
    {"BenchmarkRepeatedScene", {"--benchmark", "--scenes", "5,5"}, A::Run, 1, "", true, 10, {5, 5}},
    {"BenchmarkMaxFrames", {"--benchmark", "--frames", "100000"}, A::Run, 1, "", true, 100000},
    {"UnknownOption", {"--bogus"}, A::Error, 1, "", false, 10, {}, "", "unknown option '--bogus'"},
    {"UnknownShortOption", {"-x"}, A::Error, 1, "", false, 10, {}, "", "unknown option '-x'"},
    {"PositionalArgument", {"4"}, A::Error, 1, "", false, 10, {}, "", "unexpected argument '4'"},
    {"SceneMissingValue", {"--scene"}, A::Error, 1, "", false, 10, {}, "", "--scene needs a value"},
    {"ScenePastTheTable",
     {"--scene", std::to_string(SceneCount())},
     A::Error,
     1,
     "",
     false,
     10,
     {},
     "",
     "'" + std::to_string(SceneCount()) + "'"},
    {"SceneNegative", {"--scene", "-1"}, A::Error, 1, "", false, 10, {}, "", "'-1'"},
    {"ScenePlusSign", {"--scene", "+3"}, A::Error, 1, "", false, 10, {}, "", "'+3'"},
    {"SceneTrailingText", {"--scene", "3x"}, A::Error, 1, "", false, 10, {}, "", "'3x'"},
    {"SceneEmptyAfterEquals", {"--scene="}, A::Error, 1, "", false, 10, {}, "", "--scene expects"},
    {"SceneHuge", {"--scene", "99999999999999999999"}, A::Error, 1, "", false, 10, {}, "", "--scene expects"},
    {"FlagWithValue", {"--benchmark=yes"}, A::Error, 1, "", false, 10, {}, "", "takes no value"},
    {"ResourcesEmpty", {"--resources="}, A::Error, 1, "", false, 10, {}, "", "--resources expects"},
    {"FramesZero", {"--benchmark", "--frames", "0"}, A::Error, 1, "", false, 10, {}, "", "--frames expects"},
    {"FramesTooMany", {"--benchmark", "--frames", "100001"}, A::Error, 1, "", false, 10, {}, "", "'100001'"},
    {"FramesMissingValue", {"--benchmark", "--frames"}, A::Error, 1, "", false, 10, {}, "", "--frames needs"},
    {"ScenesEmpty", {"--benchmark", "--scenes", ""}, A::Error, 1, "", false, 10, {}, "", "--scenes expects"},
    {"ScenesTrailingComma", {"--benchmark", "--scenes", "1,4,"}, A::Error, 1, "", false, 10, {}, "", "'1,4,'"},
    {"ScenesDoubleComma", {"--benchmark", "--scenes", "1,,4"}, A::Error, 1, "", false, 10, {}, "", "'1,,4'"},
    {"ScenesOutOfRange", {"--benchmark", "--scenes", "1,12"}, A::Error, 1, "", false, 10, {}, "", "'1,12'"},
    {"ScenesSpaces", {"--benchmark", "--scenes", "1, 4"}, A::Error, 1, "", false, 10, {}, "", "'1, 4'"},
    {"CsvEmpty", {"--benchmark", "--csv="}, A::Error, 1, "", false, 10, {}, "", "--csv expects"},
    {"FramesWithoutBenchmark", {"--frames", "3"}, A::Error, 1, "", false, 10, {}, "", "need --benchmark"},
    {"CsvWithoutBenchmark", {"--csv", "a.csv"}, A::Error, 1, "", false, 10, {}, "", "need --benchmark"},
    {"SceneWithBenchmark", {"--benchmark", "--scene", "3"}, A::Error, 1, "", false, 10, {}, "", "use --scenes"},
    {"FaultBeforeHelp", {"--bogus", "--help"}, A::Error, 1, "", false, 10, {}, "", "'--bogus'"},
};

// The lambda names each run after its row, giving
// Argv/CommandLineParsing.GivesTheActionAndSettings/Empty for the first, so a single case can be
// picked with a gtest filter.
INSTANTIATE_TEST_SUITE_P(Argv, CommandLineParsing, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ParseCase>& row) { return std::string(row.param.Name); });

// What each action prints, where, and the exit code the program returns.
struct ReportCase {
    const char* Name;
    std::vector<std::string> Args;
    int ExitCode;
    std::string OutPart;  // expected on standard output ("" = nothing printed there)
    std::string ErrPart;  // expected on standard error ("" = nothing printed there)
};

class CommandLineReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(CommandLineReports, PrintsToTheRightStreamAndGivesTheExitCode) {
    const ReportCase& c = GetParam();
    std::ostringstream out, err;
    // Parses and reports in one go, as the reporter takes the parsed line and two streams. String
    // streams stand in for the console, so the text can be inspected and a message on the wrong
    // stream is noticed.
    EXPECT_EQ(ReportCommandLine(ParseCommandLine(c.Args), out, err), c.ExitCode);
    // Empty needs its own branch: searching for "" succeeds in any output, so find could not prove
    // that nothing was printed.
    if (c.OutPart.empty()) {
        EXPECT_EQ(out.str(), "");
    } else {
        EXPECT_NE(out.str().find(c.OutPart), std::string::npos) << out.str();
    }
    if (c.ErrPart.empty()) {
        EXPECT_EQ(err.str(), "");
    } else {
        EXPECT_NE(err.str().find(c.ErrPart), std::string::npos) << err.str();
    }
}

// Help and version go to standard output with exit code 0; a bad command line goes to standard
// error with exit code 2. The version row stops after "1." so that later digits may change. The
// error row spans the line break, which proves that the usage text follows directly after the
// one-line error.
const ReportCase Reports[] = {
    {"HelpListsOptionsAndKeys", {"--help"}, 0, "--benchmark [--frames N] [--scenes 1,4,3] [--csv FILE]", ""},
    {"HelpListsEscape", {"--help"}, 0, "Escape       quit", ""},
    {"Version", {"--version"}, 0, "renderdemo 1.", ""},
    {"ErrorFirstLineThenUsage",
     {"--scene", "x"},
     2,
     "",
     "renderdemo: --scene expects a scene id 0-" + std::to_string(SceneCount() - 1) + ", got 'x'\nUsage:"},
};

INSTANTIATE_TEST_SUITE_P(Actions, CommandLineReports, ::testing::ValuesIn(Reports),
                         [](const ::testing::TestParamInfo<ReportCase>& row) { return std::string(row.param.Name); });

// --panel stands alone, unlike --frames or --csv, which need --benchmark, and it also combines
// with a benchmark run. It is a plain switch, so giving it a value is an error.
TEST(CommandLine, PanelShowsTheSettingsPanelFromTheStartWithOrWithoutTheBenchmark) {
    EXPECT_FALSE(ParseCommandLine({}).ShowPanel) << "hidden unless asked for";
    EXPECT_TRUE(ParseCommandLine({"--panel"}).ShowPanel);
    const CommandLine timed = ParseCommandLine({"--benchmark", "--panel", "--scenes", "3"});
    EXPECT_EQ(timed.Action, CommandAction::Run);
    EXPECT_TRUE(timed.ShowPanel);
    EXPECT_TRUE(timed.Benchmark);
    const CommandLine valued = ParseCommandLine({"--panel=yes"});
    EXPECT_EQ(valued.Action, CommandAction::Error);
    EXPECT_NE(valued.Error.find("takes no value"), std::string::npos) << valued.Error;
}

// Kept apart from ParseCase because these rows look at the capture settings. They are run in a
// loop, not as named gtest cases, so What may contain spaces.
struct CaptureCase {
    const char* What;
    std::vector<std::string> Args;
    std::string Error;  // a part of the one-line message; empty when the line parses
    // Scene and Dir are compared just for rows whose Error is empty; error rows carry
    // placeholders.
    int Scene = 0;
    std::string Dir;
};

// --capture and --out belong together in either order, and one without the other is an error. A
// capture also excludes --benchmark and --scene, since it names its own scene. Scene ids follow
// the same limit as --scene: SceneCount() itself is the first one refused.
const CaptureCase CaptureCases[] = {
    {"scene and folder", {"--capture", "4", "--out", "shots"}, "", 4, "shots"},
    {"with equals, folder first", {"--out=a/b", "--capture=0"}, "", 0, "a/b"},
    {"scene past the table",
     {"--capture", std::to_string(SceneCount()), "--out", "d"},
     "--capture expects a scene id",
     0,
     ""},
    {"scene not a number", {"--capture", "one", "--out", "d"}, "got 'one'", 0, ""},
    {"scene missing", {"--capture"}, "--capture needs a value", 0, ""},
    {"folder missing", {"--capture", "1"}, "--capture needs --out DIR", 0, ""},
    {"folder empty", {"--capture", "1", "--out="}, "--out expects a folder", 0, ""},
    {"folder without capture", {"--out", "d"}, "--out needs --capture", 0, ""},
    {"with the benchmark", {"--benchmark", "--capture", "1", "--out", "d"}, "does not combine with --benchmark", 0, ""},
    {"with a start scene", {"--scene", "2", "--capture", "1", "--out", "d"}, "leave out --scene", 0, ""},
};

TEST(CommandLine, CaptureTakesASceneAndAFolderAndRefusesBadValuesInOneLine) {
    // The checks are EXPECTs labelled with What, so a failing row is named and the remaining rows
    // still run.
    for (const CaptureCase& c : CaptureCases) {
        const CommandLine line = ParseCommandLine(c.Args);
        if (c.Error.empty()) {
            EXPECT_EQ(line.Action, CommandAction::Run) << c.What << ": " << line.Error;
            EXPECT_TRUE(line.Capture) << c.What;
            EXPECT_EQ(line.CaptureScene, c.Scene) << c.What;
            EXPECT_EQ(line.CaptureDir, c.Dir) << c.What;
        } else {
            EXPECT_EQ(line.Action, CommandAction::Error) << c.What;
            EXPECT_NE(line.Error.find(c.Error), std::string::npos) << c.What << ": " << line.Error;
            EXPECT_EQ(line.Error.find('\n'), std::string::npos) << c.What;
        }
    }
    EXPECT_FALSE(ParseCommandLine({}).Capture) << "off unless asked for";
}

}  // namespace
