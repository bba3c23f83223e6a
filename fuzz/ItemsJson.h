#pragma once
// The game's items.json, read from the source tree (the fuzzers run where they were built).
#include "game/items/ItemDatabaseJson.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace ew::fuzz {

inline std::shared_ptr<const game::ItemDatabase> LoadGameItems() {
    std::string error;
    std::shared_ptr<const game::ItemDatabase> database = game::LoadItemDatabaseFile(EMBERWILD_ITEMS_JSON_PATH, error);
    if (!database) std::abort();
    return database;
}

} // namespace ew::fuzz
