/*
 * Builds a recipe slot for each craftable item in the database, grouped by item category, and
 * shows the groups that the selected crafting category covers. Awake subscribes to the menu's
 * selection and Start generates the slots; a later change of selection resets the scroll and
 * filters. Filtering switches existing slots on and off instead of rebuilding them, so FindSlot
 * can also return a hidden slot.
 */
#include "game/crafting/CraftingList.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectNode.h"
#include "game/crafting/CraftingCategory.h"
#include "game/crafting/CraftingMenu.h"
#include "game/crafting/RecipeSlot.h"
#include "game/items/InventoryController.h"

#include <fmt/format.h>

namespace ew::game {

void ObjectHolder::ActivateObjects(bool active) const {
    // References whose slot no longer exists are skipped.
    for (auto& slot : m_Objects)
        if (slot) slot->GetObject().SetActive(active);
}

void CraftingList::Awake() {
    CraftingMenu* menu = m_CraftingMenu.Get();
    if (!menu) return;
    menu->SelectedCategory.AddChangeListener(Callback<>(*this, &CraftingList::ResetScroll));
    menu->SelectedCategory.AddChangeListener(Callback<>(*this, &CraftingList::Filter));
}

void CraftingList::OnDestroy() {
    CraftingMenu* menu = m_CraftingMenu.Get();
    if (!menu) return;
    menu->SelectedCategory.RemoveChangeListener(Callback<>(*this, &CraftingList::ResetScroll));
    menu->SelectedCategory.RemoveChangeListener(Callback<>(*this, &CraftingList::Filter));
}

void CraftingList::Start() {
    const InventoryController* inventory = InventoryController::Find(GetScene());
    if (inventory && inventory->Database()) GenerateRecipes(*inventory->Database());
    else GetLog().Warning("[CraftingList] - No item database to make the recipes from.");
    ResetScroll();
}

// Adds to the list without clearing it, so it is meant to run once; a second call would add a
// second set of slots.
void CraftingList::GenerateRecipes(const ItemDatabase& database) {
    RectNode* list = m_ListTransform.Get();
    if (!list || !m_RecipeTemplate.build) {
        GetLog().Error("[CraftingList] - The list or the recipe template is not assigned; no recipes are shown.");
        return;
    }
    Transform& parent = list->GetTransform();
    for (const ItemCategory& category : database.Categories()) {
        // Each category gets a holder, even if nothing in it is craftable. With five items of
        // which two are craftable, the holder ends up with two slots.
        ObjectHolder holder{category.Name(), {}};
        for (const auto& item : category.Items()) {
            if (!item || !item->m_IsCraftable) continue;
            SceneObject* made = GetApp().Instantiate(m_RecipeTemplate, parent.Position(), parent.Rotation(), &parent);
            RecipeSlot* slot = made ? made->GetComponent<RecipeSlot>() : nullptr;
            if (!slot) {
                GetLog().Error("[CraftingList] - The recipe template makes no recipe slot.");
                // The object was already placed under the list, so it is removed again before
                // giving up.
                if (made) GetApp().Destroy(*made);
                return;
            }
            made->SetName(fmt::format("Recipe Slot ({})", item->m_Name));
            slot->ShowItem(item);
            holder.m_Objects.emplace_back(slot);
        }
        m_RecipesByCategory.push_back(std::move(holder));
    }
    // A category chosen before the list was made filters it at once.
    if (m_CraftingMenu && m_CraftingMenu->SelectedCategory.Get()) Filter();
    // Sent only after a full run, even one that made no slots; the error returns above skip it.
    RecipesGenerated.Send();
}

// Searches in database order and returns the first slot whose item name matches exactly, or null.
RecipeSlot* CraftingList::FindSlot(std::string_view itemName) const {
    for (const ObjectHolder& holder : m_RecipesByCategory)
        for (const auto& slot : holder.m_Objects)
            if (slot && slot->Result && slot->Result->m_Name == itemName) return slot.Get();
    return nullptr;
}

void CraftingList::ResetScroll() {
    // Only the vertical offset is reset: a list at (12, 340) goes to (12, 0).
    if (RectNode* list = m_ListTransform.Get()) list->SetAnchoredPosition({list->AnchoredPosition().x, 0.f});
}

void CraftingList::Filter() {
    const CraftingMenu* menu = m_CraftingMenu.Get();
    // The first Get reads the observable value, the second resolves the reference it holds; the
    // result is null when no category is chosen.
    const CraftingCategory* selected = menu ? menu->SelectedCategory.Get().Get() : nullptr;
    // Without a selection the slots keep their current visibility.
    if (!selected) return;
    // A category covering "Tools" and "Weapons" would switch on the slots of those two holders and
    // switch off the rest.
    for (const ObjectHolder& holder : m_RecipesByCategory) holder.ActivateObjects(selected->HasCategory(holder.m_Name));
}

} // namespace ew::game
