/*
 * Keeps the slots of one object alike on all devices. A local change fires the holder's Updated
 * event, which SendSlot passes on as SetItemRPC; the receiver checks the values, puts the item in
 * silently and tells the subclass through OnSlotReceived. A new copy that is not the owner's sends
 * AskItemsRPC and gets the filled slots, then the subclass state. Both item procedures do nothing
 * until the subclass has called MarkSlotsCreated. The in-use flag runs beside this, from BeginUse
 * until the inventory closes.
 */
#include "game/stations/SharedContainer.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/building/BuildingHelpers.h"
#include "game/core/GameController.h"
#include "game/core/MonoSingleton.h"
#include "game/frontend/MessageDisplayer.h"
#include "game/items/InventoryController.h"
#include "game/items/SavableItem.h"
#include "game/stations/StationSaveLink.h"

namespace ew::game {

void SharedContainer::Awake() {
    if (net::NetworkView* view = View()) {
        view->RegisterRpc("AskItemsRPC", *this, &SharedContainer::AskItemsRPC);
        view->RegisterRpc("SetItemRPC", *this, &SharedContainer::SetItemRPC);
    }
}

void SharedContainer::RegisterUsedRpc() {
    if (net::NetworkView* view = View()) view->RegisterRpc("UsedRPC", *this, &SharedContainer::UsedRPC);
}

net::NetworkView* SharedContainer::View() const { return GetComponent<net::NetworkView>(); }

// Callers use View() without a null check after this returned true, so the test for the view has
// to stay here.
bool SharedContainer::CanSend() const {
    const net::NetworkService* service = Network();
    const net::NetworkView* view = View();
    return service && service->InRoom() && view && view->ViewId() != 0;
}

bool SharedContainer::IsMaster() const {
    const net::NetworkService* service = Network();
    return service && service->IsMasterClient();
}

InventoryController* SharedContainer::Inventory() const { return MonoSingleton<InventoryController>::Instance(GetApp()); }

const ItemDatabase* SharedContainer::Database() const {
    // The scene's own item definitions first: the screen that shows the slots uses them.
    if (const InventoryController* inventory = Inventory())
        if (const ItemDatabase* database = inventory->Database()) return database;
    return GameController::ItemDatabase(GetApp());
}

void SharedContainer::PushMessage(const std::string& text) const {
    // An all-zero colour is the list's own.
    if (MessageDisplayer* list = MessageDisplayer::Find(GetScene())) list->PushMessage(text, Color(0.f, 0.f, 0.f, 0.f), 16.f);
}

std::shared_ptr<ItemHolder> SharedContainer::MakeHolder(int slot, Callback<ItemHolder&> then) {
    auto holder = std::make_shared<ItemHolder>();
    // Set before the listeners go in, since SendSlot reads the index to address the slot on the
    // other devices.
    holder->SetIndex(slot);
    holder->Updated.AddListener(Callback<ItemHolder&>(*this, [this](ItemHolder& changed) { SendSlot(changed); }));
    // Added after the sender, so the new slot state goes out before anything `then` sends because
    // of it.
    if (then) holder->Updated.AddListener(std::move(then));
    return holder;
}

void SharedContainer::SendSlot(const ItemHolder& holder) {
    if (!CanSend()) return;
    // An emptied holder gives an id of -1, which is how the removal of an item reaches the others.
    const SlotState state = SlotState::Of(holder);
    View()->RPC("SetItemRPC", net::RpcTargets::Others, static_cast<std::int32_t>(holder.Index()), state.id,
                state.amount, state.durability);
}

void SharedContainer::OnNetworkInstantiate(net::NetworkView& view, const net::MessageInfo&) {
    // The owner's copy is the one the others ask, so it has nobody to ask itself.
    if (view.IsMine()) return;
    const net::PlayerInfo* owner = view.Owner();
    if (!owner) {
        GetLog().Warning("AskItemsRPC not sent: the owner of '{}' is not in the room", GetObject().Name());
        return;
    }
    view.RPC("AskItemsRPC", *owner);
}

void SharedContainer::AskItemsRPC(const net::MessageInfo& info) {
    net::NetworkView* view = View();
    // Only the owner's copy is the one to answer from; before its start it has nothing to say.
    if (!view || !view->IsMine() || !m_SlotsExist) return;
    for (const auto& holder : AnswerOrder()) {
        if (!holder || !holder->HasItem()) continue;
        const SlotState state = SlotState::Of(*holder);
        view->RPC("SetItemRPC", info.sender, static_cast<std::int32_t>(holder->Index()), state.id, state.amount,
                  state.durability);
    }
    // Sent last, so the asker has been sent the items before the state that depends on them.
    AnswerState(info.sender);
}

// Applies one slot from another player. The checks run from the slot to the item, and a message
// that fails one leaves the holder as it was.
void SharedContainer::SetItemRPC(std::int32_t slot, std::int32_t itemId, std::int32_t amount, float durability,
                                 const net::MessageInfo& info) {
    if (!m_SlotsExist) return;
    ItemHolder* holder = HolderAt(slot);
    if (!holder) {
        GetLog().Warning("Dropped SetItemRPC from actor {} for '{}': it has no slot {}", info.sender.actor,
                         GetObject().Name(), slot);
        return;
    }
    const SlotState state{itemId, amount, durability};
    // Handled before the database is needed, so a slot can be cleared without one. The id decides
    // alone; amount and durability are not looked at.
    if (state.IsEmpty()) {
        holder->SetItemRPC(nullptr);
        OnSlotReceived(slot);
        return;
    }
    const ItemDatabase* database = Database();
    if (!database) return;
    std::string why;
    std::shared_ptr<SavableItem> item = ItemFromSlotState(*database, state, why);
    if (!item) {
        GetLog().Warning("Dropped SetItemRPC from actor {} for slot {} of '{}': {}", info.sender.actor, slot,
                         GetObject().Name(), why);
        return;
    }
    // Setting it silently keeps Updated from firing. With an ordinary SetItem this copy would send
    // the slot out again, and the copies would answer each other without end.
    holder->SetItemRPC(std::move(item));
    // The `then` listener of MakeHolder hangs on Updated as well and does not run here, so
    // subclasses react to received items through this call.
    OnSlotReceived(slot);
}

void SharedContainer::SaveItems() {
    auto* helpers = MonoSingleton<BuildingHelpers>::Instance(GetApp());
    // Without the helpers, or when the scene's save object is no StationSaveLink, nothing is
    // written.
    if (auto* save = helpers ? dynamic_cast<StationSaveLink*>(helpers->SceneSave.Get()) : nullptr)
        save->SaveObjectItems(id);
}

// ---- in use

void SharedContainer::UsedRPC(bool used) { m_Used = used; }

void SharedContainer::BeginUse() {
    InventoryController* inventory = Inventory();
    // Only one listener at a time: the flag is cleared again when the inventory closes.
    if (inventory && !m_ListeningForClose) {
        inventory->State.AddChangeListener(Callback<>(*this, &SharedContainer::OnChanged_InventoryStateWhileUsed));
        m_ListeningForClose = true;
    }
    if (CanSend()) View()->RPC("UsedRPC", net::RpcTargets::Others, true);
    // The local copy is marked too, because UsedRPC goes to the others only and AnswerState
    // reports this flag to a player who joins meanwhile.
    m_Used = true;
}

void SharedContainer::OnChanged_InventoryStateWhileUsed() {
    InventoryController* inventory = Inventory();
    // Changes between open inventory states pass by; the flag is released only once the inventory
    // is closed.
    if (!inventory || !inventory->IsClosed()) return;
    inventory->State.RemoveChangeListener(Callback<>(*this, &SharedContainer::OnChanged_InventoryStateWhileUsed));
    m_ListeningForClose = false;
    if (CanSend()) View()->RPC("UsedRPC", net::RpcTargets::Others, false);
    m_Used = false;
}

} // namespace ew::game
