#pragma once
// An item lying in the world that a player takes by using it: a dropped item (every player of the
// room sees it; its network instantiation data says what it is) or one authored with a default
// item. The first player to take it removes it for everybody: its owner destroys it through the
// room service, anyone else asks the owner to with "DestroyRPC". What does not fit into the
// taker's inventory is lost with it.
#include "engine/audio/AudioClip.h"
#include "game/items/DroppedItemTarget.h"
#include "game/player/InteractableObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ew::game {

class ItemDatabase;
class SavableItem;

class ItemPickup : public InteractableObject, public net::InstantiateObserver, public DroppedItemTarget {
public:
    enum class PickupMethod : std::int32_t { WalkOver = 0, OnInteract = 1 };

    std::shared_ptr<SavableItem> ItemToAdd;
    // Only OnInteract pickups can be taken.
    PickupMethod m_PickupMethod = PickupMethod::OnInteract;
    std::string m_DefaultItem;
    std::int32_t m_DefaultAmount = 1;
    AudioClipPtr m_OnDestroySound;
    float m_OnDestroyVolume = 0.5f;
    // Set once this device has taken the item; guards against a second take before the destroy lands.
    bool pickup = false;

    // Takes the pickup into the local player's "Inventory" collection (see the file comment).
    void OnInteract(PlayerEventHandler& player) override;

    // Reads the drop's data: item id, stack count, durability (-1 for none).
    void OnNetworkInstantiate(net::NetworkView& view, const net::MessageInfo& info) override;
    // The device that dropped the item keeps the very instance, with all its property values.
    void SetDroppedItem(std::shared_ptr<SavableItem> item) override;

protected:
    void Awake() override;

private:
    // Sent by a player that took the pickup to its owner, who destroys it for everybody.
    void DestroyRPC(const net::MessageInfo& info);
    void RemoveForEverybody();
    const ItemDatabase* Database() const;

    bool m_RemovalAsked = false;
};

} // namespace ew::game
