#pragma once
// Base of every object whose slots all players of the room share (storage boxes, smelting stations,
// anvils). Each device holds a copy: a new copy asks the owner for the filled slots, a slot changed
// on any copy goes to all other players, and received changes are applied silently so nothing comes
// back. Subclasses map wire slot indices to their holders and add their own state to the answer.
#include "engine/math/Color.h"
#include "game/items/ItemHolder.h"
#include "game/player/InteractableObject.h"
#include "game/stations/ContainerProtocol.h"

#include <memory>
#include <string>

namespace ew::game {

class InventoryController;
class ItemDatabase;

class SharedContainer : public InteractableObject, public net::InstantiateObserver {
public:
    // Index in the world save; -1 until the hosting device assigns it.
    int id = -1;
    void SetID(int value) { id = value; }

    // The holder at a wire slot index, or none for an index this object does not have.
    virtual ItemHolder* HolderAt(int slot) const = 0;
    bool SlotsExist() const { return m_SlotsExist; }
    // Another player has this object's screen open (as far as this device was told).
    bool IsUsed() const { return m_Used; }

    // Asks the world save to write this object's contents under `id`.
    void SaveItems();

    // InstantiateObserver: a copy that is not the owner's asks the owner for the contents.
    void OnNetworkInstantiate(net::NetworkView& view, const net::MessageInfo& info) override;

protected:
    void Awake() override;

    // The filled holders are sent to an asker in this order.
    virtual ItemHolderList AnswerOrder() const = 0;
    // What follows the slots in the answer (the open, used or burning state), to the asker only.
    virtual void AnswerState(const net::PlayerInfo& asker) = 0;
    // A slot another player changed has been applied here.
    virtual void OnSlotReceived(int /*slot*/) {}

    // A new holder with its wire index whose changes go out to the others; `then` runs after.
    std::shared_ptr<ItemHolder> MakeHolder(int slot, Callback<ItemHolder&> then = {});
    void MarkSlotsCreated() { m_SlotsExist = true; }
    // Sends the holder's state to all other players.
    void SendSlot(const ItemHolder& holder);
    // In a room with a networked view: procedures can go out.
    bool CanSend() const;
    net::NetworkView* View() const;
    bool IsMaster() const;
    const ItemDatabase* Database() const;
    InventoryController* Inventory() const;
    void PushMessage(const std::string& text) const;

    // The "in use" flag of stations with a screen: set while the local player has it open, and by
    // UsedRPC from the others. Subclasses that use it call RegisterUsedRpc in Awake.
    void RegisterUsedRpc();
    // The local player opened the screen: tell the others until the inventory closes.
    void BeginUse();
    bool m_Used = false;

private:
    void AskItemsRPC(const net::MessageInfo& info);
    void SetItemRPC(std::int32_t slot, std::int32_t itemId, std::int32_t amount, float durability,
                    const net::MessageInfo& info);
    void UsedRPC(bool used);
    void OnChanged_InventoryStateWhileUsed();

    bool m_SlotsExist = false;
    bool m_ListeningForClose = false;
};

} // namespace ew::game
