/*
 * Switches between the crafting window and normal play, keeping the look lock, the on-screen
 * controls and the two buttons in step with the active flag. Start listens to the inventory's
 * state and SetPlayer to the current player's death, and either event can close the screen. Show
 * closes an open inventory before opening the crafting window; Close does nothing unless the
 * screen is active.
 */
#include "game/crafting/CraftingGUI.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Window.h"
#include "game/core/PlayerEventHandler.h"
#include "game/crafting/RecipeInspector.h"
#include "game/items/InventoryController.h"
#include "game/player/MouseLook.h"

namespace ew::game {

namespace {
void SetShown(const Ref<Button>& button, bool shown) {
    if (Button* b = button.Get()) b->GetObject().SetActive(shown);
}
} // namespace

void CraftingGUI::Awake() {
    SetShown(closeButton, false);
    SetShown(inventoryButton, false);
    // Hooked once here, unlike the close button, which is hooked at each Show. The closure holds a
    // Ref, so a click after this component is gone does nothing.
    if (Button* button = inventoryButton.Get(); button && !m_InventoryListener) {
        Ref<CraftingGUI> self(this);
        m_InventoryListener = button->onClick.AddListener([self] {
            if (CraftingGUI* gui = self.Get()) gui->On_InventoryClicked();
        });
    }
}

void CraftingGUI::Start() {
    m_Inventory = Ref<InventoryController>(InventoryController::Find(GetScene()));
    if (InventoryController* inventory = m_Inventory.Get())
        inventory->State.AddChangeListener(Callback<>(*this, &CraftingGUI::OnChanged_InventoryState));
}

void CraftingGUI::SetPlayer(PlayerEventHandler& player, MouseLook* look) {
    // Must run before m_Player is overwritten: it needs the old reference to take the death
    // listener off the previous player, and without it a repeated call for the same player would
    // listen twice.
    StopPlayerListener();
    m_Player = Ref<PlayerEventHandler>(player);
    player.Death.AddListener(Callback<>(*this, &CraftingGUI::On_PlayerDeath));
    mouseLook = Ref<MouseLook>(look);
}

// Used both on a change of player and at destruction. It leaves m_Player empty, so a second call
// does nothing.
void CraftingGUI::StopPlayerListener() {
    if (PlayerEventHandler* player = m_Player.Get()) player->Death.RemoveListener(Callback<>(*this, &CraftingGUI::On_PlayerDeath));
    m_Player.Reset();
}

void CraftingGUI::On_PlayerDeath() { Close(); }

void CraftingGUI::OnDestroy() {
    StopPlayerListener();
    if (InventoryController* inventory = m_Inventory.Get())
        inventory->State.RemoveChangeListener(Callback<>(*this, &CraftingGUI::OnChanged_InventoryState));
    if (Button* button = closeButton.Get()) button->onClick.RemoveAllListeners();
}

void CraftingGUI::Show() {
    active = true;
    InventoryController* inventory = m_Inventory.Get();
    // The state listener may run during this attempt while active is already true; it leaves the
    // screen open as long as the inventory reads as closed.
    if (inventory && !inventory->IsClosed()) inventory->SetState.Try(ET::InventoryState::Closed);
    if (ew::Window* w = window.Get()) w->Open();
    if (MouseLook* look = mouseLook.Get()) look->lockState = true;
    if (Button* button = closeButton.Get()) {
        // Clearing first keeps repeated Show calls from stacking handlers. It drops every listener
        // on the button, so other code cannot keep its own there.
        button->onClick.RemoveAllListeners();
        Ref<CraftingGUI> self(this);
        button->onClick.AddListener([self] {
            if (CraftingGUI* gui = self.Get()) gui->Close();
        });
    }
    SetShown(closeButton, true);
    if (SceneObject* controls = controlButtons.Get()) controls->SetActive(false);
    SetShown(inventoryButton, true);
    if (RecipeInspector* inspector = recipeInspector.Get()) inspector->ShowFirstRecipe();
}

void CraftingGUI::Close() {
    if (!active) return;
    if (ew::Window* w = window.Get()) w->Close();
    if (RecipeInspector* inspector = recipeInspector.Get()) inspector->StartClosingCheck();
    // The look stays locked when the inventory took over the screen.
    const InventoryController* inventory = m_Inventory.Get();
    // With the inventory closed, or with none in the scene, this releases the look.
    if (MouseLook* look = mouseLook.Get()) look->lockState = inventory && !inventory->IsClosed();
    if (Button* button = closeButton.Get()) button->onClick.RemoveAllListeners();
    SetShown(closeButton, false);
    if (SceneObject* controls = controlButtons.Get()) controls->SetActive(true);
    SetShown(inventoryButton, false);
    active = false;
}

void CraftingGUI::On_InventoryClicked() {
    // Closing comes first: active is then false when the inventory's state changes, so
    // OnChanged_InventoryState has nothing left to close.
    Close();
    if (InventoryController* inventory = m_Inventory.Get()) inventory->SetState.Try(ET::InventoryState::Normal);
}

void CraftingGUI::OnChanged_InventoryState() {
    // The inventory opened some other way (its key, a station): one screen at a time.
    const InventoryController* inventory = m_Inventory.Get();
    if (active && inventory && !inventory->IsClosed()) Close();
}

} // namespace ew::game
