/*
 * Feeds the local player's hub along two paths. Update polls the axes each frame and writes
 * movement, look and scroll, while the on-screen buttons call the action methods through listeners
 * set up by BindButton. Most actions reach the hub at once, but run and attack are flags that the
 * button sets and Update acts on for as long as they stay up. Until SetPlayer has given it a hub,
 * Update does nothing and the actions that need a hub return early. The listener ids kept in
 * m_Bound let OnDestroy undo the bindings.
 */
#include "game/player/PlayerInputHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/OnScreenControls.h"
#include "engine/ui/RectNode.h" // OnScreenControls.h needs it complete
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/InventoryController.h"
#include "game/player/InputManager.h"

#include <cmath>
#include <functional>

namespace ew::game {

void PlayerInputHandler::Awake() {
    m_Input = Ref<InputManager>(MonoSingleton<InputManager>::Instance(GetApp()));
    // An absent preference reads 0: no look until the settings screen writes one.
    float stored = GetApp().Prefs().GetFloat("sensitivity", 0.f);
    // A NaN or infinite preference would otherwise be multiplied into the look input every frame.
    if (std::isfinite(stored)) {
        sensitivity = stored;
    } else {
        GetLog().Warning("[PlayerInputHandler] - The stored look sensitivity is not a number; using 0.");
        sensitivity = 0.f;
    }
    // Disabling also silences the on-screen buttons, since their listeners test IsActiveAndEnabled
    // before acting.
    if (!m_Input) SetEnabled(false);
}

void PlayerInputHandler::SetPlayer(PlayerEventHandler& player) {
    // Setting the same hub again must not add a second PlaceObject listener.
    if (m_Player.Get() == &player) return;
    m_Player = Ref<PlayerEventHandler>(player);
    player.PlaceObject.AddListener(Callback<>(*this, &PlayerInputHandler::On_PlaceObject));
}

void PlayerInputHandler::On_PlaceObject() {
    if (PlayerEventHandler* player = m_Player.Get()) player->CanShowObjectPreview.Set(false);
}

bool PlayerInputHandler::InventoryClosed() const {
    return InventoryIsClosed(GetApp());
}

void PlayerInputHandler::Update() {
    PlayerEventHandler* player = m_Player.Get();
    if (!player) return;
    InputManager* manager = m_Input.Get();

    float rotate = manager ? manager->GetAxisRaw("Rotate Object") : 0.f;
    // Handled ahead of the inventory test, so an object can be turned even while the inventory is
    // open or the view is locked.
    if (rotate != 0.f) player->RotateObject.Try(rotate);

    if (InventoryClosed() && !player->ViewLocked.Get()) {
        Input& input = GetInput(GetApp());
        Vector2 movement(input.GetAxis("Horizontal"), input.GetAxis("Vertical"));
        player->MovementInput.Set(movement);
        // The stored sensitivity is a plain factor: a raw axis of 2 with sensitivity 1.5 gives a
        // look of 3, and sensitivity 0 gives none.
        player->LookInput.Set(Vector2(input.GetAxisRaw("Mouse X") * sensitivity, input.GetAxisRaw("Mouse Y") * sensitivity));
        // Tried again each frame while the button is held; whether an attack follows is up to the
        // hub's tryers.
        if (attack) player->AttackContinuously.Try();
        if (run) {
            // Running is always straight ahead, whatever the stick says; the motor's run check reads it.
            movement.y = 1.f;
            // The hub must hold the forward movement before TryStart, or the run check would judge
            // the stick instead. A stick at (0.3, -0.5) becomes (0.3, 1); the sideways part is
            // kept.
            player->MovementInput.Set(movement);
            if (player->IsGrounded.Get() && !player->Run.Active()) player->Run.TryStart();
        } else if (player->Run.Active()) {
            player->Run.ForceStop();
        }
    } else {
        // The hub keeps the last values it was given, so without these zeros the player would go
        // on walking and turning behind an open inventory.
        player->MovementInput.Set(Vector2(0.f));
        player->LookInput.Set(Vector2(0.f));
    }

    player->ScrollValue.Set(manager ? manager->GetAxis("Mouse ScrollWheel") : 0.f);
}

// ---- button actions ----

void PlayerInputHandler::InventoryAction() {
    InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp());
    if (!inventory) return;
    // Whatever state is open, the button closes it; only a closed inventory goes to Normal.
    inventory->SetState.Try(inventory->IsClosed() ? ET::InventoryState::Normal : ET::InventoryState::Closed);
}

void PlayerInputHandler::InteractAction(bool hold) {
    PlayerEventHandler* player = m_Player.Get();
    if (!player) return;
    // The single interaction is tried on the press alone, while the continuous flag below follows
    // both press and release.
    if (hold) player->InteractOnce.Try();
    player->InteractContinuously.Set(hold);
}

void PlayerInputHandler::JumpAction() {
    if (PlayerEventHandler* player = m_Player.Get()) player->Jump.TryStart();
}

void PlayerInputHandler::RunAction(bool hold) { run = hold; }

void PlayerInputHandler::CrouchAction() {
    PlayerEventHandler* player = m_Player.Get();
    if (!player) return;
    if (player->Crouch.Active()) player->Crouch.TryStop();
    else player->Crouch.TryStart();
}

void PlayerInputHandler::AttackAction(bool hold) {
    // A release clears the flag before the hub is looked up, so an attack cannot stay latched when
    // the player is gone.
    if (!hold) {
        attack = false;
        return;
    }
    PlayerEventHandler* player = m_Player.Get();
    if (!player) return;
    player->AttackOnce.Try();
    // With the preview showing, the attack button also places the piece. On_PlaceObject then hides
    // the preview, and unlike PlaceObject() this path does not show it again.
    if (player->CanShowObjectPreview.Get()) player->PlaceObject.Try();
    // A press that opens the building menu is not an attack held.
    attack = !player->SelectBuildable.TryStart();
}

void PlayerInputHandler::PlaceObject() {
    PlayerEventHandler* player = m_Player.Get();
    if (!player) return;
    if (player->CanShowObjectPreview.Get()) player->PlaceObject.Try();
    // Set after the attempt and whatever its outcome, because On_PlaceObject turns the preview off
    // when a piece is placed. The preview is therefore up for the next press.
    player->CanShowObjectPreview.Set(true);
}

void PlayerInputHandler::ExitBuildMode() {
    PlayerEventHandler* player = m_Player.Get();
    if (!player) return;
    if (player->CanShowObjectPreview.Get()) player->CanShowObjectPreview.Set(false);
    // Tried whether or not a preview was showing, so the button also works as a way into the
    // building menu.
    player->SelectBuildable.TryStart();
}

void PlayerInputHandler::AimAction() {
    PlayerEventHandler* player = m_Player.Get();
    if (!player) return;
    if (player->Aim.Active()) player->Aim.ForceStop();
    else player->Aim.TryStart();
}

// ---- on-screen buttons ----

namespace {

// Each row sets exactly one of press and hold. BindButton looks at press first, so a row with both
// would never get its hold action, and a row with neither would bind a null method.
struct ButtonAction {
    std::string_view name;
    void (PlayerInputHandler::*press)();
    void (PlayerInputHandler::*hold)(bool);
};

constexpr ButtonAction kButtonActions[] = {
    {"Inventory", &PlayerInputHandler::InventoryAction, nullptr},
    {"Interact", nullptr, &PlayerInputHandler::InteractAction},
    {"Jump", &PlayerInputHandler::JumpAction, nullptr},
    {"Run", nullptr, &PlayerInputHandler::RunAction},
    {"Crouch", &PlayerInputHandler::CrouchAction, nullptr},
    {"Attack", nullptr, &PlayerInputHandler::AttackAction},
    {"PlaceObject", &PlayerInputHandler::PlaceObject, nullptr},
    {"ExitBuildMode", &PlayerInputHandler::ExitBuildMode, nullptr},
    {"Aim", &PlayerInputHandler::AimAction, nullptr},
};

} // namespace

bool PlayerInputHandler::BindButton(OnScreenButton& button) {
    const ButtonAction* action = nullptr;
    for (const ButtonAction& a : kButtonActions)
        if (a.name == button.ButtonName()) action = &a;
    if (!action) return false;
    // A second binding of the same button would run its action twice per press, which would cancel
    // out toggles such as crouch or aim.
    for (const BoundButton& bound : m_Bound)
        if (bound.button.Get() == &button) return false;

    // The button may outlive this handler (a respawn keeps the interface): it holds a weak handle.
    Ref<PlayerInputHandler> self(*this);
    // An id of 0 means no listener of that kind; only one of the two is filled in below, and
    // OnDestroy skips the other.
    BoundButton bound{Ref<OnScreenButton>(button), 0, 0};
    if (action->press) {
        bound.pressId = button.onPress.AddListener([self, method = action->press] {
            PlayerInputHandler* handler = self.Get();
            if (handler && handler->IsActiveAndEnabled()) (handler->*method)();
        });
    } else {
        bound.holdId = button.onHold.AddListener([self, method = action->hold](bool held) {
            PlayerInputHandler* handler = self.Get();
            if (handler && handler->IsActiveAndEnabled()) (handler->*method)(held);
        });
    }
    m_Bound.push_back(bound);
    return true;
}

int PlayerInputHandler::BindButtons(SceneObject& root) {
    int count = 0;
    // Only new bindings are counted, so a second call over the same buttons returns 0.
    for (OnScreenButton* button : root.GetComponentsInChildren<OnScreenButton>(true))
        if (BindButton(*button)) ++count;
    return count;
}

void PlayerInputHandler::OnDestroy() {
    for (BoundButton& bound : m_Bound) {
        OnScreenButton* button = bound.button.Get();
        // A button that went away before this handler leaves an empty handle and has nothing to
        // remove.
        if (!button) continue;
        if (bound.pressId) button->onPress.RemoveListener(bound.pressId);
        if (bound.holdId) button->onHold.RemoveListener(bound.holdId);
    }
    m_Bound.clear();
}

} // namespace ew::game
