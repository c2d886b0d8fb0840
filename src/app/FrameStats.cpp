/*
 * Turns raw frame times and system texts into the figures and names that are shown or saved.
 * Medians go through the percentile code, and the frame window keeps a ring of times whose order
 * does not matter because the median sorts a copy.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

double Median(std::vector<double> values) { return Percentile(std::move(values), 50.0); }

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // The rank is a fractional index into the sorted values: for 10, 20, 30, 40 and p = 50 it is
    // 1.5, so the result lies halfway between 20 and 30, at 25.
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(rank));
    // At p = 100 the rank is the last index, and this keeps the upper neighbour inside the array.
    const size_t above = std::min(below + 1, values.size() - 1);
    const double fraction = rank - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * fraction;
}

double FrameRatio(double frame, double emptyFrame) { return emptyFrame > 0.0 ? frame / emptyFrame : 0.0; }

void FrameTimeWindow::Add(double seconds) {
    if (Capacity == 0) return;
    if (Times.size() < Capacity) {
        Times.push_back(seconds);
        return;
    }
    // Once full, Next is at the oldest time: with capacity 3, the fourth time replaces slot 0, the
    // fifth slot 1.
    Times[Next] = seconds;
    Next = (Next + 1) % Capacity;
}

MemoryStatus ParseProcStatus(const std::string& text) {
    MemoryStatus status;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        long kb = 0;
        // The blank in the format matches any run of spaces or tabs; a line with another label
        // converts nothing and leaves the field alone.
        if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kb) == 1) status.ResidentKb = kb;
        if (std::sscanf(line.c_str(), "VmHWM: %ld kB", &kb) == 1) status.PeakKb = kb;
    }
    return status;
}

MemoryStatus ReadMemoryStatus() {
    std::ifstream file("/proc/self/status");
    std::stringstream text;
    text << file.rdbuf();
    return ParseProcStatus(text.str());
}

std::string SoftwareRendererNote(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe"})
        if (renderer.find(name) != std::string::npos)
            return "Software renderer (" + renderer +
                   "): every pixel is shaded on the CPU, so frames will be slow, seconds each in the heaviest scenes.";
    return "";
}

std::string ScreenshotFileName(int sceneId, std::time_t seconds, int milliseconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    char name[64];
    std::snprintf(name, sizeof name, "scene%d_%s-%03d.png", sceneId, stamp, milliseconds);
    return name;
}
