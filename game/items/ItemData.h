#pragma once
// One item definition, authored once in the item database, with its crafting recipe and coin price.
// Definitions are read-only at run time; instances (SavableItem) copy their property values.
#include "game/items/ItemProperty.h"

#include <optional>
#include <string>
#include <vector>

namespace ew::game {

struct RequiredItem {
    std::string m_Name; // the required item's name
    int m_Amount = 0;

    const std::string& Name() const { return m_Name; }
    int Amount() const { return m_Amount; }
};

struct Recipe {
    int m_Duration = 1; // seconds of crafting per unit
    std::vector<RequiredItem> m_RequiredItems;

    int Duration() const { return m_Duration; }
    const std::vector<RequiredItem>& RequiredItems() const { return m_RequiredItems; }
};

struct Purchase {
    int m_Price = 0;  // coins for one purchase
    int m_Amount = 0; // items one purchase gives

    int Price() const { return m_Price; }
    int Amount() const { return m_Amount; }
};

struct ItemData {
    std::string m_Name; // unique; the key of lookups by name and of recipes
    std::string m_DisplayName;
    int m_Id = -1;          // position in database order; set by the database
    std::string m_Category; // set by the database
    std::string m_Icon;        // icon image, by name
    std::string m_WorldObject; // object template name of the item in the world; empty: none
    // Lines that may refer to the property values by index: {0}, {1}, ...
    std::vector<std::string> m_Descriptions;
    int m_StackSize = 1;
    ItemProperty::PropertyValueList m_PropertyValues; // what every new instance starts from
    bool m_IsBuildable = false;
    bool m_IsCraftable = false;
    std::optional<game::Recipe> m_Recipe;
    std::optional<game::Purchase> m_Purchase;

    const std::string& Name() const { return m_Name; }
    // The display name, or the name when the display name is empty.
    const std::string& DisplayName() const { return m_DisplayName.empty() ? m_Name : m_DisplayName; }
    int Id() const { return m_Id; }
    const std::string& Category() const { return m_Category; }
    const std::string& Icon() const { return m_Icon; }
    const std::string& WorldObject() const { return m_WorldObject; }
    const std::vector<std::string>& Descriptions() const { return m_Descriptions; }
    int StackSize() const { return m_StackSize; }
    const ItemProperty::PropertyValueList& PropertyValues() const { return m_PropertyValues; }
    bool IsBuildable() const { return m_IsBuildable; }
    bool IsCraftable() const { return m_IsCraftable; }
    const std::optional<game::Recipe>& Recipe() const { return m_Recipe; }
    const std::optional<game::Purchase>& Purchase() const { return m_Purchase; }

    // Whether the definition's own values have one with exactly that name.
    bool HasProperty(std::string_view name) const { return ItemProperty::FindByName(m_PropertyValues, name) != nullptr; }
};

} // namespace ew::game
