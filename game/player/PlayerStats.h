#pragma once
// Keeps the player's defense equal to the sum of the "Defense" of every worn piece.
#include "engine/core/Object.h"
#include "game/core/PlayerBehaviour.h"

#include <cstdint>

namespace ew::game {

class InventoryController;
class ItemHolder;

class PlayerStats : public PlayerBehaviour {
public:
    // Called by the game controller at each spawn: follows the equipment from now on.
    void SetPlayer();
    // Sets the hub's Defense, notifying its listeners.
    void SetDefense(std::int32_t defense);
    // The "Defense" of the items in the inventory's equipment holders, summed.
    std::int32_t WornDefense() const;

protected:
    void OnDestroy() override;

private:
    void On_EquipmentChanged(ItemHolder& holder);
    void StopListening();

    Ref<InventoryController> m_Inventory;
};

} // namespace ew::game
