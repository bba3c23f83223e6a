#include "game/player/PlayerInputHandler.h"

#include "game/core/PlayerEventHandler.h"

namespace ew::game {

void PlayerInputHandler::SetPlayer(PlayerEventHandler& player) { m_Player = Ref<PlayerEventHandler>(player); }

} // namespace ew::game
