#pragma once
// Turns the on-screen controls into the local player's hub traffic: the stick, the look area and
// the scene's input manager axes every frame, and one action per on-screen button.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string_view>
#include <vector>

namespace ew {
class OnScreenButton;
class SceneObject;
} // namespace ew

namespace ew::game {

class InputManager;
class PlayerEventHandler;

class PlayerInputHandler : public Component {
public:
    // Called on every spawn of the local player.
    void SetPlayer(PlayerEventHandler& player);
    PlayerEventHandler* Player() const { return m_Player.Get(); }

    // ---- on-screen button actions (hold actions get true on press, false on release) ----
    void InventoryAction();
    void InteractAction(bool hold);
    void JumpAction();
    void RunAction(bool hold);
    void CrouchAction();
    void AttackAction(bool hold);
    // The first press shows the building preview, the next one places it.
    void PlaceObject();
    void ExitBuildMode();
    void AimAction();

    // Binds every on-screen button under root (root included) whose button name is one of
    // "Inventory", "Interact", "Jump", "Run", "Crouch", "Attack", "PlaceObject", "ExitBuildMode",
    // "Aim" to the action of the same name. A button already bound is skipped. Bound buttons act
    // only while this handler is enabled. Returns how many buttons were newly bound.
    int BindButtons(SceneObject& root);
    // One button, by its button name; false for a name without an action or one already bound.
    bool BindButton(OnScreenButton& button);

    bool attack = false;
    bool run = false;
    float sensitivity = 1.f;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    Ref<PlayerEventHandler> m_Player;
    Ref<InputManager> m_Input;

private:
    struct BoundButton {
        Ref<OnScreenButton> button;
        int pressId = 0;
        int holdId = 0;
    };

    void On_PlaceObject();
    bool InventoryClosed() const;

    std::vector<BoundButton> m_Bound;
};

} // namespace ew::game
