#include "game/core/GUIController.h"

#include "engine/core/SceneObject.h"
#include "game/core/PlayerEventHandler.h"

namespace ew::game {

void GUIController::SetPlayer(PlayerEventHandler* player) { m_Player = Ref<PlayerEventHandler>(player); }

GUIController* GUIBehaviour::Controller() const {
    if (GUIController* cached = m_Controller.Get()) return cached;
    m_Controller = Ref<GUIController>(GetComponentInParent<GUIController>(true));
    return m_Controller.Get();
}

PlayerEventHandler* GUIBehaviour::Player() const {
    GUIController* controller = Controller();
    return controller ? controller->Player() : nullptr;
}

} // namespace ew::game
