#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

// Plain statistics and texts for the settings panel, the screenshot key
// and the benchmark. No GL here.

// Middle value (mean of the two middle values for an even count); 0 when empty.
double Median(std::vector<double> values);

// The p-th percentile (0-100), interpolated linearly between the two nearest
// ranks of the sorted values; 0 when empty.
double Percentile(std::vector<double> values, double p);

// How many empty frames one frame costs; 0 when the empty frame is not a
// positive time.
double FrameRatio(double frame, double emptyFrame);

// The latest frame times, oldest dropped first.
class FrameTimeWindow {
public:
    explicit FrameTimeWindow(size_t capacity) : Capacity(capacity) {}
    void Add(double seconds);
    double MedianSeconds() const { return Median(Times); }
    size_t Size() const { return Times.size(); }

private:
    size_t Capacity;
    size_t Next = 0;  // slot the next time overwrites once full
    std::vector<double> Times;
};

// Resident and peak resident memory in kB, from /proc/self/status text
// ("VmRSS:" and "VmHWM:" lines); 0 for a line that is missing.
struct MemoryStatus {
    long ResidentKb = 0;
    long PeakKb = 0;
};
MemoryStatus ParseProcStatus(const std::string& text);
MemoryStatus ReadMemoryStatus();

// One line for the console when the GL renderer is a software rasteriser
// (llvmpipe, softpipe); empty otherwise.
std::string SoftwareRendererNote(const std::string& renderer);

// "scene<id>_<YYYYmmdd-HHMMSS>-<milliseconds>.png", local time.
std::string ScreenshotFileName(int sceneId, std::time_t seconds, int milliseconds);
