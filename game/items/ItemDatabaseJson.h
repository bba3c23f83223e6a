#pragma once
// The item database as JSON, as authored in content/items.json:
//
//   { "properties": [ { "name": "Durability", "type": "Float" }, ... ],
//     "categories": [ { "name": "Tools", "items": [ { "name": "Stone Axe", "stackSize": 1,
//         "properties": [ { "name": "Durability", "type": "Float", "current": 100, "default": 100 } ],
//         "recipe": { "duration": 5, "requiredItems": [ { "name": "Stone", "amount": 2 } ] },
//         "purchase": { "price": 40, "amount": 1 } } ] } ] }
//
// Every item property must be declared under "properties" with the same kind. Reading is strict: a
// malformed file, an unknown key or kind, a missing or mistyped field, a duplicate name or a recipe
// that needs an unknown item is an error naming where it is.
#include "game/items/ItemDatabase.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ew::game {

// The database, or none with `error` set.
std::shared_ptr<ItemDatabase> ParseItemDatabaseJson(std::string_view json, std::string& error);
std::shared_ptr<ItemDatabase> LoadItemDatabaseFile(const std::filesystem::path& path, std::string& error);

} // namespace ew::game
