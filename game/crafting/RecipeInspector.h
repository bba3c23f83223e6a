#pragma once
// The recipe panel: the selected recipe's item, its required items with what the player has, the
// desired amount with its total time, and the craft, plus and minus buttons. Crafting goes through
// the inventory controller's CraftItem, which the queue answers.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/EventSystem.h"
#include "game/items/ItemData.h"
#include "game/items/PanelSelection.h"

#include <memory>
#include <vector>

namespace ew {
class Image;
class Text;
class Window;
} // namespace ew

namespace ew::game {

class CraftingList;
class ItemContainer;
class RecipeSlot;
class RequiredItemRow;

class RecipeInspector : public Component {
public:
    static constexpr const char* kTotalTimeFormat = "ETA: {0}s";

    Ref<RecipeSlot> InspectedSlot;
    Ref<RecipeSlot> FirstSlot;

    // Authored.
    Ref<ItemContainer> m_Inventory; // whose items are counted
    Ref<CraftingList> m_CraftingList;
    Ref<ew::Window> m_Window;
    int m_MaxCraftAmount = 999;
    Ref<Text> m_ItemName;
    Ref<Text> m_Description;
    Ref<Image> m_Icon;
    std::vector<Ref<RequiredItemRow>> m_RequiredItemsTable;
    Ref<Text> m_TotalTime;
    Ref<Text> m_DesiredAmount;

    const std::shared_ptr<const ItemData>& InspectedItem() const { return m_InspectedItem; }
    int DesiredAmount() const { return m_CurrentDesiredAmount; }

    // When the screen opens: the first recipe of the list.
    void ShowFirstRecipe();
    // The craft, plus and minus buttons.
    void Try_StartCrafting();
    void TryIncreaseAmount();
    void TryDecreaseAmount();
    // After a frame, closes the panel unless a recipe slot (or a control of the panel) is selected.
    void StartClosingCheck();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void On_RecipesGenerated();
    void On_SlotPointerUp(PointerEventData& e, RecipeSlot& slot);
    void On_SlotDeselect(BaseEventData& e, RecipeSlot& slot);
    void Inspect(RecipeSlot& slot);
    void ShowRecipe();
    Routine C_ClosingCheck();

    std::shared_ptr<const ItemData> m_InspectedItem;
    int m_CurrentDesiredAmount = 0;
    RoutineHandle m_ClosingCheck;
    DeselectWatch m_ControlWatch;
};

} // namespace ew::game
