#pragma once
// The interface controller: the root of the game's interface, which holds the local player's hub
// for every interface component below it. The game controller sets the player at each spawn.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string_view>
#include <vector>

namespace ew::game {

class InventoryController;
class ItemContainer;
class PlayerEventHandler;

class GUIController : public Component {
public:
    // Played through the game controller's sound player when the inventory opens and closes.
    static constexpr float kInventorySoundVolume = 0.6f;
    AudioClipPtr m_InventoryOpenClip;
    AudioClipPtr m_InventoryCloseClip;

    // The local player's hub; none before the first spawn and once that player is gone.
    PlayerEventHandler* Player() const { return m_Player.Get(); }
    void SetPlayer(PlayerEventHandler* player);

    // Every item container below the controller, active or not, in tree order; gathered once, when
    // the controller wakes or on first use, whichever comes first.
    const std::vector<Ref<ItemContainer>>& Containers() const;
    // The first container with exactly that name; none, with a warning, when there is none.
    ItemContainer* GetContainer(std::string_view name) const;
    // The same without the warning, for callers that report a missing container themselves.
    ItemContainer* FindContainer(std::string_view name) const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnChanged_InventoryState();

    Ref<PlayerEventHandler> m_Player;
    Ref<InventoryController> m_Inventory;
    mutable std::vector<Ref<ItemContainer>> m_Containers;
    mutable bool m_ContainersFound = false;
};

// Base of interface components that need the local player.
class GUIBehaviour : public Component {
public:
    // The nearest controller on this object or its ancestors. One found is kept; while there is
    // none (or the one kept was destroyed) every access looks again.
    GUIController* Controller() const;
    // The controller's player; none without a controller.
    PlayerEventHandler* Player() const;

private:
    mutable Ref<GUIController> m_Controller;
};

} // namespace ew::game
