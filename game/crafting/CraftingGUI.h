#pragma once
// Opens and closes the crafting screen. While it is open the inventory is closed, the look is
// locked, the on-screen controls are hidden, and the screen shows its own close and inventory
// buttons. Like the inventory, it closes when the player dies.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ew {
class Button;
class Window;
} // namespace ew

namespace ew::game {

class InventoryController;
class MouseLook;
class PlayerEventHandler;
class RecipeInspector;

class CraftingGUI : public Component {
public:
    // Authored.
    Ref<ew::Window> window;
    Ref<Button> closeButton;
    Ref<Button> inventoryButton;
    Ref<SceneObject> controlButtons;
    Ref<RecipeInspector> recipeInspector;
    // The player's look, handed over by the game controller at each spawn.
    Ref<MouseLook> mouseLook;
    bool active = false;

    bool IsActive() const { return active; }
    // Called by the game controller at each spawn: the screen closes when that player dies.
    void SetPlayer(PlayerEventHandler& player, MouseLook* look);
    void Show();
    void Close();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void On_InventoryClicked();
    void OnChanged_InventoryState();
    void On_PlayerDeath();
    void StopPlayerListener();

    Ref<InventoryController> m_Inventory;
    Ref<PlayerEventHandler> m_Player;
    int m_InventoryListener = 0;
};

} // namespace ew::game
