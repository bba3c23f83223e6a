/*
 * Finds the player hub through the parent chain and caches it; a cached reference that yields null
 * triggers a fresh search.
 */
#include "game/core/PlayerBehaviour.h"

#include "engine/core/SceneObject.h"
#include "game/core/PlayerEventHandler.h"

namespace ew::game {

PlayerEventHandler* PlayerBehaviour::Player() const {
    if (PlayerEventHandler* cached = m_Player.Get()) return cached;
    m_Player = Ref<PlayerEventHandler>(GetComponentInParent<PlayerEventHandler>(true));
    return m_Player.Get();
}

} // namespace ew::game
