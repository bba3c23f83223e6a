/*
 * Sets up an item database and a running inventory screen, and gives tests short ways to act on
 * it. Items go straight into holders through Put and are read back through Count and Name, while
 * At gives the screen point of a slot for the pointer driver. Slots are addressed by container
 * name and index throughout. Loot holders are made apart from the screen, for a test to hand over
 * itself.
 */
#pragma once
// The inventory screen of the map scene on a headless device, with a small item database whose
// stack sizes, world objects and categories the drag and inventory tests rely on.
#include "content/screens/InventoryScreen.h"
#include "engine/ui/Ui.h"
#include "game/core/GUIController.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/ItemDragHandler.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ew::game::testing {

namespace IP = ItemProperty;

// Fills in a definition without an id, as ids come from the place in the database. An empty
// worldObject means that the item has no object in the world.
inline ItemData ScreenItem(std::string name, int stackSize, std::string worldObject, IP::PropertyValueList properties = {},
                           bool buildable = false) {
    ItemData item;
    item.m_Name = std::move(name);
    item.m_Icon = "Icons/" + item.m_Name;
    item.m_StackSize = stackSize;
    item.m_WorldObject = std::move(worldObject);
    item.m_PropertyValues = std::move(properties);
    item.m_IsBuildable = buildable;
    return item;
}

// Uses the same number as the current and the default value, so the item starts unworn.
inline std::shared_ptr<IP::Value> FloatDurability(float value) {
    return IP::Value::Make("Durability", IP::Float{value, value});
}

// ids: Stone 0, Stick 1, Note 2 (no world object) | Axe 3, Pickaxe 4 | Hood 5, Cap 6 (Headgear) |
// Boots 7 (Footwear) | Campfire 8 (a building piece)
inline std::shared_ptr<ItemDatabase> ScreenDatabase() {
    // Ids run on across the categories in the order of insertion. A new item put anywhere but at
    // the end shifts the ids after it, along with the list above.
    std::vector<ItemDatabase::CategoryDraft> categories;
    categories.push_back({"Resources", {}});
    categories.back().items.push_back(ScreenItem("Stone", 10, "Stone"));
    categories.back().items.push_back(ScreenItem("Stick", 20, "Stick"));
    categories.back().items.push_back(ScreenItem("Note", 5, ""));
    categories.push_back({"Tools", {}});
    categories.back().items.push_back(ScreenItem("Axe", 1, "Axe", {FloatDurability(100)}));
    categories.back().items.push_back(ScreenItem("Pickaxe", 1, "Pickaxe", {FloatDurability(80)}));
    categories.push_back({"Headgear", {}});
    categories.back().items.push_back(
        ScreenItem("Hood", 1, "Hood", {IP::Value::Make("Defense", IP::Int{2, 2}), FloatDurability(1)}));
    categories.back().items.push_back(
        ScreenItem("Cap", 1, "Cap", {IP::Value::Make("Defense", IP::Int{3, 3}), FloatDurability(20)}));
    categories.push_back({"Footwear", {}});
    categories.back().items.push_back(
        ScreenItem("Boots", 1, "Boots", {IP::Value::Make("Defense", IP::Int{5, 5}), FloatDurability(5)}));
    categories.push_back({"Placeable", {}});
    categories.back().items.push_back(ScreenItem("Campfire", 1, "Campfire", {}, true));
    return std::make_shared<ItemDatabase>(std::move(categories));
}

// A derived fixture may pass its own database; the screen and Put then share it, so both use the
// same definitions.
class ScreenTest : public ::testing::Test {
public:
    explicit ScreenTest(std::shared_ptr<ItemDatabase> database = ScreenDatabase())
        : db(std::move(database)), ui(GetUi(device.app)), driver(device.app) {
        // The size is set before the screen is built, and one frame runs afterwards, so a test
        // begins with a screen that has been through an update.
        ui.SetScreenSize({1280.f, 720.f});
        screen = content::BuildInventoryScreen(device.scene(), db);
        inventory = screen.inventory;
        device.Frame();
    }

    ItemContainer& Container(const std::string& name) {
        ItemContainer* c = screen.gui->FindContainer(name);
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    // An index outside the container throws from at() instead of reading past the slots.
    Slot& SlotOf(const std::string& container, int index) { return *Container(container).Slots().at(index); }
    ItemHolder& HolderOf(const std::string& container, int index) { return *SlotOf(container, index).GetItemHolder(); }
    Vector2 At(const std::string& container, int index) { return driver.CenterOf(SlotOf(container, index).GetObject()); }

    // Puts `count` items of the named definition into a slot, as a fresh instance.
    std::shared_ptr<SavableItem> Put(const std::string& container, int index, const std::string& item, int count = 1) {
        // The constructor limits the count to the stack size: 25 of Stone become 10. For a larger
        // stack, call SetCurrentInStack on the returned instance.
        auto instance = std::make_shared<SavableItem>(db->GetItemByName(item), count);
        HolderOf(container, index).SetItem(instance);
        return instance;
    }
    // An empty slot counts as 0 and, in Name below, as an empty name, so a test can compare
    // without asking HasItem first.
    int Count(const std::string& container, int index) {
        ItemHolder& h = HolderOf(container, index);
        return h.HasItem() ? h.CurrentItem()->CurrentInStack() : 0;
    }
    std::string Name(const std::string& container, int index) {
        ItemHolder& h = HolderOf(container, index);
        return h.HasItem() ? h.CurrentItem()->Name() : "";
    }

    static ItemHolderList MakeLootHolders(int count = 8) {
        ItemHolderList holders;
        for (int i = 0; i < count; ++i) {
            holders.push_back(std::make_shared<ItemHolder>());
            // Each holder gets its place in the list as its index.
            holders.back()->SetIndex(i);
        }
        return holders;
    }

    void OpenInventory() {
        inventory->InventoryAction();
        device.Frame(20); // the window's opening animation
    }
    // The key stays down until ReleaseShift. The frame after each change lets the app see the new
    // key state before the test goes on.
    void HoldShift() {
        driver.HoldKey(Key::LeftShift);
        device.Frame();
    }
    void ReleaseShift() {
        driver.ReleaseKey(Key::LeftShift);
        device.Frame();
    }

    // The order matters: ui and driver are both initialised from device.app, so device must be
    // declared before them.
    testkit::TestDevice device;
    std::shared_ptr<ItemDatabase> db;
    UiService& ui;
    UiDriver driver;
    content::InventoryScreen screen;
    InventoryController* inventory = nullptr;
};

} // namespace ew::game::testing
