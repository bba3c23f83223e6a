/*
 * Keeps a window open or closed in step with the inventory: it closes on Awake, subscribes in
 * Start unless it is opened by hand, and decides afresh on each state change.
 */
#include "game/items/Window.h"

#include "engine/core/Scene.h"
#include "game/items/InventoryController.h"

namespace ew::game {

void Window::Awake() {
    ew::Window::Awake();
    Close(true);
}

void Window::Start() {
    if (m_OpenTrigger == OpenTrigger::Manual) return;
    m_Inventory = Ref<InventoryController>(InventoryController::Find(GetScene()));
    if (InventoryController* inventory = m_Inventory.Get())
        inventory->State.AddChangeListener(Callback<>(*this, &Window::OnChanged_InventoryState));
}

void Window::OnChanged_InventoryState() {
    InventoryController* inventory = m_Inventory.Get();
    if (!inventory) return;
    // The closed test comes first and overrules both triggers, even if m_StateTrigger were the
    // closed state itself.
    const bool open = !inventory->IsClosed() &&
                      (m_OpenTrigger == OpenTrigger::InventoryOpened ||
                       (m_OpenTrigger == OpenTrigger::SpecificState && inventory->State.Get() == m_StateTrigger));
    if (open) Open();
    else Close();
}

} // namespace ew::game
