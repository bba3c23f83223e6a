/*
 * Keeps the armour on the player's body in step with the equipment holders. The handler relays
 * each update of a slot's holder to the inventory's EquipmentChanged; CharacterEquipment listens
 * there, matches the item's name to its pieces, and shows or hides their models while sending the
 * same change to the player manager. A piece remembers the holder it was matched with, which is
 * how a later change of that holder finds what to take off. A new body is dressed by running the
 * held equipment through the same method.
 */
#include "game/items/CharacterEquipment.h"

#include "engine/core/SceneObject.h"
#include "game/core/MonoSingleton.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemHolder.h"
#include "game/items/SavableItem.h"
#include "game/items/Slot.h"
#include "game/player/PlayerManager.h"

namespace ew::game {

namespace {
void Show(const Ref<SceneObject>& model, bool shown) {
    if (SceneObject* o = model.Get()) o->SetActive(shown);
}

// The inventory's own handle of one of its equipment holders.
std::weak_ptr<ItemHolder> HandleOf(const InventoryController* inventory, const ItemHolder& holder) {
    // The event hands over a plain reference, but a piece needs a weak handle, so the owning
    // pointer is looked up by address. A holder that is not in the list gives an empty handle.
    if (inventory)
        for (const auto& h : inventory->GetEquipmentHolders())
            if (h.get() == &holder) return h;
    return {};
}
} // namespace

// ---- CharacterEquipment

void CharacterEquipment::Start() {
    InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp());
    // Remembered so that OnDestroy takes the listener off the same inventory it was put on.
    m_Inventory = Ref<InventoryController>(inventory);
    if (inventory)
        inventory->EquipmentChanged.AddListener(Callback<ItemHolder&>(*this, &CharacterEquipment::On_EquipmentChanged));
}

void CharacterEquipment::OnDestroy() {
    if (InventoryController* inventory = m_Inventory.Get())
        inventory->EquipmentChanged.RemoveListener(
            Callback<ItemHolder&>(*this, &CharacterEquipment::On_EquipmentChanged));
}

void CharacterEquipment::SetPlayerManager(PlayerManager* manager) {
    // Set before the replay at the end, because SendArmor goes through it.
    playerManager = Ref<PlayerManager>(manager);
    if (!manager) return;
    const auto& models = manager->equipment;
    for (EquipmentPiece& piece : m_EquipmentPieces) {
        // Pieces start as unworn on a new body; the replay below sets the handle again for those
        // whose item is held.
        piece.CorrespondingHolder.reset();
        // An id without a model in the list leaves the piece's model reference as it was.
        if (piece.m_ItemID >= 0 && static_cast<std::size_t>(piece.m_ItemID) < models.size())
            piece.m_Object = models[static_cast<std::size_t>(piece.m_ItemID)];
    }
    if (static_cast<std::size_t>(PlayerManager::kUnderwearId) < models.size())
        m_Underwear = models[static_cast<std::size_t>(PlayerManager::kUnderwearId)];
    // The new body wears what the equipment holds.
    InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp());
    if (!inventory) return;
    for (const auto& holder : inventory->GetEquipmentHolders())
        if (holder) On_EquipmentChanged(*holder);
}

void CharacterEquipment::SendArmor(std::int32_t id, bool equip) {
    if (PlayerManager* manager = playerManager.Get()) manager->EquipArmor(id, equip);
}

bool CharacterEquipment::HidesUnderwear(const EquipmentPiece& piece) const {
    // The lock is empty for a piece that is not worn and for one whose holder is gone; neither
    // hides anything.
    const auto holder = piece.CorrespondingHolder.lock();
    return holder && holder->HasItem() && holder->CurrentItem()->HasProperty(kDisableUnderwear);
}

void CharacterEquipment::On_EquipmentChanged(ItemHolder& holder) {
    const std::shared_ptr<SavableItem>& item = holder.CurrentItem();
    for (EquipmentPiece& piece : m_EquipmentPieces) {
        // The name is tested before the handle, so swapping one item for another of the same name
        // keeps the piece on. The loop goes on after a match, so pieces sharing a name are shown
        // together. When one holder swaps item A for item B, A's piece takes the other branch and
        // B's this one, in list order.
        if (item && item->Name() == piece.m_ItemName) {
            piece.CorrespondingHolder = HandleOf(MonoSingleton<InventoryController>::Instance(GetApp()), holder);
            Show(piece.m_Object, true);
            SendArmor(piece.m_ItemID, true);
            if (item->HasProperty(kDisableUnderwear) && m_Underwear) {
                Show(m_Underwear, false);
                SendArmor(PlayerManager::kUnderwearId, false);
            }
        } else if (piece.CorrespondingHolder.lock().get() == &holder) {
            // Its holder holds something else now, or nothing.
            piece.CorrespondingHolder.reset();
            Show(piece.m_Object, false);
            SendArmor(piece.m_ItemID, false);
        }
    }
    // Decided after the loop, when all handles are current: another worn piece may still hide the
    // underwear. If it is already showing, nothing is sent again.
    SceneObject* underwear = m_Underwear.Get();
    if (!underwear || underwear->ActiveSelf()) return;
    for (const EquipmentPiece& piece : m_EquipmentPieces)
        if (HidesUnderwear(piece)) return;
    underwear->SetActive(true);
    SendArmor(PlayerManager::kUnderwearId, true);
}

// ---- CharacterEquipmentHandler

void CharacterEquipmentHandler::Start() {
    // A slot that has no holder yet is passed over for good, so the holders must be in place
    // before this runs; InventoryController hands them out in its Awake.
    for (Slot* slot : GetComponentsInChildren<Slot>(true))
        if (ItemHolder* holder = slot->GetItemHolder())
            holder->Updated.AddListener(Callback<ItemHolder&>(*this, &CharacterEquipmentHandler::On_HolderUpdated));
}

void CharacterEquipmentHandler::On_HolderUpdated(ItemHolder& holder) {
    if (InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp()))
        inventory->EquipmentChanged.Send(holder);
    // Only a filled holder plays the sound; taking a piece off is silent.
    if (holder.HasItem()) m_EquipAudio.Play(ItemSelectionMethod::RandomlyButExcludeLast, m_AudioSource.Get(), 1.f);
}

} // namespace ew::game
