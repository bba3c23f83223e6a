#pragma once
// The inventory screen with its crafting screen on a headless device, over a small item database
// with recipes whose durations and ingredients the crafting tests rely on.
#include "content/screens/CraftingScreen.h"
#include "game/crafting/CraftData.h"
#include "game/crafting/CraftingGUI.h"
#include "game/crafting/CraftingList.h"
#include "game/crafting/CraftingMenu.h"
#include "game/crafting/CraftingQueue.h"
#include "game/crafting/QueueElement.h"
#include "game/crafting/RecipeInspector.h"
#include "game/crafting/RecipeSlot.h"
#include "game/crafting/RequiredItemRow.h"
#include "items/ScreenFixture.h"

namespace ew::game::testing {

inline ItemData Craftable(std::string name, int stackSize, int duration, std::vector<RequiredItem> required,
                          IP::PropertyValueList properties = {}) {
    ItemData item = ScreenItem(std::move(name), stackSize, "", std::move(properties));
    item.m_IsCraftable = true;
    item.m_Recipe = Recipe{duration, std::move(required)};
    return item;
}

// Resources: Wood, Stone, Stick (1 s: 1 Wood), Plank (2 s: 2 Wood), Rope (instant: 1 Wood) |
// Tools: Axe (3 s: 3 Wood, 1 Stone), Pickaxe (1 s: five lines) | Food: Berries (not craftable)
inline std::shared_ptr<ItemDatabase> CraftingDatabase() {
    std::vector<ItemDatabase::CategoryDraft> categories;
    categories.push_back({"Resources", {}});
    categories.back().items.push_back(ScreenItem("Wood", 50, "Wood"));
    categories.back().items.push_back(ScreenItem("Stone", 10, "Stone"));
    categories.back().items.push_back(Craftable("Stick", 20, 1, {{"Wood", 1}}));
    categories.back().items.push_back(Craftable("Plank", 20, 2, {{"Wood", 2}}));
    categories.back().items.push_back(Craftable("Rope", 20, 0, {{"Wood", 1}}));
    categories.push_back({"Tools", {}});
    categories.back().items.push_back(Craftable("Axe", 1, 3, {{"Wood", 3}, {"Stone", 1}}, {FloatDurability(100)}));
    categories.back().items.push_back(
        Craftable("Pickaxe", 1, 1, {{"Wood", 2}, {"Stone", 1}, {"Plank", 1}, {"Rope", 1}, {"Stick", 1}}));
    categories.push_back({"Food", {}});
    categories.back().items.push_back(ScreenItem("Berries", 10, "Berries"));
    return std::make_shared<ItemDatabase>(std::move(categories));
}

class CraftingTest : public ScreenTest {
public:
    CraftingTest() : ScreenTest(CraftingDatabase()) {
        // Every test gives what it needs; the starting wood goes.
        inventory->RemoveItemsFromCollection("Inventory");
        crafting = screen.crafting;
        queue = device.scene().FindFirstComponent<CraftingQueue>(true);
        inspector = device.scene().FindFirstComponent<RecipeInspector>(true);
        menu = device.scene().FindFirstComponent<CraftingMenu>(true);
        list = device.scene().FindFirstComponent<CraftingList>(true);
    }

    int Have(const std::string& item) { return Container("Inventory").GetItemCount(item); }
    void Give(const std::string& item, int amount) { ASSERT_TRUE(Container("Inventory").TryAddItem(item, amount)); }

    // An order through the inventory controller, as the recipe panel makes it.
    bool Order(const std::string& item, int amount) {
        return inventory->CraftItem.Try(std::make_shared<CraftData>(CraftData{db->GetItemByName(item), amount}));
    }
    void Seconds(float seconds) { device.Frame(static_cast<int>(seconds / testkit::TestDevice::kFrame + 0.5f)); }

    // The entries under the queue, as drawn: the newest first.
    std::vector<QueueElement*> Entries() {
        std::vector<QueueElement*> entries;
        for (QueueElement* e : queue->GetComponentsInChildren<QueueElement>())
            if (!e->IsFinished()) entries.push_back(e);
        return entries;
    }
    static std::string TimeText(const QueueElement& e) { return e.m_RemainedTime->GetText(); }

    void OpenCrafting() {
        inventory->InventoryAction();
        device.Frame();
        ASSERT_TRUE(driver.Tap("CraftButton"));
        device.Frame(20); // the window's opening animation
    }

    CraftingGUI* crafting = nullptr;
    CraftingQueue* queue = nullptr;
    RecipeInspector* inspector = nullptr;
    CraftingMenu* menu = nullptr;
    CraftingList* list = nullptr;
};

} // namespace ew::game::testing
