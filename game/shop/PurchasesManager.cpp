/*
 * Runs the shop window and carries out purchases. The active flag pairs Open with Close, so the
 * close button's listener, the look lock and the on-screen controls are switched once each way. A
 * pressed offer goes through SelectItem to the confirmation window, while BuyItem does the
 * purchase itself: it checks coins, then room, adds the items, and only then charges, saves and
 * reports.
 */
#include "game/shop/PurchasesManager.h"

#include "engine/core/Core.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Window.h"
#include "game/core/GUIController.h"
#include "game/core/PlayerSaveLink.h"
#include "game/core/MonoSingleton.h"
#include "game/frontend/MessageDisplayer.h"
#include "game/frontend/MessageManager.h"
#include "game/items/CollectionUtils.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/player/MouseLook.h"
#include "game/shop/BuyWindow.h"
#include "game/shop/MoneyManager.h"
#include "game/shop/PurchaseSlot.h"

namespace ew::game {

namespace {
// The yellow of item names in the message list.
constexpr Color kItemNameColor{1.f, 0.9216f, 0.0157f, 1.f};
constexpr float kGatheredLineHeight = 16.f;

void SetShopButtonShown(const Ref<Button>& button, bool shown) {
    if (Button* b = button.Get()) b->GetObject().SetActive(shown);
}
} // namespace

// Offers with an amount of 0 or 1 both give one item; an amount of 5 gives five.
int PurchasesManager::AmountOf(const PurchaseSlot& slot) { return slot.m_ItemAmount < 2 ? 1 : slot.m_ItemAmount; }

std::string PurchasesManager::GatheredLine(const std::string& itemName, int added) {
    return fmt::format("Gathered <color={0}>{1}</color> x {2}", ColorToHex(kItemNameColor), itemName, added);
}

void PurchasesManager::Open() {
    // A second Open would add another click listener to the close button.
    if (active) return;
    active = true;
    if (InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp()))
        inventory->SetState.Try(ET::InventoryState::Closed);
    if (ew::Window* w = window.Get()) w->Open();
    if (MouseLook* look = mouseLook.Get()) look->lockState = true;
    if (SceneObject* controls = controlButtons.Get()) controls->SetActive(false);
    if (Button* close = closeButton.Get()) {
        // The listener holds a reference object instead of a bare pointer, so a click after the
        // shop is gone finds nothing and does nothing.
        Ref<PurchasesManager> self(this);
        close->onClick.AddListener([self] {
            if (PurchasesManager* shop = self.Get()) shop->Close();
        });
        close->GetObject().SetActive(true);
    }
    SetShopButtonShown(inventoryButton, true);
}

void PurchasesManager::Close() {
    if (!active) return;
    if (ew::Window* w = window.Get()) w->Close();
    if (MouseLook* look = mouseLook.Get()) look->lockState = false;
    if (Button* close = closeButton.Get()) {
        // Clears every listener of this button, not just the one Open added, so other code cannot
        // keep its own listener here across a Close.
        close->onClick.RemoveAllListeners();
        close->GetObject().SetActive(false);
    }
    if (SceneObject* controls = controlButtons.Get()) controls->SetActive(true);
    SetShopButtonShown(craftingButton, false);
    SetShopButtonShown(inventoryButton, false);
    active = false;
}

void PurchasesManager::OnDestroy() {
    // A shop destroyed while open never ran Close, so its listener is taken off the button here.
    if (active)
        if (Button* close = closeButton.Get()) close->onClick.RemoveAllListeners();
}

void PurchasesManager::SelectItem(PurchaseSlot& slot) {
    if (BuyWindow* confirm = m_BuyWindow.Get()) confirm->Ask(slot);
}

void PurchasesManager::BuyItem(PurchaseSlot& slot) {
    MoneyManager* wallet = moneyManager.Get();
    InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp());
    GUIController* gui = MonoSingleton<GUIController>::Instance(GetApp());
    ItemContainer* collection = gui ? gui->FindContainer(kShopCollection) : nullptr;
    if (!slot.Result || !wallet || !inventory || !collection) {
        GetLog().Error("[PurchasesManager] - A purchase needs the offer's item, the wallet and the '{}' collection",
                       kShopCollection);
        return;
    }
    const int price = slot.m_ItemPrice;
    // Coins are checked before room, so a player short of both sees the wallet's red flash and no
    // error box.
    if (!wallet->CheckMoney(price)) return;

    // A purchase is whole or nothing: coins never pay for items that had no room.
    const int amount = AmountOf(slot);
    const int room = CollectionUtils::RoomFor(*slot.Result, collection->Slots(), amount);
    // With an amount of 5 and room for 3, the purchase is refused with the "not enough room" text
    // and nothing is added or charged; with room for 0 the text says the inventory is full.
    if (room < amount) {
        ShowError(room == 0 ? kInventoryFullText : kNoRoomForAllText);
        return;
    }
    int added = 0;
    inventory->AddItemToCollection(slot.Result->Id(), amount, kShopCollection, added);
    // The count reported by the inventory decides: nothing added means nothing charged.
    if (added == 0) {
        ShowError(kInventoryFullText);
        return;
    }
    wallet->SpendMoney(price);
    // Comes after the items are in and the coins are paid, so the save sees the finished purchase.
    SavePlayer();
    if (MessageDisplayer* messages = MonoSingleton<MessageDisplayer>::Instance(GetApp()))
        messages->PushMessage(GatheredLine(slot.Result->Name(), added), Color::white, kGatheredLineHeight);
}

void PurchasesManager::ShowError(const char* text) {
    if (MessageManager* boxes = message.Get()) boxes->ShowMessage(kShopErrorTitle, text);
    else GetLog().Warning("[PurchasesManager] - {}", text);
}

void PurchasesManager::SavePlayer() {
    // The reference is typed as a plain Component, so the cast finds the save interface; a missing
    // or unrelated component skips the save.
    if (auto* save = dynamic_cast<PlayerSaveLink*>(playerSave.Get())) save->SavePlayer();
}

} // namespace ew::game
