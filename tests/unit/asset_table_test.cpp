/*
 * Pins down how an asset table shares what its loader makes: by key, only while a user holds it,
 * and only when the load succeeded. Each test drives a fresh CountingTable, whose load count tells
 * a shared entry from a repeated load, which the returned strings alone could not show.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "mesh/AssetCache.h"

namespace {

// A table of strings whose loader counts its calls and can be told to fail.
struct CountingTable {
    AssetTable<std::string> Table;
    int Loads = 0;
    bool Fail = false;

    std::shared_ptr<std::string> Get(const std::string& key) {
        // The loader hands back the asset together with a success flag, so a failing load still
        // carries a real string.
        return Table.Get(key, [&] {
            ++Loads;
            return std::make_pair(std::make_shared<std::string>("loaded " + key), !Fail);
        });
    }
};

TEST(AssetTable, SecondUserOfAKeySharesTheFirstLoad) {
    CountingTable t;
    const auto a = t.Get("Resources/Textures/space.jpg");
    const auto b = t.Get("Resources/Textures/space.jpg");
    // Comparing shared_ptrs compares addresses, so this asks for the same object and not merely
    // equal text.
    EXPECT_EQ(a, b);
    EXPECT_EQ(t.Loads, 1);
    EXPECT_EQ(t.Table.LiveCount(), 1u);
}

TEST(AssetTable, DifferentKeysAreDifferentEntries) {
    CountingTable t;
    const auto a = t.Get("Resources/Textures/space.jpg");
    const auto b = t.Get("Resources/Textures/noise1.jpg");
    EXPECT_NE(a, b);
    EXPECT_EQ(*b, "loaded Resources/Textures/noise1.jpg");
    EXPECT_EQ(t.Loads, 2);
    EXPECT_EQ(t.Table.LiveCount(), 2u);
}

TEST(AssetTable, EntryLivesUntilItsLastUserLetsGoThenLoadsAfresh) {
    CountingTable t;
    auto a = t.Get("gun");
    auto b = t.Get("gun");
    // Watches the string without owning it, leaving a and b as the test's only owners.
    std::weak_ptr<std::string> watch = a;
    a.reset();
    EXPECT_FALSE(watch.expired()) << "the second user still holds it";
    EXPECT_EQ(t.Table.LiveCount(), 1u);
    b.reset();
    EXPECT_TRUE(watch.expired()) << "the table must not keep the asset alive";
    EXPECT_EQ(t.Table.LiveCount(), 0u);
    const auto c = t.Get("gun");
    EXPECT_EQ(t.Loads, 2) << "a released entry is loaded again";
}

TEST(AssetTable, FailedLoadIsHandedOverButNotShared) {
    CountingTable t;
    t.Fail = true;
    const auto a = t.Get("missing.png");
    ASSERT_NE(a, nullptr) << "the caller still gets what the loader made";
    const auto b = t.Get("missing.png");
    EXPECT_NE(a, b) << "a failure is not cached as a success";
    // Holds while a and b are both still alive, so failed loads are not counted as entries.
    EXPECT_EQ(t.Table.LiveCount(), 0u);
    t.Fail = false;
    const auto c = t.Get("missing.png");
    const auto d = t.Get("missing.png");
    EXPECT_EQ(c, d) << "once a load succeeds it is shared";
    // Two failed loads for a and b plus the successful one for c make three; d adds none.
    EXPECT_EQ(t.Loads, 3);
}

}  // namespace
