// The scene table is the one list of scenes: the README's scene list must
// match it row for row, and the lookups built on it must agree with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "scenes/SceneFactory.h"

namespace {

// The README block the table stands for, as the README must hold it.
std::string ReadmeSceneList() {
    std::string block = "| Id | Key | Class | Technique | Shows |\n|---|---|---|---|---|\n";
    // Key is cast to a character so that the README shows the key itself rather than its numeric
    // code.
    for (const SceneEntry& row : SceneTable())
        block += "| " + std::to_string(row.Id) + " | " + static_cast<char>(row.Key) + " | `" + row.ClassName + "` | " +
                 row.Technique + " | " + row.Purpose + " |\n";
    return block;
}

TEST(SceneTable, ReadmeSceneListMatchesTheTable) {
    std::ifstream file("README.md");
    ASSERT_TRUE(file) << "run from the repository root";
    std::stringstream text;
    text << file.rdbuf();
    // Looks for the block as one piece, so rows must follow each other in table order with the
    // same spacing; the text around it is free.
    EXPECT_NE(text.str().find(ReadmeSceneList()), std::string::npos)
        << "README.md's scene list differs from src/scenes/SceneFactory.cpp; it should read:\n"
        << ReadmeSceneList();
}

TEST(SceneTable, EveryRowHasItsOwnKeyClassAndPurpose) {
    std::set<int> keys;
    std::set<std::string> classes;
    for (const SceneEntry& row : SceneTable()) {
        // insert gives false in second when the value was already there, which is how a duplicate
        // shows up.
        EXPECT_TRUE(keys.insert(row.Key).second) << "key of scene " << row.Id << " is taken";
        EXPECT_TRUE(classes.insert(row.ClassName).second) << row.ClassName << " listed twice";
        EXPECT_STRNE(row.Purpose, "") << row.ClassName;
        EXPECT_STRNE(row.Technique, "") << row.ClassName;
        EXPECT_NE(row.Make, nullptr) << row.ClassName;
    }
}

TEST(SceneTable, TourVisitsEverySceneOnceFromTheStartScene) {
    std::vector<int> tour = SceneTour();
    ASSERT_FALSE(tour.empty());
    // Has to come before the sort below, which loses the visiting order.
    EXPECT_EQ(tour.front(), StartSceneId);
    std::vector<int> ids;
    for (const SceneEntry& row : SceneTable()) ids.push_back(row.Id);
    std::sort(tour.begin(), tour.end());
    // A scene visited twice or left out makes the lists differ. Only the tour is sorted, so this
    // also requires the table to list its ids in ascending order.
    EXPECT_EQ(tour, ids);
}

class SceneLookup : public ::testing::TestWithParam<int> {};

TEST_P(SceneLookup, FindsARowExactlyForTheIdsOfTheTable) {
    const int id = GetParam();
    const SceneEntry* row = FindScene(id);
    // Ids must therefore run from 0 to SceneCount() - 1 without gaps; the values below probe both
    // ends, their neighbours and the limits of int.
    if (id >= 0 && id < SceneCount()) {
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Id, id);
    } else {
        EXPECT_EQ(row, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Ids, SceneLookup,
                         ::testing::Values(INT_MIN, -1, 0, 1, SceneCount() - 1, SceneCount(), INT_MAX),
                         [](const auto& row) {
                             const int id = row.param;
                             // Test names may not contain a minus sign, so it is spelled out.
                             // Widening comes before negating because -INT_MIN does not fit in an
                             // int; the result is "minus2147483648".
                             return id < 0 ? "minus" + std::to_string(-static_cast<long long>(id))
                                           : "id" + std::to_string(id);
                         });

}  // namespace
