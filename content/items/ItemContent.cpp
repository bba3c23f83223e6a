/*
 * Loading parses the built-in text, not the file at ItemsJsonPath; a failed parse is logged and
 * its null result handed on, so callers must check for it.
 */
#include "content/items/ItemContent.h"

#include "engine/base/Log.h"
#include "game/items/ItemDatabaseJson.h"

#include <string>

namespace ew::content {

std::filesystem::path ItemsJsonPath() { return std::filesystem::path(EMBERWILD_CONTENT_DIR) / "items.json"; }

std::shared_ptr<game::ItemDatabase> LoadItemDatabase(Log& log) {
    std::string error;
    auto database = game::ParseItemDatabaseJson(ItemsJsonText(), error);
    if (!database) log.Error("The item database could not be read: items.json: " + error);
    return database;
}

} // namespace ew::content
