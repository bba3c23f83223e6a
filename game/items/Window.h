#pragma once
// An interface window that follows the inventory state: one that opens whenever the inventory is
// open, one that opens for a single state (a station's window), or one opened by hand. It starts
// closed.
#include "engine/ui/Window.h"
#include "game/core/ET.h"

namespace ew::game {

class InventoryController;

class Window : public ew::Window {
public:
    enum class OpenTrigger : int { InventoryOpened = 0, SpecificState = 1, Manual = 2 };

    OpenTrigger m_OpenTrigger = OpenTrigger::InventoryOpened;
    ET::InventoryState m_StateTrigger = ET::InventoryState::Normal;

protected:
    void Awake() override;
    void Start() override;

private:
    void OnChanged_InventoryState();

    Ref<InventoryController> m_Inventory;
};

} // namespace ew::game
