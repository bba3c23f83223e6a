/*
 * Makes the point known to the game controller on waking and withdraws it on destruction if it was
 * registered.
 */
#include "game/core/SpawnPoint.h"

#include "game/core/GameController.h"

namespace ew::game {

void SpawnPoint::Awake() {
    GameController::RegisterSpawnPoint(*this);
    m_Registered = true;
}

void SpawnPoint::OnDestroy() {
    if (m_Registered) GameController::UnRegisterSpawnPoint(*this);
    m_Registered = false;
}

} // namespace ew::game
