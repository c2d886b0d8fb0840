/*
 * Checks that resetting the generator replays the same sequence, and that its integers and unit
 * floats keep to the expected range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/Random.h"

TEST(ProgramRandom, RepeatsFromStartAndCoversTheFifteenBitRange) {
    ResetRandom();
    std::vector<int> first(20000);
    for (int& value : first) value = RandomInt();
    ResetRandom();
    for (int value : first) ASSERT_EQ(RandomInt(), value);

    EXPECT_GE(*std::min_element(first.begin(), first.end()), 0);
    EXPECT_LE(*std::max_element(first.begin(), first.end()), 32767);
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 32000) << "spans the range";
    EXPECT_LT(*std::min_element(first.begin(), first.end()), 700);
    std::sort(first.begin(), first.end());
    // std::unique drops only neighbouring duplicates, hence the sort. 20000 uniform draws from
    // 32768 values give about 14970 distinct ones.
    EXPECT_GT(std::unique(first.begin(), first.end()) - first.begin(), 14000) << "not stuck in a short cycle";

    ResetRandom();
    const int k = RandomInt();
    ResetRandom();
    EXPECT_FLOAT_EQ(RandomUnit(), static_cast<float>(k) / 32767.0f);
}
