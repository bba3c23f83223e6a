#pragma once
// The map scene's chat: the lines above the hotbar on the left, the input field under them. The
// chat carries its own scene view; its object is named kChatName, the input kChatInputName.
#include "engine/core/ObjectTemplates.h"

namespace ew {
class SceneObject;
namespace services {
class OnScreenKeyboard;
}
} // namespace ew

namespace ew::game {
class ChatManager;
}

namespace ew::content {

inline constexpr const char* kChatName = "Chat";
inline constexpr const char* kChatInputName = "Chat Input";
inline constexpr const char* kChatLinesName = "Chat Lines";

// One chat line: a text element that takes colour markup.
ObjectTemplate ChatLineTemplate();

// Builds the chat under the interface root (a node over a 1280 x 720 canvas).
game::ChatManager& BuildChatScreen(SceneObject& uiRoot, services::OnScreenKeyboard* keyboard);

} // namespace ew::content
