#pragma once
// Worn armour. CharacterEquipment shows each worn piece on the local player's body and tells the
// other players through the networked player; the underwear shows whenever no worn piece hides it.
// CharacterEquipmentHandler, on the equipment panel, turns every change of an equipment holder into
// the inventory's EquipmentChanged message and plays the equip sound.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/player/SoundPlayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ew {
class AudioSource;
class SceneObject;
} // namespace ew

namespace ew::game {

class InventoryController;
class ItemHolder;
class PlayerManager;

class CharacterEquipment : public Component {
public:
    struct EquipmentPiece {
        // The equipment holder showing this piece now, or none.
        std::weak_ptr<ItemHolder> CorrespondingHolder;
        std::int32_t m_ItemID = 0; // the networked player's armour id
        std::string m_ItemName;    // the item this piece shows
        Ref<SceneObject> m_Object; // the model on the body
    };

    static constexpr const char* kDisableUnderwear = "Disable Underwear";

    Ref<PlayerManager> playerManager;
    std::vector<EquipmentPiece> m_EquipmentPieces;
    Ref<SceneObject> m_Underwear;

    // At each spawn: the new body's armour models (by armour id, the underwear last) become the
    // pieces' models, and what is worn now is put on it and told to the others.
    void SetPlayerManager(PlayerManager* manager);
    // Updates the body after an equipment holder changed.
    void On_EquipmentChanged(ItemHolder& holder);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SendArmor(std::int32_t id, bool equip);
    bool HidesUnderwear(const EquipmentPiece& piece) const;

    Ref<InventoryController> m_Inventory;
};

class CharacterEquipmentHandler : public Component {
public:
    Ref<AudioSource> m_AudioSource;
    SoundPlayer m_EquipAudio;

protected:
    void Start() override;

private:
    void On_HolderUpdated(ItemHolder& holder);
};

} // namespace ew::game
