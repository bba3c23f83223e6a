/*
 * Builds every lookup table once, in the constructor, and answers all queries from them through
 * const methods. Each item is one shared, immutable object held both by its category and by the id
 * table. The name table stores only ids, so a lookup by name goes through the id table as well.
 * The Find methods wrap the Get methods and turn a null result into false.
 */
#include "game/items/ItemDatabase.h"

namespace ew::game {

ItemDatabase::ItemDatabase(std::vector<CategoryDraft> categories, std::vector<ItemProperty::Definition> itemProperties)
    : m_ItemProperties(std::move(itemProperties)) {
    m_Categories.reserve(categories.size());
    for (CategoryDraft& draft : categories) {
        ItemCategory category;
        category.m_Name = draft.name;
        category.m_Items.reserve(draft.items.size());
        for (ItemData& item : draft.items) {
            // The id must be taken before the push below: with two items in the first category,
            // the second category starts at id 2.
            item.m_Id = static_cast<int>(m_ById.size());
            item.m_Category = draft.name;
            auto stored = std::make_shared<const ItemData>(std::move(item));
            // try_emplace leaves an existing entry alone, so a repeated name keeps its lowest id.
            m_FirstByName.try_emplace(stored->m_Name, stored->m_Id);
            m_ById.push_back(stored);
            category.m_Items.push_back(std::move(stored));
        }
        m_Categories.push_back(std::move(category));
    }
}

bool ItemDatabase::FindItemById(int id, std::shared_ptr<const ItemData>& itemData) const {
    itemData = GetItemById(id);
    return itemData != nullptr;
}

bool ItemDatabase::FindItemByName(std::string_view name, std::shared_ptr<const ItemData>& itemData) const {
    itemData = GetItemByName(name);
    return itemData != nullptr;
}

std::shared_ptr<const ItemData> ItemDatabase::GetItemById(int id) const {
    // Also rejects every id while the database is empty, since the count is then 0.
    if (id < 0 || id >= GetItemCount()) return nullptr;
    return m_ById[static_cast<size_t>(id)];
}

std::shared_ptr<const ItemData> ItemDatabase::GetItemByName(std::string_view name) const {
    auto it = m_FirstByName.find(name);
    return it == m_FirstByName.end() ? nullptr : m_ById[static_cast<size_t>(it->second)];
}

bool ItemDatabase::FindRecipeById(int id, const Recipe*& recipe) const {
    recipe = nullptr;
    auto item = GetItemById(id);
    if (!item) return false;
    // Points into the item owned by m_ById, so it outlives the local shared pointer.
    if (item->m_Recipe) recipe = &*item->m_Recipe;
    return true;
}

bool ItemDatabase::FindRecipeByName(std::string_view name, const Recipe*& recipe) const {
    recipe = nullptr;
    auto item = GetItemByName(name);
    if (!item) return false;
    if (item->m_Recipe) recipe = &*item->m_Recipe;
    return true;
}

std::vector<std::string> ItemDatabase::GetAllItemNames() const {
    std::vector<std::string> names;
    names.reserve(m_ById.size());
    for (const auto& item : m_ById) names.push_back(item->m_Name);
    return names;
}

} // namespace ew::game
