#pragma once
// Turns the on-screen controls into the local player's hub traffic, every frame and per button.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ew::game {

class PlayerEventHandler;

class PlayerInputHandler : public Component {
public:
    // Called on every spawn of the local player.
    void SetPlayer(PlayerEventHandler& player);
    PlayerEventHandler* Player() const { return m_Player.Get(); }

protected:
    Ref<PlayerEventHandler> m_Player;
};

} // namespace ew::game
