#pragma once
// The game's item database: content/items.json, built into the program.
#include "game/items/ItemDatabase.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace ew {
class Log;
}

namespace ew::content {

// items.json as it was when the program was built.
std::string_view ItemsJsonText();
// Where items.json lies in the source tree, for tools that read or edit the file itself.
std::filesystem::path ItemsJsonPath();

// A database of the device's own (nothing is shared between devices), from the built-in JSON.
// None, with the reason logged as an error, if the JSON is broken.
std::shared_ptr<game::ItemDatabase> LoadItemDatabase(Log& log);

} // namespace ew::content
