// The key table is the one list of the application's keys: the README's key
// list and the usage text must show it row for row, and the keys it binds
// must be told apart.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "input/KeyTable.h"
#include "scenes/SceneFactory.h"

namespace {

// The README block the table stands for, as the README must hold it.
std::string ReadmeKeyList() {
    // Each cell gets exactly one space on either side, so padding the README's columns for looks
    // would break the match.
    std::string block = "| Key | Action |\n|---|---|\n";
    for (const auto& [key, does] : KeyList()) block += "| " + key + " | " + does + " |\n";
    return block;
}

TEST(KeyTable, ReadmeKeyListMatchesTheTable) {
    std::ifstream file("README.md");
    ASSERT_TRUE(file) << "run from the repository root";
    std::stringstream text;
    text << file.rdbuf();
    // An exact substring search over the whole README: text around the block is free, but a line
    // between two rows or a swapped pair fails.
    EXPECT_NE(text.str().find(ReadmeKeyList()), std::string::npos)
        << "README.md's key list differs from src/input/KeyTable.cpp; it should read:\n"
        << ReadmeKeyList();
}

TEST(KeyTable, UsageTextListsEveryRowInTableOrder) {
    const std::string usage = UsageText();
    size_t from = usage.find("Keys:\n");
    ASSERT_NE(from, std::string::npos);
    for (const auto& [key, does] : KeyList()) {
        // The two leading spaces and the trailing one keep a short key from matching inside a
        // longer one: F1 is not found in the row of F12. Searching from the end of the previous
        // row is what enforces the order.
        const size_t at = usage.find("  " + key + " ", from);
        ASSERT_NE(at, std::string::npos) << key << " missing or out of order";
        const size_t end = usage.find('\n', at);
        EXPECT_NE(usage.substr(at, end - at).find(does), std::string::npos) << key;
        from = end;
    }
}

TEST(KeyTable, SceneKeysComeFromTheSceneTableAndNameItsRange) {
    ASSERT_EQ(SceneKeys().size(), SceneTable().size());
    for (const SceneEntry& row : SceneTable()) EXPECT_EQ(SceneOfKey(row.Key), row.Id) << row.ClassName;
    EXPECT_EQ(KeyList().front().first, "0-9");
    EXPECT_EQ(SceneOfKey(GLFW_KEY_X), -1);
}

// Scene keys and table rows go into the same set, so a clash between the two tables fails just
// like a repeat within one.
TEST(KeyTable, EveryPressedKeyHasOneMeaning) {
    std::set<int> keys;
    for (const SceneKey& key : SceneKeys()) EXPECT_TRUE(keys.insert(key.Key).second) << "scene key " << key.Key;
    for (const KeyBinding& row : KeyTable()) {
        EXPECT_STRNE(row.Does, "") << row.Name;
        // Key 0 marks a row that no press finds. Several rows may share it, so they must stay out
        // of the set.
        if (row.Key == 0) continue;
        EXPECT_TRUE(keys.insert(row.Key).second) << row.Name << " is bound twice";
        // Compares addresses, not contents: the lookup must return the very row KeyTable() holds,
        // not a copy.
        EXPECT_EQ(FindKeyBinding(row.Key), &row) << row.Name;
    }
    EXPECT_EQ(FindKeyBinding(0), nullptr) << "rows read as held are not found by a press";
    EXPECT_EQ(FindKeyBinding(GLFW_KEY_W), nullptr);
}

struct AppKeyCase {
    int key;
    KeyCommand command;
};

TEST(KeyTable, TheApplicationsKeysAreBound) {
    const AppKeyCase cases[] = {{GLFW_KEY_X, KeyCommand::Wireframe},      {GLFW_KEY_C, KeyCommand::Cursor},
                                {GLFW_KEY_TAB, KeyCommand::SceneAction},  {GLFW_KEY_F1, KeyCommand::Panel},
                                {GLFW_KEY_F5, KeyCommand::ReloadShaders}, {GLFW_KEY_F12, KeyCommand::Screenshot},
                                {GLFW_KEY_ESCAPE, KeyCommand::Quit}};
    for (const AppKeyCase& c : cases) {
        const KeyBinding* row = FindKeyBinding(c.key);
        ASSERT_NE(row, nullptr) << c.key;
        EXPECT_EQ(row->Command, c.command) << row->Name;
    }
}

}  // namespace
