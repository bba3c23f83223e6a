#pragma once
// Every item definition of the game, in categories. An item's id is its position in database
// order (first item of the first category is 0, then on through every category), and its category
// is the name of the category that holds it: the database assigns both, so they cannot drift.
#include "game/items/ItemData.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ew::game {

struct ItemCategory {
    std::string m_Name;
    std::vector<std::shared_ptr<const ItemData>> m_Items;

    const std::string& Name() const { return m_Name; }
    const std::vector<std::shared_ptr<const ItemData>>& Items() const { return m_Items; }
};

class ItemDatabase {
public:
    // A category as authored: its items' ids and category names are assigned on construction.
    struct CategoryDraft {
        std::string name;
        std::vector<ItemData> items;
    };

    ItemDatabase() = default;
    explicit ItemDatabase(std::vector<CategoryDraft> categories,
                          std::vector<ItemProperty::Definition> itemProperties = {});

    const std::vector<ItemCategory>& Categories() const { return m_Categories; }
    // The property names known to the authoring side, each with its kind.
    const std::vector<ItemProperty::Definition>& ItemProperties() const { return m_ItemProperties; }

    // True and the item when found; false and none otherwise. By name the match is exact and the
    // first in database order wins.
    bool FindItemById(int id, std::shared_ptr<const ItemData>& itemData) const;
    bool FindItemByName(std::string_view name, std::shared_ptr<const ItemData>& itemData) const;
    std::shared_ptr<const ItemData> GetItemById(int id) const;
    std::shared_ptr<const ItemData> GetItemByName(std::string_view name) const;

    // True when the item exists; the recipe is then that item's own, which may be none. The pointer
    // lives as long as the database.
    bool FindRecipeById(int id, const Recipe*& recipe) const;
    bool FindRecipeByName(std::string_view name, const Recipe*& recipe) const;

    std::vector<std::string> GetAllItemNames() const;
    int GetItemCount() const { return static_cast<int>(m_ById.size()); }

private:
    struct TransparentHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::vector<ItemCategory> m_Categories;
    std::vector<ItemProperty::Definition> m_ItemProperties;
    std::vector<std::shared_ptr<const ItemData>> m_ById;
    std::unordered_map<std::string, int, TransparentHash, std::equal_to<>> m_FirstByName;
};

} // namespace ew::game
