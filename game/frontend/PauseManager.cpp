/*
 * Switches the game screen between playing and having a menu open, and carries the leave and quit
 * actions. Scene references are checked before use, so an unset one is skipped.
 */
#include "game/frontend/PauseManager.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "game/player/MouseLook.h"
#include "net/client/NetworkService.h"

namespace ew::game {

void PauseManager::SetPause(bool tf) {
    // One flag drives both: true locks the view and hides the controls, false undoes both.
    if (MouseLook* look = mouseLook.Get()) look->lockState = tf;
    if (SceneObject* controls = controlButtons.Get()) controls->SetActive(!tf);
}

void PauseManager::ShowMap(bool tf) {
    if (SceneObject* map = mapCanvas.Get()) map->SetActive(tf);
}

void PauseManager::LeaveRoom() {
    net::NetworkService* service = GetApp().Service<net::NetworkService>();
    if (!service) {
        GetLog().Warning("[PauseManager] - No room service to leave the room through");
        return;
    }
    service->LeaveRoom();
}

void PauseManager::Exit() { GetApp().Quit(); }

} // namespace ew::game
