#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/FrameStats.h"
#include "gpu/PassTimer.h"

struct CommandLine;

// What the benchmark measured in one scene, all times in seconds.
struct SceneTimings {
    int Id = 0;
    std::string Title;
    double Enter = 0.0;             // ChangeScene until Init returned and the GL work finished
    double FirstFrame = 0.0;        // the first frame after entering
    std::vector<double> Frames;     // the timed frames after the first
    std::vector<double> CpuFrames;  // of those, the time before the driver wait (update and render calls)
    std::vector<PassTime> Passes;   // median time of each pass the scene names, from extra frames
    MemoryStatus Memory;            // after the timed frames
    MemoryStatus Before;            // before entering (the previous scene released)
    MemoryStatus AfterLeave;        // after the scene was released again
};

// One row of the benchmark table, times in milliseconds, memory in MB.
struct BenchmarkRow {
    int Id = 0;
    std::string Title;
    double EnterMs = 0.0, FirstFrameMs = 0.0, MedianMs = 0.0, P95Ms = 0.0, CpuMs = 0.0;
    double MinMs = 0.0, MaxMs = 0.0;  // the spread of the timed frames
    double EmptyRatio = 0.0;          // median frame / empty frame
    double ResidentMb = 0.0, PeakMb = 0.0;
    double BeforeMb = 0.0, AfterLeaveMb = 0.0;  // resident before entering and after leaving
    std::vector<PassTime> Passes;
};

// The `count` passes that took longest, longest first.
std::vector<PassTime> TopPasses(const std::vector<PassTime>& passes, size_t count);

// Medians, 95th percentile and the ratio to the empty frame (clear and swap).
BenchmarkRow SummariseScene(const SceneTimings& timings, double emptyFrame);

// What the run was measured on.
struct BenchmarkContext {
    std::string Renderer;
    unsigned Cores = 0;
    int Frames = 0;
    double EmptyFrameMs = 0.0;
};

// A count as a CSV field or table cell: the number, or "n/a" when unknown.
std::string CountText(const std::optional<std::uint64_t>& count);

// A fixed-width table for the console.
std::string FormatBenchmarkTable(const BenchmarkContext& context, const std::vector<BenchmarkRow>& rows);
// CSV with a header line; every row repeats the renderer, core count and
// empty frame. After the fixed columns comes one "pass:<name>" column per
// pass any scene named, in the order they first appear, then for each of
// those passes "pass:<name>:primitives" and "pass:<name>:fragments"; a scene
// without that pass leaves them empty, a count the driver does not give is
// "n/a".
std::string FormatBenchmarkCsv(const BenchmarkContext& context, const std::vector<BenchmarkRow>& rows);

// Times the command line's scenes in the open window with a fixed clock
// step, prints the table and writes the CSV. 0 on success, 1 when the CSV
// could not be written.
int RunBenchmark(const CommandLine& line);
