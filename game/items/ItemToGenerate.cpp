/*
 * Picks an item definition by name or by a random id, and can wrap it in a new SavableItem with a
 * stack count. In random mode both methods make their own draw, so calling one after the other can
 * give different items.
 */
#include "game/items/ItemToGenerate.h"

#include "engine/base/Random.h"
#include "game/items/ItemDatabase.h"
#include "game/items/SavableItem.h"

#include <limits>

namespace ew::game {

namespace {
// The item with the highest id is never picked; a database of one item always gives id 0.
int RandomId(const ItemDatabase& itemDatabase, Random& random) {
    // The upper end is excluded, so a count of 5 draws ids 0 to 3.
    return random.Range(0, itemDatabase.GetItemCount() - 1);
}
} // namespace

bool ItemToGenerate::TryGenerate(const ItemDatabase& itemDatabase, Random& random,
                                 std::shared_ptr<SavableItem>& item) const {
    // Cleared first, so a failed call does not leave the caller with an earlier item.
    item = nullptr;
    if (!m_Random) {
        auto data = itemDatabase.GetItemByName(m_CustomName);
        if (!data) return false;
        // The cap keeps m_StackSize + 3 from overflowing. A size of 5 draws 5, 6 or 7, and the
        // SavableItem constructor then limits that to the definition's stack size.
        const int upper = m_StackSize > std::numeric_limits<int>::max() - 3 ? std::numeric_limits<int>::max()
                                                                             : m_StackSize + 3;
        item = std::make_shared<SavableItem>(data, random.Range(m_StackSize, upper));
        return true;
    }
    auto data = itemDatabase.GetItemById(RandomId(itemDatabase, random));
    if (!data) return false;
    // The cast drops the fraction: a stack size of 25 gives 2 + 1 = 3, and a stack size of 1 gives
    // 0 + 1 = 1.
    const int count = static_cast<int>(static_cast<float>(data->m_StackSize) * 0.1f) + 1;
    item = std::make_shared<SavableItem>(data, count);
    return true;
}

std::shared_ptr<const ItemData> ItemToGenerate::GenerateItemData(const ItemDatabase& itemDatabase, Random& random) const {
    if (!m_Random) return itemDatabase.GetItemByName(m_CustomName);
    return itemDatabase.GetItemById(RandomId(itemDatabase, random));
}

} // namespace ew::game
