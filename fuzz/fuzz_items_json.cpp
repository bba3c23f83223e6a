// The items JSON loader over any text: it gives a database or an error, never both or neither.
#include "game/items/ItemDatabaseJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto database =
        ew::game::ParseItemDatabaseJson(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!database == error.empty()) std::abort();
    if (database) {
        for (int id = 0; id < database->GetItemCount(); ++id) (void)database->GetItemById(id);
    }
    return 0;
}
