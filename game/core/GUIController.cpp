/*
 * Keeps the local player's hub and the item containers of the interface, and plays a sound as the
 * inventory opens or closes. Start subscribes to the inventory's state and OnDestroy unsubscribes.
 * Interface components reach the hub through their nearest controller, so a single SetPlayer call
 * changes the player they see.
 */
#include "game/core/GUIController.h"

#include "engine/core/SceneObject.h"
#include "game/core/AudioUtils.h"
#include "game/core/GameController.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"

namespace ew::game {

void GUIController::SetPlayer(PlayerEventHandler* player) { m_Player = Ref<PlayerEventHandler>(player); }

void GUIController::Awake() { Containers(); }

void GUIController::Start() {
    InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp());
    m_Inventory = Ref<InventoryController>(inventory);
    if (inventory) inventory->State.AddChangeListener(Callback<>(*this, &GUIController::OnChanged_InventoryState));
}

void GUIController::OnDestroy() {
    // The kept reference is used, not a new lookup, so the listener comes off the object it was
    // added to; an equal callback, built again here, identifies it.
    if (InventoryController* inventory = m_Inventory.Get())
        inventory->State.RemoveChangeListener(Callback<>(*this, &GUIController::OnChanged_InventoryState));
}

void GUIController::OnChanged_InventoryState() {
    const InventoryController* inventory = m_Inventory.Get();
    if (!inventory) return;
    // The last value is the state before this change: from Closed to open plays the opening clip,
    // from open to Closed the closing one.
    const bool closedBefore = inventory->State.GetLastValue() == ET::InventoryState::Closed;
    const bool closedNow = inventory->IsClosed();
    // From one open screen to another is no opening.
    if (closedBefore == closedNow) return;
    AudioUtils* audio = GameController::Audio(GetApp());
    if (!audio) return;
    audio->Play2D(closedNow ? m_InventoryCloseClip : m_InventoryOpenClip, kInventorySoundVolume);
}

const std::vector<Ref<ItemContainer>>& GUIController::Containers() const {
    // A flag, not an empty list, marks the search as done, so an interface without containers is
    // not searched again.
    if (!m_ContainersFound) {
        m_ContainersFound = true;
        for (ItemContainer* container : GetComponentsInChildren<ItemContainer>(true)) m_Containers.emplace_back(container);
    }
    return m_Containers;
}

ItemContainer* GUIController::FindContainer(std::string_view name) const {
    for (auto& container : Containers())
        if (container && container->Name() == name) return container.Get();
    return nullptr;
}

ItemContainer* GUIController::GetContainer(std::string_view name) const {
    ItemContainer* container = FindContainer(name);
    if (!container) GetLog().Warning("No container with the name {} found!", name);
    return container;
}

GUIController* GUIBehaviour::Controller() const {
    if (GUIController* cached = m_Controller.Get()) return cached;
    m_Controller = Ref<GUIController>(GetComponentInParent<GUIController>(true));
    return m_Controller.Get();
}

// Resolved on each call, so after a respawn callers get the new hub without being told.
PlayerEventHandler* GUIBehaviour::Player() const {
    GUIController* controller = Controller();
    return controller ? controller->Player() : nullptr;
}

} // namespace ew::game
