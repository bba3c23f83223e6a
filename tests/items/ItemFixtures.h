/*
 * Builds small, fully known item data and holders for tests. The database is assembled from
 * category drafts, holders are filled from its definitions, and short readers turn a holder's
 * content into a plain count, name or durability. A counter listens to a holder's Updated signal
 * while the counter lives; updates sent before it was created are not counted.
 */
#pragma once
// Small item databases built in code, for tests that need exact stack sizes and properties.
#include "game/items/ItemDatabase.h"
#include "game/items/ItemHolder.h"
#include "game/items/SavableItem.h"

#include <memory>
#include <string>
#include <vector>

namespace ew::game::testing {

namespace IP = ItemProperty;

inline ItemData MakeItem(std::string name, int stackSize, IP::PropertyValueList properties = {}) {
    ItemData item;
    item.m_Name = std::move(name);
    item.m_StackSize = stackSize;
    item.m_PropertyValues = std::move(properties);
    return item;
}

// Both fields start equal, so the ratio of a fresh item is 1: Durability(40) gives 40 of 40, not
// 40 of 100.
inline std::shared_ptr<IP::Value> Durability(float value) { return IP::Value::Make("Durability", IP::Float{value, value}); }
inline std::shared_ptr<IP::Value> Defense(int value) { return IP::Value::Make("Defense", IP::Int{value, value}); }

// ids: Stone 0, Stick 1, Axe 2 | Helmet 3, Boots 4, Cloak 5 (no "Defense")
inline std::shared_ptr<ItemDatabase> SmallDatabase() {
    std::vector<ItemDatabase::CategoryDraft> categories;
    categories.push_back({"Resources", {}});
    categories.back().items.push_back(MakeItem("Stone", 10));
    categories.back().items.push_back(MakeItem("Stick", 20));
    categories.back().items.push_back(MakeItem("Axe", 1, {Durability(100)}));
    categories.push_back({"Armour", {}});
    categories.back().items.push_back(MakeItem("Helmet", 1, {Defense(3), Durability(50)}));
    categories.back().items.push_back(MakeItem("Boots", 1, {Defense(5), Durability(40)}));
    categories.back().items.push_back(MakeItem("Cloak", 1, {Durability(30)}));
    return std::make_shared<ItemDatabase>(std::move(categories));
}

inline ItemHolderList MakeHolders(size_t count) {
    ItemHolderList holders;
    for (size_t i = 0; i < count; ++i) {
        holders.push_back(std::make_shared<ItemHolder>());
        holders.back()->SetIndex(static_cast<int>(i));
    }
    return holders;
}

// Puts `count` items of the named definition into the holder.
inline void Fill(ItemHolder& holder, const ItemDatabase& database, std::string_view name, int count) {
    // SetItem replaces what the holder had with a new instance; nothing is merged into an existing
    // stack.
    holder.SetItem(std::make_shared<SavableItem>(database.GetItemByName(name), count));
}

inline int CountIn(const ItemHolder& holder) { return holder.HasItem() ? holder.CurrentItem()->CurrentInStack() : 0; }
inline std::string NameIn(const ItemHolder& holder) { return holder.HasItem() ? holder.CurrentItem()->Name() : ""; }

// The item must have a Durability property, because the looked-up value is dereferenced at once.
inline float DurabilityOf(const SavableItem& item) { return item.GetPropertyValue("Durability")->Float().m_Current; }

// Counts the messages a holder sends.
struct UpdateCounter {
    // The lambda captures this, so the counter must stay at the address where it was built; a
    // copy's listener would still count into the first one.
    explicit UpdateCounter(ItemHolder& holder)
        : listener(life, [this](ItemHolder&) { ++count; }) { holder.Updated.AddListener(listener); }
    // Declared before listener because members are initialised in declaration order and listener
    // is built from life.
    std::shared_ptr<char> life = std::make_shared<char>();
    int count = 0;
    Callback<ItemHolder&> listener;
};

} // namespace ew::game::testing
