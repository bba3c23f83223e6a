/*
 * Owns the holders behind the inventory, the hotbar and the equipment, and hands them to the GUI
 * containers it finds by name. Awake has to run first, as it makes the holders and fetches the
 * containers. Items are added and removed by way of the containers, while the saved texts are
 * written from the holder lists themselves. Opening and closing go through SetState, whose tryer
 * also swaps the on-screen controls. Once a player is attached, its hits wear the equipment down
 * and its death empties the collections.
 */
#include "game/items/InventoryController.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiService.h"
#include "game/core/GUIController.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/CollectionUtils.h"
#include "game/items/ItemContainer.h"
#include "game/items/ItemRecordText.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"

namespace ew::game {

namespace {
// Numbering starts at 0 in each list, so an index identifies a holder only together with its list.
ItemHolderList MakeHolders(int count) {
    ItemHolderList holders;
    for (int i = 0; i < count; ++i) {
        holders.push_back(std::make_shared<ItemHolder>());
        holders.back()->SetIndex(i);
    }
    return holders;
}

void SetControlShown(const Ref<SceneObject>& object, bool shown) {
    if (SceneObject* o = object.Get()) o->SetActive(shown);
}
void SetControlShown(const Ref<Button>& button, bool shown) {
    if (Button* b = button.Get()) b->GetObject().SetActive(shown);
}
} // namespace

InventoryController* InventoryController::Find(const Scene& scene) {
    return scene.FindFirstComponent<InventoryController>(true);
}

void InventoryController::Awake() {
    // A second run would make new holders and lose the items in the old ones.
    if (m_Created) return;
    m_Created = true;
    if (!m_ItemDatabase) {
        GetLog().Error("No ItemDatabase specified, the inventory will be disabled!");
        // Leaving here means no tryer, no containers and no holders. Adding and TryRemoveItem
        // check Enabled and so refuse.
        SetEnabled(false);
        return;
    }
    SetState.SetTryer(Tryer<ET::InventoryState&>(*this, &InventoryController::TryChange_State));

    m_Gui = Ref<GUIController>(GetScene().FindFirstComponent<GUIController>(true));
    // Must come before the FindCollection calls below, which search this list. Without a GUI it
    // stays empty and each name lookup fails.
    if (GUIController* gui = m_Gui.Get()) m_AllCollections = gui->Containers();

    // The holders are made whether or not a container shows them, so the text writers have a list
    // to go by.
    m_InventoryCollection = MakeHolders(std::max(0, m_InventorySize));
    if (ItemContainer* inventory = FindCollection("Inventory")) inventory->Setup(m_InventoryCollection);
    m_HotbarCollection = MakeHolders(std::max(0, m_HotbarSize));
    if (ItemContainer* hotbarContainer = FindCollection("Hotbar")) hotbarContainer->Setup(m_HotbarCollection);

    // One holder per name, in the same order: m_EquipmentHolders[i] belongs to m_EquipmentList[i].
    m_EquipmentHolders = MakeHolders(static_cast<int>(m_EquipmentList.size()));
    for (size_t i = 0; i < m_EquipmentList.size(); ++i) {
        // An equipment place gets a single holder, unlike the two collections above, which get a
        // whole list. A name without a container costs a warning, and its holder exists without a
        // slot.
        if (ItemContainer* place = FindCollection(m_EquipmentList[i])) place->Setup(m_EquipmentHolders[i]);
        else GetLog().Warning("No GUI collection with the name '{}' was found!", m_EquipmentList[i]);
    }
}

void InventoryController::OnDestroy() {
    // The player may outlive this object, so its events must let go of the callbacks bound to it.
    StopPlayerListeners();
    if (Button* button = closeButton.Get()) button->onClick.RemoveAllListeners();
}

// Gives the first container of exactly that name, or null, which the callers have to handle.
ItemContainer* InventoryController::FindCollection(std::string_view name) const {
    for (auto& container : m_AllCollections)
        if (container && container->Name() == name) return container.Get();
    return nullptr;
}

bool InventoryController::TryChange_State(ET::InventoryState state) {
    // Set before the controls change, so IsClosed already gives the new answer while they do.
    State.Set(state);
    GetUi(GetApp()).Events().ClearSelection();
    if (state != ET::InventoryState::Closed) {
        if (Button* button = closeButton.Get()) {
            // The click handler holds a Ref and not `this`, so a click that comes after the
            // inventory is gone finds null and does nothing.
            Ref<InventoryController> self(this);
            button->onClick.AddListener([self] {
                if (InventoryController* inventory = self.Get()) inventory->On_CloseClicked();
            });
        }
        SetControlShown(closeButton, true);
        SetControlShown(craftButton, true);
        SetControlShown(controlButtons, false);
    } else {
        SetControlShown(controlButtons, true);
        // Undoes what opening added, so the next opening starts with a bare button. It drops all
        // click listeners, so one added elsewhere would go too.
        if (Button* button = closeButton.Get()) button->onClick.RemoveAllListeners();
        SetControlShown(closeButton, false);
        SetControlShown(craftButton, false);
    }
    // No state is refused, so a Try on SetState that reaches this method succeeds.
    return true;
}

void InventoryController::On_CloseClicked() { SetState.Try(ET::InventoryState::Closed); }

void InventoryController::InventoryAction() {
    // A toggle in which each state other than Closed counts as open and leads to Closed.
    SetState.Try(IsClosed() ? ET::InventoryState::Normal : ET::InventoryState::Closed);
}

// The shared entry check of the AddItemToCollection versions. The count is zeroed first, so a call
// that fails early reports nothing added. Null stands for a disabled inventory, a missing database
// or an unknown name, and only the last is logged here.
ItemContainer* InventoryController::CollectionToAddTo(std::string_view collection, int& added) const {
    added = 0;
    if (!Enabled() || !m_ItemDatabase) return nullptr;
    ItemContainer* container = FindCollection(collection);
    if (!container) GetLog().Warning("No collection with the name '{}' was found! No item added.", collection);
    return container;
}

bool InventoryController::AddItemToCollection(int itemID, int amount, std::string_view collection, int& added) {
    ItemContainer* container = CollectionToAddTo(collection, added);
    std::shared_ptr<const ItemData> itemData;
    // The order of the tests matters: a non-null container also means the database was checked, so
    // it can be used without another test.
    return container && m_ItemDatabase->FindItemById(itemID, itemData) && container->TryAddItem(itemData, amount, added);
}

bool InventoryController::AddItemToCollection(std::string_view itemName, int amount, std::string_view collection,
                                              int& added) {
    ItemContainer* container = CollectionToAddTo(collection, added);
    std::shared_ptr<const ItemData> itemData;
    return container && m_ItemDatabase->FindItemByName(itemName, itemData) &&
           container->TryAddItem(itemData, amount, added);
}

bool InventoryController::AddItemToCollection(int itemID, int amount, int slotId, std::string_view collection,
                                              int& added) {
    ItemContainer* container = CollectionToAddTo(collection, added);
    std::shared_ptr<const ItemData> itemData;
    // Works like the version above by id, but aims at one slot, whose number goes on to the
    // container.
    return container && m_ItemDatabase->FindItemById(itemID, itemData) &&
           container->TryAddItem(itemData, amount, slotId, added);
}

int InventoryController::GetItemCount(std::string_view name) const {
    // Counts the main inventory alone; items in the hotbar or worn are left out.
    ItemContainer* inventory = FindCollection("Inventory");
    return inventory ? inventory->GetItemCount(name) : 0;
}

bool InventoryController::TryRemoveItem(const SavableItem& item) {
    if (!Enabled()) return false;
    // Asks each container in list order and stops at the first that gives the item up, so at most
    // one of them loses it.
    for (auto& container : m_AllCollections)
        if (container && container->TryRemoveItem(item)) return true;
    return false;
}

void InventoryController::RemoveItems(std::string_view itemName, int amount) {
    // Takes from the main inventory alone and does not tell the caller how many were found.
    if (ItemContainer* inventory = FindCollection("Inventory")) inventory->RemoveItems(itemName, amount);
}

void InventoryController::RemoveItemsFromCollection(std::string_view name) {
    ItemContainer* container = FindCollection(name);
    if (!container) return;
    // Only the items go: the holders stay in their slots, so listeners on them and the handles
    // kept elsewhere remain good.
    for (auto& slot : container->Slots())
        if (slot && slot->HasItem()) slot->GetItemHolder()->SetItem(nullptr);
}

std::string InventoryController::GetItemDataText() const { return ItemRecordText::Write(m_InventoryCollection); }
std::string InventoryController::GetHotbarDataText() const { return ItemRecordText::Write(m_HotbarCollection); }
std::string InventoryController::GetEquipDataText() const { return ItemRecordText::Write(m_EquipmentHolders); }

void InventoryController::SetItemsFromText(std::string_view itemdatatext, std::string_view collection) {
    if (!m_ItemDatabase) return;
    ItemContainer* container = FindCollection(collection);
    if (!container) {
        GetLog().Warning("No collection with the name '{}' was found! No item added.", collection);
        return;
    }
    // True just for the two collections that get a whole list of holders in Awake; an equipment
    // place or another container passes false to the reader.
    const bool ownCollection = collection == "Inventory" || collection == "Hotbar";
    ItemRecordText::ReadInto(itemdatatext, container->SlotHolders(), *m_ItemDatabase, ownCollection, GetLog());
}

void InventoryController::SetEquipFromText(std::string_view itemdatatext) {
    if (!m_ItemDatabase) return;
    // Reads straight into the equipment holders, so unlike SetItemsFromText it needs no container.
    const auto defense =
        ItemRecordText::ReadEquipInto(itemdatatext, m_EquipmentHolders, *m_ItemDatabase, [](ItemHolder&) {}, GetLog());
    // No result leaves the player's Defense as it was. With a result but no attached player, the
    // value is dropped, so the player should be attached before this is called.
    if (!defense) return;
    if (PlayerEventHandler* player = m_Player.Get()) player->Defense.Set(*defense);
}

void InventoryController::SetPlayerListeners(PlayerEventHandler& player) {
    // Lets go of the last player first. Attaching the same player twice would otherwise listen
    // twice, and each hit would cost a piece two points.
    StopPlayerListeners();
    m_Player = Ref<PlayerEventHandler>(player);
    player.ChangeHealth.AddListener(Callback<HealthEventData>(*this, &InventoryController::OnChanged_PlayerHealth));
    player.Death.AddListener(Callback<>(*this, &InventoryController::On_PlayerDeath));
}

void InventoryController::StopPlayerListeners() {
    PlayerEventHandler* player = m_Player.Get();
    if (!player) return;
    // Has to mirror SetPlayerListeners: a listener added there needs its removal here.
    player->ChangeHealth.RemoveListener(Callback<HealthEventData>(*this, &InventoryController::OnChanged_PlayerHealth));
    player->Death.RemoveListener(Callback<>(*this, &InventoryController::On_PlayerDeath));
}

void InventoryController::OnChanged_PlayerHealth(const HealthEventData& data) {
    // Healing and a change of zero stop here. Put as a negated test so that a NaN, which fails
    // each comparison, stops here as well.
    if (!(data.Delta < 0.f)) return;
    // Every hit costs each worn piece one point, whatever the damage.
    for (auto& holder : m_EquipmentHolders) {
        if (!holder || !holder->HasItem()) continue;
        // A copy of the handle, so the item outlives the SetItem(nullptr) at the end of the turn.
        const auto item = holder->CurrentItem();
        std::shared_ptr<ItemProperty::Value> durability;
        // A piece without this property does not wear out.
        if (!item->FindPropertyValue("Durability", durability)) continue;
        // The value is copied, lowered and written back through SetValue; changing the copy alone
        // would leave the item as it was.
        ItemProperty::Float worn = durability->Float();
        worn.m_Current -= 1.f;
        durability->SetValue(ItemProperty::Type::Float, worn, true);
        // A piece at 1 drops to 0 and is gone with this very hit; one that starts at 20 lasts
        // twenty hits.
        if (worn.m_Current <= 0.f) holder->SetItem(nullptr);
    }
}

void InventoryController::On_PlayerDeath() {
    // Closed through SetState, so the close and craft buttons go and the control buttons return.
    // If it is closed already, this is skipped.
    if (!IsClosed()) SetState.Try(ET::InventoryState::Closed);
    SetControlShown(hotbar, true);
    RemoveItemsFromCollection("Inventory");
    RemoveItemsFromCollection("Hotbar");
    // Each equipment place is a container of its own, so the worn pieces are cleared name by name.
    for (const auto& name : m_EquipmentList) RemoveItemsFromCollection(name);
}

bool InventoryIsClosed(App& app) {
    InventoryController* inventory = MonoSingleton<InventoryController>::Instance(app);
    // No inventory counts as closed, so Hotbar's scrolling is not held up where there is none.
    return !inventory || inventory->IsClosed();
}

} // namespace ew::game
