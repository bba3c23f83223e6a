/*
 * Shows one recipe at a time and turns the desired amount into a crafting order. Once the list has
 * made its slots, the panel listens to each of them; releasing the pointer on the selected slot
 * leads to Inspect, which sets m_InspectedItem and the amount that ShowRecipe draws from. Losing
 * the selection starts a check one frame later that either keeps the panel open or closes it. The
 * amount buttons and an accepted order change the amount and redraw through ShowRecipe.
 */
#include "game/crafting/RecipeInspector.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiService.h"
#include "engine/ui/Window.h"
#include "game/crafting/CraftData.h"
#include "game/crafting/CraftingList.h"
#include "game/crafting/RecipeSlot.h"
#include "game/crafting/RequiredItemRow.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/PanelSelection.h"
#include "game/items/SavableItem.h"

#include <algorithm>
#include <fmt/format.h>

namespace ew::game {

// Subscribes in Awake because the list makes its slots when the screen starts, and the slots can
// only be reached once it has announced them.
void RecipeInspector::Awake() {
    CraftingList* list = m_CraftingList.Get();
    if (!list) GetLog().Error("Please assign the Crafting List in the inspector!");
    else list->RecipesGenerated.AddListener(Callback<>(*this, &RecipeInspector::On_RecipesGenerated));
    if (Text* desired = m_DesiredAmount.Get()) desired->SetText("");
}

void RecipeInspector::OnDestroy() {
    if (CraftingList* list = m_CraftingList.Get())
        list->RecipesGenerated.RemoveListener(Callback<>(*this, &RecipeInspector::On_RecipesGenerated));
}

void RecipeInspector::On_RecipesGenerated() {
    const CraftingList* list = m_CraftingList.Get();
    if (!list) return;
    for (const ObjectHolder& holder : list->RecipesByCategory())
        for (const auto& ref : holder.m_Objects) {
            RecipeSlot* slot = ref.Get();
            if (!slot) continue;
            slot->PointerUp.Add(Callback<PointerEventData&, RecipeSlot&>(*this, &RecipeInspector::On_SlotPointerUp));
            // Keeps the first live slot in category order, which ShowFirstRecipe uses when the
            // screen opens.
            if (!FirstSlot) FirstSlot = Ref<RecipeSlot>(slot);
        }
}

// The slot takes the selection on press, so if something else holds it at release, this is not a
// choice of the recipe and the panel may have to close.
void RecipeInspector::On_SlotPointerUp(PointerEventData&, RecipeSlot& slot) {
    if (GetUi(GetApp()).Events().SelectedObject() != &slot.GetObject()) {
        StartClosingCheck();
        return;
    }
    Inspect(slot);
}

void RecipeInspector::Inspect(RecipeSlot& slot) {
    if (ew::Window* window = m_Window.Get()) window->Open();
    // Removed from the old slot before it is added to the new one, so inspecting the same slot
    // twice still leaves a single deselect callback.
    if (RecipeSlot* old = InspectedSlot.Get())
        old->E_Deselect.Remove(Callback<BaseEventData&, RecipeSlot&>(*this, &RecipeInspector::On_SlotDeselect));
    InspectedSlot = Ref<RecipeSlot>(slot);
    m_InspectedItem = slot.Result;
    m_CurrentDesiredAmount = 1;
    ShowRecipe();
    slot.E_Deselect.Add(Callback<BaseEventData&, RecipeSlot&>(*this, &RecipeInspector::On_SlotDeselect));
}

void RecipeInspector::On_SlotDeselect(BaseEventData&, RecipeSlot&) { StartClosingCheck(); }

// Does nothing until the list has announced its slots, since FirstSlot is empty before that.
void RecipeInspector::ShowFirstRecipe() {
    RecipeSlot* first = FirstSlot.Get();
    if (!first) return;
    if (ew::Window* window = m_Window.Get()) window->Open();
    InspectedSlot = Ref<RecipeSlot>(first);
    m_InspectedItem = first->Result;
    m_CurrentDesiredAmount = 1;
    ShowRecipe();
}

void RecipeInspector::ShowRecipe() {
    const ItemData* item = m_InspectedItem.get();
    if (!item) return;
    if (Text* name = m_ItemName.Get()) name->SetText(item->DisplayName());
    if (Text* description = m_Description.Get()) {
        // The line as an instance shows it, its placeholders filled with the definition's values.
        std::string line;
        if (!item->m_Descriptions.empty()) line = SavableItem(m_InspectedItem, 1).GetDescription(0, GetLog());
        description->SetText(std::move(line));
    }
    if (Image* icon = m_Icon.Get()) icon->SetSprite(item->m_Icon);

    const std::vector<RequiredItem> none;
    const std::vector<RequiredItem>& required = item->m_Recipe ? item->m_Recipe->m_RequiredItems : none;
    const ItemContainer* inventory = m_Inventory.Get();
    // The required totals are shown for at least one unit, even when the amount is 0.
    const int multiplier = std::max(1, m_CurrentDesiredAmount);
    for (size_t i = 0; i < m_RequiredItemsTable.size(); ++i) {
        RequiredItemRow* row = m_RequiredItemsTable[i].Get();
        if (!row) continue;
        // Rows beyond the recipe's requirements are blanked, so nothing remains from the recipe
        // shown before. Requirements beyond the last row are not shown.
        if (i >= required.size()) {
            row->Blank();
            continue;
        }
        const RequiredItem& r = required[i];
        // At 3 per unit and a desired amount of 4 the row gets a total of 12. Without an inventory
        // the player counts as having none.
        row->Set(r.m_Amount, r.m_Name, r.m_Amount * multiplier, inventory ? inventory->GetItemCount(r.m_Name) : 0);
    }
    const int duration = item->m_Recipe ? item->m_Recipe->m_Duration : 0;
    // The time is for the whole order: 4 units at 5 seconds each show as "ETA: 20s".
    if (Text* total = m_TotalTime.Get()) total->SetText(fmt::format(kTotalTimeFormat, m_CurrentDesiredAmount * duration));
    if (Text* desired = m_DesiredAmount.Get())
        desired->SetText(m_CurrentDesiredAmount > 0 ? fmt::format("x{}", m_CurrentDesiredAmount)
                                                    : std::to_string(m_CurrentDesiredAmount));
}

void RecipeInspector::TryIncreaseAmount() {
    if (!m_InspectedItem) return;
    m_CurrentDesiredAmount = std::min(m_CurrentDesiredAmount + 1, m_MaxCraftAmount);
    ShowRecipe();
}

void RecipeInspector::TryDecreaseAmount() {
    if (!m_InspectedItem) return;
    // The upper bound is raised to at least 1 because std::clamp requires that its low bound does
    // not exceed its high one.
    m_CurrentDesiredAmount = std::clamp(m_CurrentDesiredAmount - 1, 1, std::max(1, m_MaxCraftAmount));
    ShowRecipe();
}

// Checks the ingredients before asking, so an order that cannot be paid for never reaches the
// controller. The queue may still refuse it, for instance when full, and then the desired amount
// stays as it was.
void RecipeInspector::Try_StartCrafting() {
    const ItemData* item = m_InspectedItem.get();
    if (!item || !item->m_Recipe) return;
    const ItemContainer* inventory = m_Inventory.Get();
    for (const RequiredItem& r : item->m_Recipe->m_RequiredItems)
        if (!inventory || inventory->GetItemCount(r.m_Name) < r.m_Amount * m_CurrentDesiredAmount) return;
    if (m_CurrentDesiredAmount < 1) return;
    InventoryController* controller = InventoryController::Find(GetScene());
    if (!controller) return;
    auto order = std::make_shared<CraftData>(CraftData{m_InspectedItem, m_CurrentDesiredAmount});
    if (!controller->CraftItem.Try(order)) return;
    // The queue took the ingredients while accepting the order, so redrawing also updates the
    // counts of what the player has.
    m_CurrentDesiredAmount = 1;
    ShowRecipe();
}

void RecipeInspector::StartClosingCheck() {
    if (!IsActiveAndEnabled()) return;
    // Only one check is pending at a time; a newer one replaces it and waits its own frame.
    if (m_ClosingCheck) StopRoutine(m_ClosingCheck);
    m_ClosingCheck = StartRoutine(C_ClosingCheck());
}

Routine RecipeInspector::C_ClosingCheck() {
    // When a slot loses the selection, its successor may not be set yet. Waiting a frame lets the
    // check see where the selection ended up.
    co_await NextFrame{};
    // Cleared once the wait is over, so that a later StartClosingCheck does not try to stop this
    // routine.
    m_ClosingCheck = {};
    SceneObject* selected = GetUi(GetApp()).Events().SelectedObject();
    if (selected && selected->GetComponent<RecipeSlot>()) co_return;
    ew::Window* window = m_Window.Get();
    // Its own buttons take the selection when pressed; the panel stays until they let it go.
    if (Selectable* control = selected && window && IsInside(selected, window->GetObject()) ? selected->GetComponent<Selectable>() : nullptr) {
        // The watch may outlive the panel, so it holds a Ref and looks it up when called. When the
        // control loses the selection, the whole check runs again.
        Ref<RecipeInspector> self(this);
        m_ControlWatch.Watch(*control, [self] {
            if (RecipeInspector* inspector = self.Get()) inspector->StartClosingCheck();
        });
        co_return;
    }
    if (window) window->Close();
    if (RecipeSlot* old = InspectedSlot.Get())
        old->E_Deselect.Remove(Callback<BaseEventData&, RecipeSlot&>(*this, &RecipeInspector::On_SlotDeselect));
    InspectedSlot.Reset();
}

} // namespace ew::game
