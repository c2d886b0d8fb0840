/*
 * Times the scenes of a list one after another and reports them as a console table and a CSV file.
 * RunBenchmark first measures empty frames as a yardstick, then takes each scene through its
 * first, warm-up, timed and pass frames on a clock set by hand, and leaves it before the next is
 * entered. Raw seconds and kilobytes gather in SceneTimings, which SummariseScene turns into a row
 * of milliseconds and megabytes for the two formatters. The run needs a current GL context and
 * MainWindow, and works through shared state: the current scene, the GLFW clock and
 * FramePassTimer. Closing the window ends it early, with the finished scenes still reported.
 */
#include "app/Benchmark.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <thread>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/FramePasses.h"
#include "app/MemoryRelease.h"
#include "app/Overlay.h"
#include "app/Scene.h"
#include "core/Log.h"
#include "gpu/Files.h"
#include "gpu/QueueLimit.h"

namespace {

// Every benchmark frame advances the scene clock by exactly this much.
constexpr double ClockStep = 1.0 / 60.0;
// Empty frames measured before the scenes.
constexpr int EmptyFrames = 10;
// Untimed frames between a scene's first frame and its timed ones: the
// driver finishes its lazy work (shader variants, first uploads) in them.
constexpr int WarmUpFrames = 2;
// Frames after the timed ones whose passes are timed: on a software renderer
// each pass is finished before the next, which the timed frames must not pay.
constexpr int PassFrames = 3;

double Ms(double seconds) { return seconds * 1000.0; }
double Mb(long kb) { return static_cast<double>(kb) / 1024.0; }

// One decimal, 12.34 becoming "12.3", where std::to_string would write six.
std::string Fixed1(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// CSV field: quoted, with inner quotes doubled.
std::string Quoted(const std::string& text) {
    // The text a"b comes out as "a""b", so a comma or quote in a title or renderer name cannot
    // split the field.
    std::string out = "\"";
    for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Leaves the shown scene, so the next one is entered from nothing, and
// returns the freed memory as a scene switch does.
void LeaveTimedScene() {
    // The scene goes first, so that its GL objects are deleted while the context is current.
    // glFinish then waits for the driver to complete the commands issued so far, and only after
    // that is the freed memory handed back.
    LeaveScene();
    RecycleDriverFrameStores();
    glFinish();
    ReturnFreedMemory();
}

// One frame at scene time `time`; returns {whole frame, part before the driver wait}.
std::pair<double, double> TimedFrame(double time) {
    // Events are polled before the clock starts, so handling input is not charged to the frame.
    // The poll is also what lets the loops in RunBenchmark see a close request.
    glfwPollEvents();
    const Clock::time_point start = Clock::now();
    glfwSetTime(time);
    RunFrame();
    DrawPanelIfShown();  // --panel: the frame as the user sees it with the panel open
    // Taken before the swap and glFinish, so this part leaves out the wait for the driver that the
    // whole-frame time includes.
    const double cpu = Since(start);
    MarkPass("present");
    glfwSwapBuffers(MainWindow);
    glFinish();
    return {Since(start), cpu};
}

}  // namespace

// Times arrive in seconds and memory in kilobytes; the row holds milliseconds and megabytes.
// emptyFrame must be in seconds too, as it is compared with the median of t.Frames.
BenchmarkRow SummariseScene(const SceneTimings& t, double emptyFrame) {
    BenchmarkRow row;
    row.Id = t.Id;
    row.Title = t.Title;
    row.EnterMs = Ms(t.Enter);
    row.FirstFrameMs = Ms(t.FirstFrame);
    row.MedianMs = Ms(Median(t.Frames));
    row.P95Ms = Ms(Percentile(t.Frames, 95.0));
    row.CpuMs = Ms(Median(t.CpuFrames));
    // min_element and max_element return end() for an empty list, which must not be dereferenced;
    // without timed frames the row keeps its initial minimum and maximum.
    if (!t.Frames.empty()) {
        row.MinMs = Ms(*std::min_element(t.Frames.begin(), t.Frames.end()));
        row.MaxMs = Ms(*std::max_element(t.Frames.begin(), t.Frames.end()));
    }
    row.Passes = t.Passes;
    row.EmptyRatio = FrameRatio(Median(t.Frames), emptyFrame);
    row.ResidentMb = Mb(t.Memory.ResidentKb);
    row.PeakMb = Mb(t.Memory.PeakKb);
    row.BeforeMb = Mb(t.Before.ResidentKb);
    row.AfterLeaveMb = Mb(t.AfterLeave.ResidentKb);
    return row;
}

// Works on a copy, so the caller's passes stay in drawing order for the CSV. The stable sort keeps
// passes of equal time in their original order, and a count above the number of passes returns
// them all.
std::vector<PassTime> TopPasses(const std::vector<PassTime>& passes, size_t count) {
    std::vector<PassTime> top = passes;
    std::stable_sort(top.begin(), top.end(), [](const PassTime& a, const PassTime& b) { return a.Ms > b.Ms; });
    if (top.size() > count) top.resize(count);
    return top;
}

std::string FormatBenchmarkTable(const BenchmarkContext& context, const std::vector<BenchmarkRow>& rows) {
    char line[256];
    std::string out = "Renderer: " + context.Renderer + ", " + std::to_string(context.Cores) + " cores, " +
                      std::to_string(context.Frames) + " timed frames per scene\n";
    std::snprintf(line, sizeof line, "Empty frame (clear + swap): %.2f ms\n", context.EmptyFrameMs);
    out += line;
    // The widths here must match those of the row format below, or the headings drift away from
    // their columns.
    std::snprintf(line, sizeof line, "%-5s %-37s %9s %9s %9s %15s %9s %9s %8s %8s %8s %8s\n", "Scene", "Title",
                  "Enter ms", "First ms", "Median ms", "Min-max ms", "P95 ms", "CPU ms", "/ empty", "RSS MB", "Peak MB",
                  "Kept MB");
    out += line;
    for (const BenchmarkRow& r : rows) {
        char spread[32];
        std::snprintf(spread, sizeof spread, "%.1f-%.1f", r.MinMs, r.MaxMs);
        // %-37.37s both pads and cuts the title to 37 characters. The last column is signed: 300
        // MB before entering and 312 MB after leaving prints +12, memory that the visit did not
        // give back.
        std::snprintf(line, sizeof line, "%-5d %-37.37s %9.1f %9.1f %9.1f %15s %9.1f %9.1f %7.1fx %8.0f %8.0f %+8.0f\n",
                      r.Id, r.Title.c_str(), r.EnterMs, r.FirstFrameMs, r.MedianMs, spread, r.P95Ms, r.CpuMs,
                      r.EmptyRatio, r.ResidentMb, r.PeakMb, r.AfterLeaveMb - r.BeforeMb);
        out += line;
        const std::vector<PassTime> top = TopPasses(r.Passes, 3);
        if (top.empty()) continue;
        std::string passes = "      top passes:";
        for (size_t i = 0; i < top.size(); ++i) {
            // The comma is written before every entry but the first, giving "top passes: a 3.0 ms,
            // b 2.0 ms".
            std::snprintf(line, sizeof line, "%s %s %.1f ms", i ? "," : "", top[i].Name.c_str(), top[i].Ms);
            passes += line;
        }
        out += passes + "\n";
    }
    return out;
}

std::string CountText(const std::optional<std::uint64_t>& count) {
    return count ? std::to_string(*count) : std::string("n/a");
}

// Scenes can have different passes, so the columns are the union of all pass names in the order
// first met. Each row then fills that same set, which keeps all rows equally long.
std::string FormatBenchmarkCsv(const BenchmarkContext& context, const std::vector<BenchmarkRow>& rows) {
    std::vector<std::string> passNames;
    for (const BenchmarkRow& r : rows)
        for (const PassTime& pass : r.Passes)
            if (std::find(passNames.begin(), passNames.end(), pass.Name) == passNames.end())
                passNames.push_back(pass.Name);
    std::string out =
        "scene,title,enter_ms,first_frame_ms,median_ms,p95_ms,cpu_ms,frame_per_empty,resident_mb,peak_mb,"
        "empty_frame_ms,frames,renderer,cores,before_mb,after_leave_mb,min_ms,max_ms";
    for (const std::string& name : passNames) out += "," + Quoted("pass:" + name);
    // The count columns come after all the time columns, two per pass; the row loops below must
    // keep this order.
    for (const std::string& name : passNames)
        out += "," + Quoted("pass:" + name + ":primitives") + "," + Quoted("pass:" + name + ":fragments");
    out += "\n";
    char numbers[256];
    for (const BenchmarkRow& r : rows) {
        // These ten values fill the columns from enter_ms to frames, so a change to the header's
        // order has to be made here as well.
        std::snprintf(numbers, sizeof numbers, "%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.1f,%.1f,%.3f,%d", r.EnterMs,
                      r.FirstFrameMs, r.MedianMs, r.P95Ms, r.CpuMs, r.EmptyRatio, r.ResidentMb, r.PeakMb,
                      context.EmptyFrameMs, context.Frames);
        out += std::to_string(r.Id) + "," + Quoted(r.Title) + "," + numbers + "," + Quoted(context.Renderer) + "," +
               std::to_string(context.Cores) + "," + Fixed1(r.BeforeMb) + "," + Fixed1(r.AfterLeaveMb);
        std::snprintf(numbers, sizeof numbers, ",%.3f,%.3f", r.MinMs, r.MaxMs);
        out += numbers;
        for (const std::string& name : passNames) {
            auto pass =
                std::find_if(r.Passes.begin(), r.Passes.end(), [&](const PassTime& p) { return p.Name == name; });
            // The comma is written even when the scene lacks the pass, leaving an empty field that
            // holds the column's place.
            out += ",";
            if (pass != r.Passes.end()) {
                std::snprintf(numbers, sizeof numbers, "%.3f", pass->Ms);
                out += numbers;
            }
        }
        for (const std::string& name : passNames) {
            auto pass =
                std::find_if(r.Passes.begin(), r.Passes.end(), [&](const PassTime& p) { return p.Name == name; });
            if (pass == r.Passes.end()) {
                // Two empty fields mean that the scene has no such pass, while "n/a" from
                // CountText means that the pass was there but has no count.
                out += ",,";
                continue;
            }
            out += "," + CountText(pass->Counts.Primitives) + "," + CountText(pass->Counts.Fragments);
        }
        out += "\n";
    }
    return out;
}

int RunBenchmark(const CommandLine& line) {
    BenchmarkContext context;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    context.Renderer = renderer ? renderer : "unknown";
    context.Cores = std::thread::hardware_concurrency();
    context.Frames = line.BenchmarkFrames;
    // A CSV that cannot be written is found before the first scene is timed,
    // not after the whole run.
    if (const std::optional<std::string> problem = CheckWritable(line.CsvPath)) {
        Log::Err() << "Benchmark: cannot write " << line.CsvPath << ": " << *problem << std::endl;
        return 1;
    }
    Log::Out() << "Benchmark: " << context.Renderer << ", " << context.Cores << " cores" << std::endl;

    std::vector<double> empty;
    for (int i = 0; i < EmptyFrames; ++i) {
        // Same shape as TimedFrame: poll outside the timing, then swap and glFinish inside it, so
        // the empty frame and the scene frames can be compared.
        glfwPollEvents();
        const Clock::time_point start = Clock::now();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glfwSwapBuffers(MainWindow);
        glFinish();
        empty.push_back(Since(start));
    }
    const double emptyFrame = Median(empty);
    context.EmptyFrameMs = Ms(emptyFrame);

    // The pass frames also count what each pass draws (pipeline statistics).
    PassTimer passTimer(PassClockFor(context.Renderer), true);
    std::vector<BenchmarkRow> rows;
    int unfinished = -1;  // the scene Escape (or closing the window) cut short
    // Puts CurrentSceneId one past the last id, so ChangeScene cannot ignore the first scene as
    // already current, and gives that scene's Before reading the same starting point as the later
    // ones.
    LeaveTimedScene();
    for (const int id : line.BenchmarkScenes) {
        if (glfwWindowShouldClose(MainWindow)) break;
        SceneTimings timings;
        timings.Id = id;
        timings.Before = ReadMemoryStatus();
        const Clock::time_point enter = Clock::now();
        // The id must be in the scene table: for any other, ChangeScene returns without setting
        // CurrentScene, which is used just below. RunApplication sets the loading-frame hook only
        // for the interactive run, so no such frame adds to this time.
        ChangeScene(id);
        glFinish();
        timings.Enter = Since(enter);
        timings.Title = SceneTitle(CurrentScene->Labels);
        // The scene clock restarts at 0 and steps by ClockStep per frame,
        // so every run draws the same frames however long they take.
        glfwSetTime(0.0);
        CurrentScene->SceneRenderer->Tick();
        timings.FirstFrame = TimedFrame(ClockStep).first;
        // The first frame was number 1, and the counter runs on through all three loops so that
        // scene time never jumps. With 10 timed frames, the warm-up takes frames 2 and 3, the
        // timed ones 4 to 13 and the pass frames 14 to 16.
        int frame = 2;
        for (int i = 0; i < WarmUpFrames && !glfwWindowShouldClose(MainWindow); ++i, ++frame)
            TimedFrame(frame * ClockStep);
        for (int i = 0; i < line.BenchmarkFrames && !glfwWindowShouldClose(MainWindow); ++i, ++frame) {
            const auto [whole, cpu] = TimedFrame(frame * ClockStep);
            timings.Frames.push_back(whole);
            timings.CpuFrames.push_back(cpu);
        }
        // Read before the pass frames, so that measuring passes does not affect the memory
        // figures.
        timings.Memory = ReadMemoryStatus();
        passTimer.Clear();
        for (int i = 0; i < PassFrames && !glfwWindowShouldClose(MainWindow); ++i, ++frame) {
            // The timer is current only around these frames, so the timed ones run without it.
            // Their whole-frame times are dropped, and EndFrame comes after the swap so that
            // "present" is measured too.
            FramePassTimer = &passTimer;
            passTimer.BeginFrame("update");
            TimedFrame(frame * ClockStep);
            passTimer.EndFrame();
            FramePassTimer = nullptr;
        }
        // Timestamp results arrive some frames late and only a few frames run here, so the timer
        // is finished before its history is read.
        passTimer.Finish();
        timings.Passes = MedianPassTimes(passTimer.History());
        LeaveTimedScene();
        timings.AfterLeave = ReadMemoryStatus();
        // A scene with fewer timed frames than asked for is dropped, since its median would not
        // compare with the others. One cut short during its pass frames has all its timed frames
        // and is kept.
        if (timings.Frames.size() < static_cast<size_t>(line.BenchmarkFrames)) {
            unfinished = id;
            break;
        }
        rows.push_back(SummariseScene(timings, emptyFrame));
        char progress[64];
        std::snprintf(progress, sizeof progress, "  scene %d: median %.1f ms\n", id, rows.back().MedianMs);
        Log::Out() << progress << std::flush;
    }

    // Reached after an early end as well, so the scenes completed so far still get their table and
    // CSV.
    Log::Out() << FormatBenchmarkTable(context, rows) << std::flush;
    // Written whole under a temporary name, then renamed: a full disk leaves
    // the previous CSV as it was.
    const std::string csv = FormatBenchmarkCsv(context, rows);
    if (const std::optional<std::string> failure =
            ReplaceFile(line.CsvPath, reinterpret_cast<const unsigned char*>(csv.data()), csv.size())) {
        Log::Err() << "Benchmark: could not write " << line.CsvPath << ": " << *failure << std::endl;
        return 1;
    }
    Log::Out() << "Benchmark CSV: " << line.CsvPath << std::endl;
    // Closing the window between scenes leaves unfinished at -1, so the row count is checked too.
    // If it closes during the last scene's pass frames, every row exists and the run counts as
    // complete.
    const bool interrupted = unfinished >= 0 || rows.size() < line.BenchmarkScenes.size();
    if (interrupted) {
        Log::Out() << "Benchmark interrupted";
        if (unfinished >= 0) Log::Out() << " during scene " << unfinished << ", which is left out";
        Log::Out() << ": " << rows.size() << " of " << line.BenchmarkScenes.size() << " scenes timed" << std::endl;
        return 1;
    }
    return 0;
}
