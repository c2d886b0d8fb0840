#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/SceneTable.h"

// What the command line asks the program to do.
enum class CommandAction { Run, Help, Version, Error };

// The parsed command line. Unset options keep the defaults below, so an empty
// command line runs the demo exactly as without one.
struct CommandLine {
    CommandAction Action = CommandAction::Run;
    int StartScene = StartSceneId;                   // --scene N
    std::string ResourcesDir;                        // --resources DIR; empty: search for Resources/
    bool Benchmark = false;                          // --benchmark
    int BenchmarkFrames = 10;                        // --frames N (timed frames per scene)
    std::vector<int> BenchmarkScenes = SceneTour();  // --scenes 1,4,3
    std::string CsvPath = "benchmark.csv";           // --csv FILE
    bool ShowPanel = false;                          // --panel: the settings panel shown from the start
    bool Capture = false;                            // --capture N: write scene N's frame breakdown
    int CaptureScene = 0;                            // --capture N
    std::string CaptureDir;                          // --out DIR (required with --capture)
    std::string Error;                               // one line, set when Action is Error
};

// Largest --frames value accepted.
constexpr int MaxBenchmarkFrames = 100000;

// Parses the arguments after the program name. Every option takes its value
// as the next argument or after '=' (--scene 4, --scene=4). --help and
// --version end parsing at once; the first fault ends it with Action Error
// and a one-line message. A repeated option keeps its last value.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Options and keys, as printed by --help and after a command-line error.
std::string UsageText();
// "renderdemo <version>".
std::string VersionText();

// Prints what a Help, Version or Error action calls for and returns the exit
// code: 0 for help and version, 2 for an error (message and usage on `err`).
int ReportCommandLine(const CommandLine& line, std::ostream& out, std::ostream& err);
