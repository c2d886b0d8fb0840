/*
 * Turns the program's arguments into a CommandLine and prints the usage, version or error text
 * that result may call for. ParseCommandLine walks the arguments once, storing values that pass
 * their range or format check, and then tests how the options combine. A fault leaves through
 * Fail, so a caller sees it only as Action Error plus a message. ReportCommandLine takes the same
 * struct and maps its Action to output and an exit code. The parser itself prints nothing and
 * touches no files.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>

#include "app/SceneTable.h"
#include "input/KeyTable.h"

namespace {

constexpr const char* Version = "1.0.0";

// A whole-string decimal integer in [low, high]; nothing else.
std::optional<int> ParseInt(const std::string& text, int low, int high) {
    // from_chars skips no blanks and stops at the first character that is not a digit, so "12x" is
    // caught by end != last and a number too large for int by ec. The sign test is needed for
    // "-0", which would otherwise parse to 0 and pass a low bound of 0.
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || value < low || value > high) return std::nullopt;
    return value;
}

// "0-9": the ids of the scene table.
std::string SceneIdRange() { return "0-" + std::to_string(SceneCount() - 1); }

// Ids run from 0 without gaps, so the scene count alone gives the upper bound.
std::optional<int> ParseSceneId(const std::string& text) { return ParseInt(text, 0, SceneCount() - 1); }

// "1,4,3": one or more scene ids separated by single commas.
std::optional<std::vector<int>> ParseSceneList(const std::string& text) {
    // For "1,4,3" the commas at 1 and 3 give the items "1", "4" and "3"; the last search finds no
    // comma and returns the list. Order and duplicates are kept, so "2,2" names scene 2 twice.
    std::vector<int> scenes;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::optional<int> id = ParseSceneId(item);
        if (!id) return std::nullopt;
        scenes.push_back(*id);
        if (comma == std::string::npos) return scenes;
        // After a trailing comma start equals the text's size, which substr allows. The item is
        // then empty, ParseInt refuses it, and "1," fails as a whole, as "1,,3" does.
        start = comma + 1;
    }
}

// Starts from a fresh CommandLine, so options parsed before the fault are dropped and only Action
// and Error differ from the defaults.
CommandLine Fail(const std::string& message) {
    CommandLine line;
    line.Action = CommandAction::Error;
    line.Error = message;
    return line;
}

}  // namespace

// Each pass of the loop splits off a value, checks that the option may have one, and then stores
// it. Rules between options wait until the loop is done, so the order in which they were typed
// does not matter.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    // StartScene has a valid default, so its value cannot tell whether --scene was given; this
    // flag can. The benchmark options need one for the same reason.
    bool sceneGiven = false;
    bool benchmarkOptionGiven = false;  // --frames, --scenes or --csv
    for (size_t i = 0; i < args.size(); ++i) {
        std::string option = args[i];
        std::optional<std::string> value;
        if (option.rfind("--", 0) == 0) {
            const size_t equals = option.find('=');
            if (equals != std::string::npos) {
                // Copied before resize cuts it off. The split is at the first '=', so a value may
                // contain more of them: "--csv=a=b.csv" gives "a=b.csv". "--out=" gives an empty
                // value that is still present, which the option's own check then refuses.
                value = option.substr(equals + 1);
                option.resize(equals);
            }
        }
        // Every option whose branch below reads *value must be listed here, since this test is
        // what guarantees that the value exists.
        const bool takesValue = option == "--scene" || option == "--resources" || option == "--frames" ||
                                option == "--scenes" || option == "--csv" || option == "--capture" || option == "--out";
        if (takesValue && !value) {
            if (i + 1 >= args.size()) return Fail("option " + option + " needs a value");
            // The next argument is taken whatever it looks like, so "--csv --panel" names a file
            // "--panel" and shows no panel. Advancing i keeps the value from being parsed as an
            // option.
            value = args[++i];
        }
        if (!takesValue && value) return Fail("option " + option + " takes no value");

        if (option == "--help" || option == "-h") {
            // Returning here skips the combination checks below, so "--frames 5 --help" still
            // prints the help.
            line.Action = CommandAction::Help;
            return line;
        } else if (option == "--version") {
            line.Action = CommandAction::Version;
            return line;
        } else if (option == "--scene") {
            const std::optional<int> id = ParseSceneId(*value);
            if (!id) return Fail("--scene expects a scene id " + SceneIdRange() + ", got '" + *value + "'");
            line.StartScene = *id;
            sceneGiven = true;
        } else if (option == "--capture") {
            const std::optional<int> id = ParseSceneId(*value);
            if (!id) return Fail("--capture expects a scene id " + SceneIdRange() + ", got '" + *value + "'");
            line.Capture = true;
            line.CaptureScene = *id;
        } else if (option == "--out") {
            if (value->empty()) return Fail("--out expects a folder");
            line.CaptureDir = *value;
        } else if (option == "--resources") {
            if (value->empty()) return Fail("--resources expects a folder");
            line.ResourcesDir = *value;
        } else if (option == "--benchmark") {
            line.Benchmark = true;
        } else if (option == "--panel") {
            line.ShowPanel = true;
        } else if (option == "--frames") {
            const std::optional<int> frames = ParseInt(*value, 1, MaxBenchmarkFrames);
            if (!frames)
                return Fail("--frames expects a count 1-" + std::to_string(MaxBenchmarkFrames) + ", got '" + *value +
                            "'");
            line.BenchmarkFrames = *frames;
            benchmarkOptionGiven = true;
        } else if (option == "--scenes") {
            const std::optional<std::vector<int>> scenes = ParseSceneList(*value);
            if (!scenes)
                return Fail("--scenes expects scene ids " + SceneIdRange() + " separated by commas, got '" + *value +
                            "'");
            line.BenchmarkScenes = *scenes;
            benchmarkOptionGiven = true;
        } else if (option == "--csv") {
            if (value->empty()) return Fail("--csv expects a file name");
            line.CsvPath = *value;
            benchmarkOptionGiven = true;
        } else if (option.rfind("-", 0) == 0) {
            return Fail("unknown option '" + option + "'");
        } else {
            return Fail("unexpected argument '" + option + "'");
        }
    }
    // The first rule broken decides the message.
    if (benchmarkOptionGiven && !line.Benchmark) return Fail("--frames, --scenes and --csv need --benchmark");
    if (line.Capture && line.Benchmark) return Fail("--capture does not combine with --benchmark");
    if (line.Capture && sceneGiven) return Fail("--capture names its scene; leave out --scene");
    // An empty CaptureDir can only mean that --out was not given, because its branch refuses an
    // empty folder.
    if (line.Capture && line.CaptureDir.empty()) return Fail("--capture needs --out DIR");
    if (!line.Capture && !line.CaptureDir.empty()) return Fail("--out needs --capture");
    if (sceneGiven && line.Benchmark) return Fail("--scene does not combine with --benchmark; use --scenes");
    return line;
}

std::string UsageText() {
    std::string tour;
    // Joins the default scenes with commas, the same form --scenes accepts.
    for (const int id : SceneTour()) tour += (tour.empty() ? "" : ",") + std::to_string(id);
    std::string keys;
    // Pads each key to 13 columns, or by one space when it is longer: a key of 5 characters gets 8
    // spaces, one of 15 gets max(13, 16) - 15 = 1.
    for (const auto& [key, does] : KeyList())
        keys += "  " + key + std::string(std::max<size_t>(13, key.size() + 1) - key.size(), ' ') + does + "\n";
    return "Usage: renderdemo [--scene N] [--panel] [--resources DIR]\n"
           "       renderdemo --benchmark [--frames N] [--scenes 1,4,3] [--csv FILE] [--panel] [--resources DIR]\n"
           "       renderdemo --capture N --out DIR [--resources DIR]\n"
           "\n"
           "Options:\n"
           "  --scene N        start in scene N (" +
           SceneIdRange() + "; default " + std::to_string(StartSceneId) +
           ")\n"
           "  --resources DIR  folder that holds Resources/ (default: the working directory,\n"
           "                   then the executable's folder and its parent)\n"
           "  --panel          show the settings panel from the start (F1 hides it)\n"
           "  --benchmark      time every scene in the window, print a table and write CSV\n"
           "  --frames N       timed frames per scene (default 10)\n"
           "  --scenes LIST    scenes to time, in order (default " +
           tour +
           ")\n"
           "  --csv FILE       benchmark CSV file (default benchmark.csv)\n"
           "  --capture N      draw scene N's start view once and write its frame breakdown:\n"
           "                   a PNG per pass and per target, and passes.csv\n"
           "  --out DIR        folder --capture writes into (created when missing)\n"
           "  --help           show this text\n"
           "  --version        show the version\n"
           "\n"
           "Keys:\n" +
           keys;
}

std::string VersionText() { return std::string("renderdemo ") + Version; }

int ReportCommandLine(const CommandLine& line, std::ostream& out, std::ostream& err) {
    switch (line.Action) {
        case CommandAction::Help:
            out << UsageText();
            return 0;
        case CommandAction::Version:
            out << VersionText() << '\n';
            return 0;
        case CommandAction::Error:
            // The message comes before the long usage text, and both go to err so that redirected
            // normal output stays empty.
            err << "renderdemo: " << line.Error << '\n' << UsageText();
            return 2;
        case CommandAction::Run:
            // Run prints nothing and yields 0; the caller has to look at Action itself to know
            // that the program should go on.
            break;
    }
    return 0;
}
