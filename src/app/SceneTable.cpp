/*
 * Keeps one span over rows that the caller owns and uses each id directly as an index into it, so
 * the rows must stay alive and in id order. Until a table is registered the span is empty: the
 * count is 0, lookups give null and the tour has no entries.
 */
#include "app/SceneTable.h"

#include <utility>

#include "app/App.h"
#include "input/KeyTable.h"

namespace {

// Held in a function so that registering from another file's start-up code
// finds it built, whichever file the program starts first.
std::span<const SceneEntry>& Registered() {
    static std::span<const SceneEntry> table;
    return table;
}

}  // namespace

void UseSceneTable(std::span<const SceneEntry> table) {
    Registered() = table;
    std::vector<SceneKey> keys;
    for (const SceneEntry& row : table) keys.push_back({row.Key, row.Id});
    UseSceneKeys(std::move(keys));
    CurrentSceneId = SceneCount();
}

std::span<const SceneEntry> SceneTable() { return Registered(); }

int SceneCount() { return static_cast<int>(Registered().size()); }

const SceneEntry* FindScene(int id) {
    if (id < 0 || id >= SceneCount()) return nullptr;
    return &Registered()[static_cast<size_t>(id)];
}

std::shared_ptr<Scene> MakeScene(int id) {
    const SceneEntry* entry = FindScene(id);
    return entry ? entry->Make() : nullptr;
}

std::vector<int> SceneTour() {
    std::vector<int> tour;
    // With four rows and StartSceneId 1 the tour is 1, 2, 3, 0.
    for (int id = StartSceneId; id < SceneCount(); ++id) tour.push_back(id);
    for (int id = 0; id < StartSceneId && id < SceneCount(); ++id) tour.push_back(id);
    return tour;
}
