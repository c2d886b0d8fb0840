/*
 * Follows a benchmark's pass figures from raw stamps to printed text. Boundary stamps and pass
 * names become named times, optionally with draw, primitive and fragment counts; several frames of
 * those are reduced to medians; and rows holding such passes are printed as CSV or as a table. Two
 * ideas run through the cases: passes keep the order in which they were first seen, and a count
 * that is not known stays without a value instead of turning into 0. The CSV cases read the output
 * back by column name, so they do not depend on exact column positions.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/Benchmark.h"
#include "gpu/PassTimer.h"

namespace {

// One row of the stamp table. Stamps mark boundaries, so N names need N + 1 stamps: stamp i opens
// pass i and stamp i + 1 closes it. Stamps count nanoseconds while the expected times are
// milliseconds, so a gap of 1'000'000 is 1.0.
struct StampCase {
    const char* What;
    std::vector<std::string> Names;
    std::vector<std::uint64_t> Stamps;
    std::vector<PassTime> Expected;
};

// In the second row "lit pass" gets 4 ms plus 7 - 5 = 2 ms, so 6.0 in its first place. In the
// third, "a" would be -1 ms and becomes 0, while "b" still starts at its own stamp: 6 - 4 = 2 ms.
const StampCase StampCases[] = {
    {"each pass runs to the next stamp",
     {"update", "shadow depth", "lit pass"},
     {1'000'000, 3'000'000, 13'000'000, 14'500'000},
     {{"update", 2.0}, {"shadow depth", 10.0}, {"lit pass", 1.5}}},
    {"a pass the frame comes back to is added up, in first-seen order",
     {"lit pass", "labels", "lit pass"},
     {0, 4'000'000, 5'000'000, 7'000'000},
     {{"lit pass", 6.0}, {"labels", 1.0}}},
    {"a stamp before the one ahead of it counts as no time",
     {"a", "b"},
     {5'000'000, 4'000'000, 6'000'000},
     {{"a", 0.0}, {"b", 2.0}}},
    {"a pass without its closing stamp is left out", {"a", "b"}, {0, 1'000'000}, {{"a", 1.0}}},
    {"no stamps, no passes", {"a"}, {}, {}},
};

TEST(PassTimesFromStamps, TurnsBoundaryStampsIntoNamedPasses) {
    for (const StampCase& c : StampCases) {
        const std::vector<PassTime> passes = PassTimesFromStamps(c.Names, c.Stamps);
        // Stops the test on a length mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(passes.size(), c.Expected.size()) << c.What;
        for (size_t i = 0; i < passes.size(); ++i) {
            EXPECT_EQ(passes[i].Name, c.Expected[i].Name) << c.What;
            EXPECT_DOUBLE_EQ(passes[i].Ms, c.Expected[i].Ms) << c.What;
        }
    }
}

TEST(MedianPassTimes, TakesEachPassMedianAndCountsAMissingPassAsNoTime) {
    // "labels" occurs in the middle frame alone, so its times count as 0, 4, 0 and the median is
    // 0. "update" has 1, 3, 2, which gives 2 only once the values are sorted.
    const std::vector<std::vector<PassTime>> frames = {
        {{"update", 1.0}, {"lit pass", 30.0}},
        {{"update", 3.0}, {"lit pass", 10.0}, {"labels", 4.0}},
        {{"update", 2.0}, {"lit pass", 20.0}},
    };
    const std::vector<PassTime> medians = MedianPassTimes(frames);
    ASSERT_EQ(medians.size(), 3u);
    EXPECT_EQ(medians[0].Name, "update");
    EXPECT_DOUBLE_EQ(medians[0].Ms, 2.0);
    EXPECT_EQ(medians[1].Name, "lit pass");
    EXPECT_DOUBLE_EQ(medians[1].Ms, 20.0);
    EXPECT_EQ(medians[2].Name, "labels");
    EXPECT_DOUBLE_EQ(medians[2].Ms, 0.0) << "seen in one frame of three";
    EXPECT_TRUE(MedianPassTimes({}).empty());
}

TEST(PassTimesFromStamps, AddsTheCountsOfAPassTheFrameComesBackToAndKeepsAnUnknownCountUnknown) {
    // One entry per name, in the same order. The two "lit pass" entries add up to 2 + 3 = 5 draws,
    // 100 + 40 = 140 primitives and 5000 + 600 = 5600 fragments.
    const std::vector<PassCounts> counts = {
        {2, 100, 5000},
        {1, 2, std::nullopt},
        {3, 40, 600},
    };
    const std::vector<PassTime> passes =
        PassTimesFromStamps({"lit pass", "labels", "lit pass"}, {0, 4'000'000, 5'000'000, 7'000'000}, counts);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].Counts.Draws, 5u);
    EXPECT_EQ(passes[0].Counts.Primitives, std::optional<std::uint64_t>(140));
    EXPECT_EQ(passes[0].Counts.Fragments, std::optional<std::uint64_t>(5600));
    EXPECT_EQ(passes[1].Counts.Primitives, std::optional<std::uint64_t>(2));
    EXPECT_FALSE(passes[1].Counts.Fragments.has_value()) << "an unknown count is not shown as 0";
    // Without counts (a timer that does not take statistics), none has a value.
    const std::vector<PassTime> timed = PassTimesFromStamps({"a"}, {0, 1'000'000});
    ASSERT_EQ(timed.size(), 1u);
    EXPECT_FALSE(timed[0].Counts.Primitives.has_value());
    EXPECT_FALSE(timed[0].Counts.Fragments.has_value());
}

TEST(MedianPassTimes, TakesTheMedianCountsAndLeavesCountsNoFrameHadUnknown) {
    // Each count gets its own median, apart from the time: the draws of "quad" are 1, 1, 3 and
    // give 1, where a mean would not. Draws are still reduced for "labels" (4, 6, 5 gives 5)
    // although its other counts have no value in any frame.
    const std::vector<std::vector<PassTime>> frames = {
        {{"quad", 1.0, {1, 2, 9000}}, {"labels", 1.0, {4, std::nullopt, std::nullopt}}},
        {{"quad", 1.0, {1, 2, 7000}}, {"labels", 1.0, {6, std::nullopt, std::nullopt}}},
        {{"quad", 1.0, {3, 4, 8000}}, {"labels", 1.0, {5, std::nullopt, std::nullopt}}},
    };
    const std::vector<PassTime> medians = MedianPassTimes(frames);
    ASSERT_EQ(medians.size(), 2u);
    EXPECT_EQ(medians[0].Counts.Draws, 1u);
    EXPECT_EQ(medians[0].Counts.Primitives, std::optional<std::uint64_t>(2));
    EXPECT_EQ(medians[0].Counts.Fragments, std::optional<std::uint64_t>(8000));
    EXPECT_EQ(medians[1].Counts.Draws, 5u);
    EXPECT_FALSE(medians[1].Counts.Primitives.has_value());
    EXPECT_FALSE(medians[1].Counts.Fragments.has_value());
}

TEST(FragmentsPerPixel, FragmentsOverTheWindowsPixelsUnknownStaysUnknown) {
    // With no size passed, the divisor is 1920 x 1080, so three times that many fragments gives
    // 3.0. The next line passes its own size: 50 / (10 x 10) = 0.5.
    EXPECT_DOUBLE_EQ(*FragmentsPerPixel({1, 2, 1920u * 1080u * 3u}), 3.0);
    EXPECT_DOUBLE_EQ(*FragmentsPerPixel({1, 2, 50}, 10, 10), 0.5);
    EXPECT_FALSE(FragmentsPerPixel({1, 2, std::nullopt}).has_value());
}

TEST(PassClockFor, FinishesEachPassOnSoftwareRasterisersOnly) {
    // The driver adds version details after the name, so comparing the whole string with
    // "llvmpipe" would miss this case.
    EXPECT_EQ(PassClockFor("llvmpipe (LLVM 15.0.6, 256 bits)"), PassClock::FinishedCpu);
    EXPECT_EQ(PassClockFor("softpipe"), PassClock::FinishedCpu);
    EXPECT_EQ(PassClockFor("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"), PassClock::GpuTimestamps);
    EXPECT_EQ(PassClockFor(""), PassClock::GpuTimestamps);
}

TEST(TopPasses, LongestFirstAndNoMoreThanAsked) {
    // Given out of order, so the result must be sorted before it is cut: 9, 7, 5 stay and 1 drops
    // out. A limit above the number of passes returns what there is.
    const std::vector<PassTime> top = TopPasses({{"a", 1.0}, {"b", 9.0}, {"c", 5.0}, {"d", 7.0}}, 3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].Name, "b");
    EXPECT_EQ(top[1].Name, "d");
    EXPECT_EQ(top[2].Name, "c");
    EXPECT_EQ(TopPasses({{"a", 1.0}}, 3).size(), 1u);
}

// Fills in just what the formatting tests look at; the other fields keep the defaults of
// BenchmarkRow.
BenchmarkRow RowWith(int id, std::vector<PassTime> passes) {
    BenchmarkRow row;
    row.Id = id;
    row.Title = "Scene " + std::to_string(id);
    row.Passes = std::move(passes);
    return row;
}

// Splits one CSV line on commas outside quotes.
std::vector<std::string> Fields(const std::string& line) {
    // Starts with one empty field, so n separating commas give n + 1 fields and a trailing comma
    // yields a last empty one. The size checks against the header rely on this.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char c : line) {
        // Quotes switch the state and are dropped, so "a,b",c splits into a,b and c.
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// A benchmark CSV of two scene rows: its header, both rows' fields and the index of a column.
struct TwoRowCsv {
    explicit TwoRowCsv(const std::string& csv) {
        std::istringstream lines(csv);
        std::string first, second;
        std::getline(lines, HeaderLine);
        std::getline(lines, first);
        std::getline(lines, second);
        Header = Fields(HeaderLine);
        A = Fields(first);
        B = Fields(second);
    }
    size_t Column(const std::string& name) const {
        for (size_t i = 0; i < Header.size(); ++i)
            if (Header[i] == name) return i;
        // ADD_FAILURE marks the test failed without returning, which a function with a return
        // value needs; the 0 merely lets the caller go on.
        ADD_FAILURE() << "no column " << name << " in " << HeaderLine;
        return 0;
    }
    std::string HeaderLine;
    std::vector<std::string> Header, A, B;
};

TEST(FormatBenchmarkCsv, OnePassColumnPerPassAnySceneNamedEmptyWhereASceneHasNone) {
    BenchmarkContext context;
    context.Renderer = "llvmpipe";
    // The scenes share "labels" alone, so the pass columns must be the union of both rows' passes.
    const std::string csv = FormatBenchmarkCsv(
        context, {RowWith(1, {{"shadow depth", 12.5}, {"labels", 1.0}}), RowWith(7, {{"labels", 2.0}, {"sky", 3.25}})});
    const TwoRowCsv table(csv);
    // Both rows must be as wide as the header before a header index may be used on them.
    ASSERT_EQ(table.A.size(), table.Header.size());
    ASSERT_EQ(table.B.size(), table.Header.size());
    const std::vector<std::string>&a = table.A, &b = table.B;
    auto column = [&table](const std::string& name) { return table.Column(name); };
    EXPECT_EQ(a[column("pass:shadow depth")], "12.500");
    EXPECT_EQ(b[column("pass:shadow depth")], "");
    EXPECT_EQ(a[column("pass:labels")], "1.000");
    EXPECT_EQ(b[column("pass:labels")], "2.000");
    EXPECT_EQ(a[column("pass:sky")], "");
    EXPECT_EQ(b[column("pass:sky")], "3.250");
    EXPECT_LT(column("median_ms"), column("pass:shadow depth")) << "the fixed columns stay first";
}

TEST(FormatBenchmarkCsv, PrimitivesAndFragmentsPerPassNotApplicableWhereTheDriverGivesNone) {
    BenchmarkContext context;
    // Three outcomes are kept apart: a number when the count is known, "n/a" when the pass ran
    // without a count, and an empty cell when the scene lacks the pass.
    const std::string csv =
        FormatBenchmarkCsv(context, {RowWith(1, {{"shadow depth", 12.5, {3, 1200, 2073600}}}),
                                     RowWith(7, {{"labels", 2.0, {8, std::nullopt, std::nullopt}}})});
    const TwoRowCsv table(csv);
    ASSERT_EQ(table.A.size(), table.Header.size());
    ASSERT_EQ(table.B.size(), table.Header.size());
    const std::vector<std::string>&a = table.A, &b = table.B;
    auto column = [&table](const std::string& name) { return table.Column(name); };
    EXPECT_EQ(a[column("pass:shadow depth:primitives")], "1200");
    EXPECT_EQ(a[column("pass:shadow depth:fragments")], "2073600");
    EXPECT_EQ(b[column("pass:shadow depth:primitives")], "") << "a scene without the pass leaves it empty";
    EXPECT_EQ(b[column("pass:labels:primitives")], "n/a") << "never a made-up zero";
    EXPECT_EQ(b[column("pass:labels:fragments")], "n/a");
    EXPECT_EQ(a[column("pass:labels:fragments")], "");
    EXPECT_LT(column("pass:labels"), column("pass:shadow depth:primitives")) << "the time columns come first";
}

TEST(FormatBenchmarkTable, PrintsTheThreeLongestPassesUnderEachScene) {
    BenchmarkContext context;
    const std::string table = FormatBenchmarkTable(
        context, {RowWith(4, {{"update", 0.5}, {"G-buffer", 40.0}, {"forward", 30.0}, {"labels", 2.0}})});
    // Searches for the line inside the whole table, so the layout around it may change. "update"
    // at 0.5 ms is fourth and must not appear.
    EXPECT_NE(table.find("top passes: G-buffer 40.0 ms, forward 30.0 ms, labels 2.0 ms"), std::string::npos) << table;
}

}  // namespace
