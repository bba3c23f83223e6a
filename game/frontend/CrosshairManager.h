#pragma once
// The crosshair of the local player and the prompts beside it: the crosshair of the item in hand
// (or the default one), hidden while the inventory is open or the player aims, and the hover
// prompts for what it rests on ("Open", a pickup's name, a door, a sleeping bag, a lamp).
#include "engine/core/Object.h"
#include "game/core/GUIController.h"
#include "game/frontend/Crosshair.h"

#include <string>
#include <vector>

namespace ew {
class Text;
}

namespace ew::game {

class InventoryController;

// A line of text shown to the player over the crosshair.
struct MessageForPlayer {
    Ref<SceneObject> m_Root;
    Ref<Text> m_Text;

    void Toggle(bool shown) const;
    void SetText(const std::string& text) const;
    bool Shown() const;
    std::string GetText() const;
};

class CrosshairManager : public GUIBehaviour {
public:
    Ref<SceneObject> m_OpenMessage;
    MessageForPlayer m_GrabMessage;
    CrosshairData m_DefaultCrosshair;
    std::vector<CrosshairData> m_CustomCrosshairs;

    // Listens to the interface controller's player and the inventory, and picks the crosshair.
    void SetPlayer();

    // The crosshair in use: the default one, one of the custom ones, or none.
    const CrosshairData* CurrentCrosshair() const;

protected:
    void Update() override;

private:
    void OnChanged_EquippedItem();
    void OnStart_Aim();
    void OnStop_Aim();
    void OnChanged_InventoryState();
    void OnChanged_RaycastData();
    bool InventoryClosed() const;

    Ref<PlayerEventHandler> m_Player;
    Ref<InventoryController> m_Inventory;
    static constexpr int kNone = -2, kDefault = -1;
    int m_Current = kNone; // kDefault or an index of m_CustomCrosshairs
};

} // namespace ew::game
