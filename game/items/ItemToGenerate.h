#pragma once
// One rule of a loot container's starting contents: a named item, or a random one of the database.
#include "game/items/ItemData.h"

#include <memory>
#include <string>

namespace ew {
class Random;
}

namespace ew::game {

class ItemDatabase;
class SavableItem;

struct ItemToGenerate {
    bool m_Random = false;
    std::string m_CustomName; // used when not random
    int m_StackSize = 1;

    // Named: m_StackSize to m_StackSize + 2 items. Random: any item but the one with the highest id,
    // one item per started ten of its stack size. The instance starts from the definition's values.
    bool TryGenerate(const ItemDatabase& itemDatabase, Random& random, std::shared_ptr<SavableItem>& item) const;
    // The definition picked the same way; none when nothing is found.
    std::shared_ptr<const ItemData> GenerateItemData(const ItemDatabase& itemDatabase, Random& random) const;
};

} // namespace ew::game
