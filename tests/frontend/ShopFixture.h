#pragma once
// The map scene's inventory screen with the shop over it, on a headless device with a given coin
// balance, pressed through the interface as a player would.
#include "content/scenes/GameContent.h"
#include "content/screens/InventoryScreen.h"
#include "content/screens/ShopScreen.h"
#include "engine/core/Core.h"
#include "engine/ui/Ui.h"
#include "game/core/GUIController.h"
#include "game/core/PlayerSaveLink.h"
#include "game/frontend/MessageManager.h"
#include "game/frontend/MessageTemplate.h"
#include "game/frontend/PrivacyTerms.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"
#include "game/player/MouseLook.h"
#include "game/shop/MoneyManager.h"
#include "game/shop/PurchaseSlot.h"
#include "game/shop/PurchasesManager.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ew::game::shoptest {

// A player save that counts the saves asked of it.
class CountingSave : public Component, public PlayerSaveLink {
public:
    int saves = 0;
    Vector3 GetLastPosition() const override { return Vector3(0.f); }
    Vector2 GetLastRotation() const override { return Vector2(0.f); }
    void SetPlayer(PlayerEventHandler&, MouseLook*) override {}
    void SavePlayer() override { ++saves; }
};

struct Box {
    std::string title, text;
    bool operator==(const Box&) const = default;
};
inline void PrintTo(const Box& box, std::ostream* out) { *out << "{" << box.title << ": " << box.text << "}"; }

class ShopTest : public ::testing::Test {
protected:
    // The game's own items unless a database is given.
    void Build(int coins, std::shared_ptr<const ItemDatabase> items = nullptr) {
        db = items ? std::move(items) : content::GameItemDatabase(device.app);
        device.app.Prefs().SetInt(kCoinsKey, coins);
        GetUi(device.app).SetScreenSize({1280.f, 720.f});
        screen = content::BuildInventoryScreen(device.scene(), db);
        inventory = screen.inventory;
        shop = &content::BuildShopScreen(screen, db);
        save = &device.scene().CreateObject("Player Save").AddComponent<CountingSave>();
        shop->playerSave = Ref<Component>(static_cast<Component*>(save));
        SceneObject& lookObject = device.scene().CreateObject("Look");
        lookObject.SetActive(false);
        look = &lookObject.AddComponent<MouseLook>();
        shop->mouseLook = Ref<MouseLook>(*look);
        device.Frame();
        // The starting items are not part of what a purchase is about.
        for (const char* container : {"Inventory", "Hotbar"})
            for (const auto& slot : Container(container).Slots()) slot->GetItemHolder()->SetItem(nullptr);
    }

    MoneyManager& Wallet() { return *shop->moneyManager.Get(); }
    ItemContainer& Container(const std::string& name) { return *screen.gui->FindContainer(name); }
    ItemHolder& InventoryHolder(int index) { return *Container("Inventory").Slots().at(index)->GetItemHolder(); }
    int InventoryCount(const std::string& item) { return Container("Inventory").GetItemCount(item); }
    void Put(int index, const std::string& item, int count) {
        InventoryHolder(index).SetItem(std::make_shared<SavableItem>(db->GetItemByName(item), count));
    }
    // Every inventory slot from `first` on holds a full stack of stones.
    void FillWithStone(int first) {
        const int slots = static_cast<int>(Container("Inventory").Slots().size());
        for (int i = first; i < slots; ++i) Put(i, "Stone", db->GetItemByName("Stone")->StackSize());
    }

    void OpenShop() {
        ASSERT_TRUE(driver.Tap(content::kShopButtonName));
        device.Frame(20); // the window's opening animation
    }
    // Presses the offer (in its category) and answers yes.
    void Buy(const std::string& category, const std::string& item) {
        ASSERT_TRUE(driver.Tap(category + " Category"));
        ASSERT_TRUE(driver.Tap("Purchase Slot (" + item + ")"));
        ASSERT_TRUE(driver.Tap(content::kShopYesName));
        device.Frame();
    }

    // Every offer, shown or not.
    std::vector<PurchaseSlot*> Offers() { return device.scene().FindComponents<PurchaseSlot>(true); }
    PurchaseSlot* Offer(const std::string& item) {
        for (PurchaseSlot* slot : Offers())
            if (slot->GetObject().Name() == "Purchase Slot (" + item + ")") return slot;
        return nullptr;
    }
    // Offers shown now, in list order.
    std::vector<std::string> ShownOffers() {
        std::vector<std::string> names;
        for (PurchaseSlot* slot : device.scene().FindComponents<PurchaseSlot>(false)) names.push_back(slot->Result->Name());
        return names;
    }
    std::vector<Box> OpenBoxes() {
        std::vector<Box> boxes;
        for (MessageTemplate* box : shop->message->OpenBoxes())
            boxes.push_back({box->title->GetText(), box->description->GetText()});
        return boxes;
    }
    // The lines of the on-screen message list.
    std::vector<std::string> MessageLines() {
        std::vector<std::string> lines;
        if (SceneObject* list = device.scene().FindObject("MessageList"))
            for (Text* text : list->GetComponentsInChildren<Text>(true)) lines.push_back(text->GetText());
        return lines;
    }

    testkit::TestDevice device;
    UiDriver driver{device.app};
    std::shared_ptr<const ItemDatabase> db;
    content::InventoryScreen screen;
    InventoryController* inventory = nullptr;
    PurchasesManager* shop = nullptr;
    CountingSave* save = nullptr;
    MouseLook* look = nullptr;
};

} // namespace ew::game::shoptest
