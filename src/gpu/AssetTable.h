#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

// Assets shared by key: the first user loads, later users get the same
// object, and the entry frees itself when its last user lets go (the table
// holds only weak references). A load that fails is handed to its caller
// but not kept, so the next caller tries again.
template <typename T>
class AssetTable {
public:
    // The loaded asset and whether loading succeeded.
    using Loader = std::function<std::pair<std::shared_ptr<T>, bool>()>;

    std::shared_ptr<T> Get(const std::string& key, const Loader& load) {
        const auto found = Entries.find(key);
        if (found != Entries.end()) {
            if (std::shared_ptr<T> live = found->second.lock()) return live;
            Entries.erase(found);
        }
        auto [asset, ok] = load();
        if (ok && asset) Entries[key] = asset;
        return asset;
    }

    // Entries whose asset is still held by someone.
    std::size_t LiveCount() const {
        std::size_t count = 0;
        for (const auto& entry : Entries) count += entry.second.expired() ? 0 : 1;
        return count;
    }

private:
    std::unordered_map<std::string, std::weak_ptr<T>> Entries;
};
