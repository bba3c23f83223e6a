/*
 * Gives a world object its item and hands that item to the player who uses it. The item comes from
 * the authored default in Awake, from the network data in OnNetworkInstantiate, or directly
 * through SetDroppedItem; each later source replaces the earlier one. OnInteract copies the stack
 * into the inventory and then has the object removed through RemoveForEverybody. Depending on who
 * owns the network view, that destroys it here or sends DestroyRPC. The m_RemovalAsked flag is
 * shared by both paths so that one removal is enough.
 */
#include "game/items/ItemPickup.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "game/core/AudioUtils.h"
#include "game/core/GameController.h"
#include "game/core/MonoSingleton.h"
#include "game/frontend/MessageDisplayer.h"
#include "game/items/CollectionUtils.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemDatabase.h"
#include "game/items/SavableItem.h"
#include "game/world/objects/GatherEvents.h"

#include <fmt/format.h>

#include <algorithm>

namespace ew::game {

namespace {

// The line height of a pickup's line in the message list.
constexpr float kPickupMessageLineHeight = 16.f;

} // namespace

// The inventory's own database comes first, and the game controller's is the fallback when there
// is no inventory or it has no database.
const ItemDatabase* ItemPickup::Database() const {
    if (const InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp()))
        if (const ItemDatabase* database = inventory->Database()) return database;
    return GameController::ItemDatabase(GetApp());
}

void ItemPickup::Awake() {
    // Registered ahead of the early return below, so that pickups without a default item can also
    // be removed on request.
    if (net::NetworkView* view = GetComponentInParent<net::NetworkView>(true))
        view->RegisterRpc("DestroyRPC", *this, &ItemPickup::DestroyRPC);
    if (m_DefaultItem.empty()) return;
    std::shared_ptr<const ItemData> data;
    if (const ItemDatabase* database = Database(); database && database->FindItemByName(m_DefaultItem, data))
        ItemToAdd = std::make_shared<SavableItem>(data, m_DefaultAmount);
    else
        GetLog().Warning("Pickup '{}': the item database has no item '{}'; it cannot be taken", GetObject().Name(),
                         m_DefaultItem);
}

void ItemPickup::OnNetworkInstantiate(net::NetworkView& view, const net::MessageInfo& info) {
    const net::ValueArray& data = view.InstantiationData();
    // Objects that lie about without being dropped (a felled trunk) keep their default item.
    if (data.empty()) return;
    // An array of the wrong length leaves all three pointers null, as a wrong type does for its
    // own field, so the single check below rejects both. Data such as {12, 5, 40.0} means 5 of
    // item 12 with durability 40.
    const std::int32_t* id = data.size() == 3 ? data[0].AsInt() : nullptr;
    const std::int32_t* count = data.size() == 3 ? data[1].AsInt() : nullptr;
    const float* durability = data.size() == 3 ? data[2].AsFloat() : nullptr;
    if (!id || !count || !durability || !std::isfinite(*durability) || *count < 1) {
        GetLog().Error("Pickup '{}' from actor {}: its data {} is not an item id, a stack count of at least 1 and a "
                       "durability; it holds nothing",
                       GetObject().Name(), info.sender.actor, net::Value(data).ToString());
        // Bad data also clears a default item set in Awake, so the pickup cannot hand out
        // something other than what was dropped.
        ItemToAdd.reset();
        return;
    }
    std::shared_ptr<const ItemData> itemData;
    const ItemDatabase* database = Database();
    if (!database || !database->FindItemById(*id, itemData)) {
        GetLog().Warning("Pickup '{}': the item database has no item {}; it holds nothing", GetObject().Name(), *id);
        ItemToAdd.reset();
        return;
    }
    // The marker is compared exactly, so just -1 skips the durability step. Another negative
    // value, such as -2, goes on and is raised to 0 below.
    if (*durability == -1.f) {
        ItemToAdd = std::make_shared<SavableItem>(itemData, *count);
        return;
    }
    // The drop's wear on a copy of the definition's values: the definition itself stays new.
    ItemProperty::PropertyValueList values = ItemProperty::CloneAll(itemData->m_PropertyValues);
    if (auto wear = ItemProperty::FindByName(values, "Durability"); wear && wear->Type() == ItemProperty::Type::Float) {
        ItemProperty::Float& value = wear->Float();
        // The definition's default is the upper limit: with a default of 100, a received 130
        // becomes 100 and -5 becomes 0. The inner max keeps the upper bound from falling below the
        // lower one, which std::clamp requires.
        const float kept = std::clamp(*durability, 0.f, std::max(value.m_Default, 0.f));
        if (kept != *durability)
            GetLog().Warning("Pickup '{}': durability {} lies outside 0..{}; {} kept", GetObject().Name(), *durability,
                             value.m_Default, kept);
        value.m_Current = kept;
    }
    ItemToAdd = std::make_shared<SavableItem>(itemData, *count, &values);
}

void ItemPickup::SetDroppedItem(std::shared_ptr<SavableItem> item) {
    // A null item is ignored, so whatever the pickup already holds stays.
    if (item) ItemToAdd = std::move(item);
}

void ItemPickup::OnInteract(PlayerEventHandler&) {
    if (pickup || m_PickupMethod != PickupMethod::OnInteract || !ItemToAdd || !ItemToAdd->ItemData()) return;
    App& app = GetApp();
    int added = 0;
    // The current property values go along with the stack, so a worn tool arrives worn instead of
    // with its definition's values.
    if (InventoryController* inventory = MonoSingleton<InventoryController>::Instance(app))
        CollectionUtils::AddItem(ItemToAdd->ItemData(), ItemToAdd->CurrentInStack(), inventory->GetInventoryHolders(),
                                 added, &ItemToAdd->CurrentPropertyValues());
    if (added > 0) {
        if (AudioUtils* audio = GameController::Audio(app)) audio->Play2D(m_OnDestroySound, m_OnDestroyVolume);
        if (MessageDisplayer* messages = MessageDisplayer::Find(GetScene()))
            messages->PushMessage(fmt::format("Picked up <color=yellow>{0}</color> x {1}", ItemToAdd->Name(),
                                              ItemToAdd->CurrentInStack()),
                                  Color(0.f, 0.f, 0.f, 0.f), kPickupMessageLineHeight);
        pickup = true;
        GatherEvents::Of(app).PickedUp.Send(ItemGain{ItemToAdd->Name(), added});
    }
    // Taken, whatever fitted: the rest is lost with it.
    RemoveForEverybody();
}

// The flag takes the result of the network call, so a request that could not be made leaves it
// clear and a later call can try again. The view may sit on a parent, in which case that whole
// parent object is removed.
void ItemPickup::RemoveForEverybody() {
    if (m_RemovalAsked) return;
    net::NetworkView* view = GetComponentInParent<net::NetworkView>(true);
    net::NetworkService* network = Network();
    if (!view || !view->IsNetworkInstantiated() || !network) {
        // Not made through the room service (or no room): it can only go here.
        m_RemovalAsked = true;
        GetApp().Destroy(view ? view->GetObject() : GetObject());
        return;
    }
    if (view->IsMine()) {
        m_RemovalAsked = network->Destroy(view->GetObject());
        return;
    }
    // The owner is asked when there is one; without an owner the request goes to the master
    // client.
    if (const net::PlayerInfo* owner = view->Owner()) m_RemovalAsked = view->RPC("DestroyRPC", *owner);
    else m_RemovalAsked = view->RPC("DestroyRPC", net::RpcTargets::MasterClient);
}

// Runs on the device that was asked. It checks ownership again because the view may belong to
// someone else by the time the request arrives, and then it just logs the sender.
void ItemPickup::DestroyRPC(const net::MessageInfo& info) {
    net::NetworkView* view = GetComponentInParent<net::NetworkView>(true);
    if (!view || !view->IsMine()) {
        GetLog().Warning("Pickup '{}': actor {} asked this device to remove it, but it is not this device's",
                         GetObject().Name(), info.sender.actor);
        return;
    }
    // Two players taking it at once both ask; it goes once.
    if (m_RemovalAsked) return;
    if (net::NetworkService* network = Network()) m_RemovalAsked = network->Destroy(view->GetObject());
}

} // namespace ew::game
