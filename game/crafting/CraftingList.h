#pragma once
// The recipe list: one RecipeSlot per craftable item of the item database, made when the screen
// starts and grouped by item category; only the groups of the selected menu category are shown.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectTemplates.h"
#include "game/core/Message.h"

#include <string>
#include <vector>

namespace ew {
class RectNode;
}

namespace ew::game {

class CraftingMenu;
class ItemDatabase;
class RecipeSlot;

// An item category's name with the recipe slots of that category.
struct ObjectHolder {
    std::string m_Name;
    std::vector<Ref<RecipeSlot>> m_Objects;

    void ActivateObjects(bool active) const;
};

class CraftingList : public Component {
public:
    Message<> RecipesGenerated;

    // Authored.
    Ref<CraftingMenu> m_CraftingMenu;
    Ref<RectNode> m_ListTransform;  // the scrolled content the slots go under
    ObjectTemplate m_RecipeTemplate; // builds a RecipeSlot on its root

    const std::vector<ObjectHolder>& RecipesByCategory() const { return m_RecipesByCategory; }
    // The slot showing that item, or none.
    RecipeSlot* FindSlot(std::string_view itemName) const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void GenerateRecipes(const ItemDatabase& database);
    void ResetScroll();
    void Filter();

    std::vector<ObjectHolder> m_RecipesByCategory;
};

} // namespace ew::game
