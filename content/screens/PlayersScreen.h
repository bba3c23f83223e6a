#pragma once
// The map scene's players list: a "Players" button at the top right opens a panel with the room's
// name, the count of players and one row per player (host marker, kick button for the master).
#include "engine/core/ObjectTemplates.h"

namespace ew {
class SceneObject;
}

namespace ew::game {
class ChatManager;
class PlayersList;
} // namespace ew::game

namespace ew::content {

inline constexpr const char* kPlayersButtonName = "Players Button";
inline constexpr const char* kPlayersPanelName = "Players Panel";
inline constexpr const char* kPlayersRowsName = "Players Rows";
inline constexpr const char* kKickButtonName = "Kick Button";

ObjectTemplate PlayerRowTemplate();

// Builds the list under the interface root (a node over a 1280 x 720 canvas); the panel starts closed.
game::PlayersList& BuildPlayersScreen(SceneObject& uiRoot, game::ChatManager& chat);

} // namespace ew::content
