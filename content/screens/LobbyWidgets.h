#pragma once
// What the lobby, the chat and the players list add to the menu's widgets (MenuWidgets.h): nodes
// pinned to a side or corner of their parent, and a one-line input field with a placeholder.
#include "engine/math/MathTypes.h"

#include <string>

namespace ew {
class InputField;
class SceneObject;
} // namespace ew

namespace ew::content {

// Pins a node to `anchor` of its parent (also its pivot), `position` away from it; returns it.
SceneObject& Pin(SceneObject& node, Vector2 anchor, Vector2 position);
// An input field centred at `position`, with its text and a placeholder ("Placeholder") shown
// while it is empty; what is typed is never markup.
InputField& InputBox(SceneObject& parent, const std::string& name, const std::string& placeholder, Vector2 position,
                     Vector2 size, int characterLimit);

} // namespace ew::content
