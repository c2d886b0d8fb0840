/*
 * Checks how raw scene timings become the benchmark's two reports. One hand-made set of timings,
 * with times in seconds, goes through SummariseScene, which turns it into a row in milliseconds
 * and megabytes; the CSV and table formatters then print such rows together with a fixed context.
 * The tests share that input, so changing a number in it shifts the expected statistics, the exact
 * CSV text and the table checks together.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/Benchmark.h"

namespace {

SceneTimings ShadowScene() {
    SceneTimings t;
    t.Id = 1;
    t.Title = "Demo 3, Scene 1: Shadow Mapping";
    t.Enter = 0.527;
    t.FirstFrame = 0.9;
    // Nine frames of 0.5-0.58 s and one stall: the median ignores it, the 95th percentile shows it.
    t.Frames = {0.50, 0.51, 0.52, 0.53, 0.54, 0.55, 0.56, 0.57, 0.58, 2.58};
    // Sorted, the two middle values are both 0.02, so the median is 20 ms while the mean would be
    // 23 ms; the expected CpuMs tells the two apart.
    t.CpuFrames = {0.02, 0.03, 0.01, 0.02, 0.02, 0.02, 0.05, 0.02, 0.02, 0.02};
    // Resident size first, then peak, in units of which 1024 make one reported megabyte: 204800 /
    // 1024 = 200.
    t.Memory = {204800, 409600};
    t.Before = {102400, 409600};
    t.AfterLeave = {112640, 409600};
    return t;
}

TEST(SummariseScene, MedianPercentileCpuRatioAndMemory) {
    const BenchmarkRow row = SummariseScene(ShadowScene(), 0.025);
    EXPECT_EQ(row.Id, 1);
    EXPECT_DOUBLE_EQ(row.EnterMs, 527.0);
    EXPECT_DOUBLE_EQ(row.FirstFrameMs, 900.0);
    EXPECT_NEAR(row.MedianMs, 545.0, 1e-9);
    EXPECT_NEAR(row.P95Ms, 580.0 + 0.55 * 2000.0, 1e-9);  // rank 8.55 of 0..9
    EXPECT_NEAR(row.CpuMs, 20.0, 1e-9);
    EXPECT_NEAR(row.EmptyRatio, 0.545 / 0.025, 1e-9);
    EXPECT_DOUBLE_EQ(row.ResidentMb, 200.0);
    EXPECT_DOUBLE_EQ(row.PeakMb, 400.0);
    EXPECT_DOUBLE_EQ(row.BeforeMb, 100.0);
    EXPECT_DOUBLE_EQ(row.AfterLeaveMb, 110.0);
}

// With no frames there is nothing to rank, and a zero empty-frame time would make the ratio 0 / 0.
// NaN compares unequal to 0.0, so these checks would fail on it.
TEST(SummariseScene, NoTimedFramesGivesZerosNotGarbage) {
    SceneTimings t = ShadowScene();
    t.Frames.clear();
    t.CpuFrames.clear();
    const BenchmarkRow row = SummariseScene(t, 0.0);
    EXPECT_EQ(row.MedianMs, 0.0);
    EXPECT_EQ(row.P95Ms, 0.0);
    EXPECT_EQ(row.EmptyRatio, 0.0);
}

// The empty frame is in milliseconds here (25.0), while SummariseScene takes the same time in
// seconds (0.025).
BenchmarkContext Context() { return {"llvmpipe (LLVM 15.0.6, 256 bits)", 2, 10, 25.0}; }

TEST(FormatBenchmarkCsv, HeaderThenOneParsableRowPerSceneWithQuotedText) {
    const std::vector<BenchmarkRow> rows{SummariseScene(ShadowScene(), 0.025)};
    std::istringstream csv(FormatBenchmarkCsv(Context(), rows));
    std::string header, row, rest;
    std::getline(csv, header);
    std::getline(csv, row);
    // A final newline passes, since getline finds nothing after it; an extra blank line would
    // fail.
    EXPECT_FALSE(std::getline(csv, rest)) << "one row per scene";
    EXPECT_EQ(header,
              "scene,title,enter_ms,first_frame_ms,median_ms,p95_ms,cpu_ms,frame_per_empty,resident_mb,peak_mb,"
              "empty_frame_ms,frames,renderer,cores,before_mb,after_leave_mb,min_ms,max_ms");
    // The title and renderer hold commas; quoted, they stay one field each.
    EXPECT_EQ(row,
              "1,\"Demo 3, Scene 1: Shadow Mapping\",527.000,900.000,545.000,1680.000,20.000,21.800,200.0,400.0,"
              "25.000,10,\"llvmpipe (LLVM 15.0.6, 256 bits)\",2,100.0,110.0,500.000,2580.000");
}

TEST(FormatBenchmarkTable, NamesRendererCoresAndEmptyFrameAndAlignsRows) {
    BenchmarkRow slow = SummariseScene(ShadowScene(), 0.025);
    // Same numbers under a much shorter title, so a row of a different length would point to the
    // title's padding.
    BenchmarkRow fast = slow;
    fast.Id = 6;
    fast.Title = "Scene 1";
    const std::string table = FormatBenchmarkTable(Context(), {slow, fast});
    EXPECT_NE(table.find("Renderer: llvmpipe (LLVM 15.0.6, 256 bits), 2 cores, 10 timed frames per scene\n"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("Empty frame (clear + swap): 25.00 ms\n"), std::string::npos) << table;
    std::istringstream lines(table);
    std::vector<std::string> all;
    for (std::string l; std::getline(lines, l);) all.push_back(l);
    // Two context lines, the header and two rows. This has to be an ASSERT, because the checks
    // below index up to all[4].
    ASSERT_EQ(all.size(), 5u) << table;
    EXPECT_EQ(all[3].size(), all[2].size()) << "rows line up with the header";
    EXPECT_EQ(all[4].size(), all[2].size());
    EXPECT_NE(all[3].find("  545.0 "), std::string::npos) << all[3];
    EXPECT_NE(all[3].find("21.8x"), std::string::npos) << all[3];
    // 110 MB after leaving minus 100 MB before entering gives +10, the last column of the row.
    EXPECT_TRUE(all[3].ends_with("     +10")) << "memory kept after leaving: " << all[3];
}

}  // namespace
