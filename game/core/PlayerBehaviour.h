#pragma once
// Base of the components that work for a player: Player() is the player hub, found as Entity() is.
#include "game/core/EntityBehaviour.h"

namespace ew::game {

class PlayerEventHandler;

class PlayerBehaviour : public EntityBehaviour {
public:
    // Kept once found; looked up again while there is none.
    PlayerEventHandler* Player() const;

private:
    mutable Ref<PlayerEventHandler> m_Player;
};

} // namespace ew::game
