/*
 * Checks the frame statistics and the small texts made from them, mostly on fixed inputs.
 * Percentiles are tested as a table, and the median, the frame ratio and the sliding window are
 * then tried on their own numbers. Memory figures are parsed first from a made-up status text and
 * then read from the running process. The remaining cases cover the note for software renderers
 * and the screenshot name, which depends on the time zone set in its test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/FrameStats.h"
#include "app/Overlay.h"

namespace {

struct PercentileCase {
    const char* Name;
    std::vector<double> Values;
    double P;
    double Expected;
};

class PercentileRanks : public ::testing::TestWithParam<PercentileCase> {};

// The rank is P / 100 * (n - 1) in the sorted values, and its fraction blends two neighbours. For
// P95OneSlowFrame it is 0.95 * 9 = 8.55, so 10 + 0.55 * (110 - 10) = 65.
TEST_P(PercentileRanks, InterpolatesBetweenTheNearestRanksOfTheSortedValues) {
    const PercentileCase& c = GetParam();
    EXPECT_NEAR(Percentile(c.Values, c.P), c.Expected, 1e-9);
}

// The rows also fix the edges: no values give 0, and a P outside 0 to 100 is clamped to the
// smallest or largest value.
const PercentileCase Percentiles[] = {
    {"Empty", {}, 50.0, 0.0},
    {"Single", {7.0}, 95.0, 7.0},
    {"MedianOdd", {3.0, 1.0, 2.0}, 50.0, 2.0},
    {"MedianEvenIsMeanOfMiddle", {4.0, 1.0, 3.0, 2.0}, 50.0, 2.5},
    {"Minimum", {5.0, 9.0, 1.0}, 0.0, 1.0},
    {"Maximum", {5.0, 9.0, 1.0}, 100.0, 9.0},
    {"P95OfTwenty", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 95.0, 19.05},
    {"P95OneSlowFrame", {10, 10, 10, 10, 10, 10, 10, 10, 10, 110}, 95.0, 65.0},
    {"AboveHundredClamps", {1.0, 2.0}, 150.0, 2.0},
    {"BelowZeroClamps", {1.0, 2.0}, -5.0, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Values, PercentileRanks, ::testing::ValuesIn(Percentiles),
                         [](const ::testing::TestParamInfo<PercentileCase>& row) {
                             return std::string(row.param.Name);
                         });

TEST(Median, IsTheFiftiethPercentileAndIgnoresOrderAndOutliers) {
    EXPECT_DOUBLE_EQ(Median({0.5, 0.1, 9.0, 0.2, 0.3}), 0.3);
    EXPECT_DOUBLE_EQ(Median({}), 0.0);
}

TEST(FrameRatio, FrameOverEmptyFrameAndZeroWithoutAnEmptyFrame) {
    EXPECT_DOUBLE_EQ(FrameRatio(0.5, 0.025), 20.0);
    EXPECT_NEAR(FrameRatio(0.579, 0.0263), 22.0152, 0.0001);
    // A zero or negative empty frame time gives 0 instead of an infinite or negative ratio.
    EXPECT_DOUBLE_EQ(FrameRatio(0.5, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(FrameRatio(0.5, -1.0), 0.0);
}

TEST(FrameTimeWindow, KeepsOnlyTheLatestTimes) {
    FrameTimeWindow window(3);
    // Before the first Add the median is 0, as for an empty list.
    EXPECT_DOUBLE_EQ(window.MedianSeconds(), 0.0);
    for (double t : {9.0, 9.0, 9.0, 1.0, 2.0}) window.Add(t);  // the three 9s give way to 1, 2 one by one
    EXPECT_EQ(window.Size(), 3u);
    EXPECT_DOUBLE_EQ(window.MedianSeconds(), 2.0);  // {1, 2, 9}
    window.Add(3.0);
    EXPECT_DOUBLE_EQ(window.MedianSeconds(), 2.0);  // {1, 2, 3}: the last 9 is gone
    window.Add(100.0);
    EXPECT_DOUBLE_EQ(window.MedianSeconds(), 3.0);  // {2, 3, 100}
}

TEST(ParseProcStatus, ReadsResidentAndPeakKilobytes) {
    // VmPeak is the peak of virtual memory and is there as a decoy: the peak expected below comes
    // from VmHWM, the resident high-water mark.
    const std::string text =
        "Name:\trenderdemo\nVmPeak:\t 900000 kB\nVmHWM:\t  654321 kB\nVmRSS:\t  123456 kB\nThreads:\t3\n";
    const MemoryStatus status = ParseProcStatus(text);
    EXPECT_EQ(status.ResidentKb, 123456);
    EXPECT_EQ(status.PeakKb, 654321);
    const MemoryStatus none = ParseProcStatus("Name:\tx\n");
    EXPECT_EQ(none.ResidentKb, 0);
    EXPECT_EQ(none.PeakKb, 0);
}

TEST(ReadMemoryStatus, ThisProcessHasResidentMemoryNoMoreThanItsPeak) {
    const MemoryStatus status = ReadMemoryStatus();
    EXPECT_GT(status.ResidentKb, 0);
    EXPECT_LE(status.ResidentKb, status.PeakKb);
}

struct RendererCase {
    const char* Name;
    const char* Renderer;
    bool Software;
};

class SoftwareRendererNotes : public ::testing::TestWithParam<RendererCase> {};

TEST_P(SoftwareRendererNotes, OneLineOnlyForSoftwareRasterisers) {
    const RendererCase& c = GetParam();
    const std::string note = SoftwareRendererNote(c.Renderer);
    if (!c.Software) {
        EXPECT_EQ(note, "");
        return;
    }
    EXPECT_NE(note.find(c.Renderer), std::string::npos) << note;
    EXPECT_NE(note.find("slow"), std::string::npos) << note;
    EXPECT_EQ(note.find('\n'), std::string::npos);
}

const RendererCase Renderers[] = {
    {"Llvmpipe", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
    {"Softpipe", "softpipe", true},
    {"HardwareMesa", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
    {"Nvidia", "NVIDIA GeForce RTX 3070/PCIe/SSE2", false},
    {"Empty", "", false},
};

INSTANTIATE_TEST_SUITE_P(Renderers, SoftwareRendererNotes, ::testing::ValuesIn(Renderers),
                         [](const ::testing::TestParamInfo<RendererCase>& row) { return std::string(row.param.Name); });

TEST(ScreenshotFileName, NamesSceneAndLocalTimeToTheMillisecond) {
    // The name is built from local time, so the zone is pinned and tzset makes the C library take
    // it up. The setting stays for the rest of the process.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(ScreenshotFileName(3, 1797000000, 7), "scene3_20261211-144000-007.png");
    EXPECT_EQ(ScreenshotFileName(0, 0, 999), "scene0_19700101-000000-999.png");
}

}  // namespace
