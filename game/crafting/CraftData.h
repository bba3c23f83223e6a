#pragma once
// One crafting order, handed from the recipe panel to the queue: an item definition times an amount.
#include "game/items/ItemData.h"

#include <memory>

namespace ew::game {

struct CraftData {
    std::shared_ptr<const ItemData> Result;
    int Amount = 0;
};

} // namespace ew::game
