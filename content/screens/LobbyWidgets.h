#pragma once
// The small widgets the lobby, the chat and the players list are built from: a node, a text
// label, a panel, a text button and a one-line input field. Each is found by the name it is given.
#include "engine/math/Color.h"
#include "engine/math/MathTypes.h"
#include "engine/ui/Text.h"

#include <string>

namespace ew {
class Button;
class InputField;
class SceneObject;
} // namespace ew

namespace ew::content {

inline constexpr Color kLobbyPanelColor{0.1f, 0.11f, 0.13f, 0.92f};
inline constexpr Color kLobbyButtonColor{0.24f, 0.27f, 0.3f, 1.f};
inline constexpr Color kLobbyAccentColor{0.93f, 0.55f, 0.18f, 1.f};

// A child node anchored at `anchor` (also its pivot), at `position` from it, of `size`.
SceneObject& UiNode(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size);
// A child that fills its parent.
SceneObject& UiFill(SceneObject& parent, const std::string& name);
Text& UiLabel(SceneObject& parent, const std::string& name, const std::string& text, Vector2 anchor, Vector2 position,
              Vector2 size, float fontSize = 20.f, TextAnchor alignment = TextAnchor::MiddleLeft);
// A panel background on the object (drawn as a rounded rectangle).
void UiPanel(SceneObject& object, const Color& color = kLobbyPanelColor);
Button& UiButton(SceneObject& parent, const std::string& name, const std::string& label, Vector2 anchor, Vector2 position,
                 Vector2 size, const Color& color = kLobbyButtonColor, float fontSize = 20.f);
// An input field with its text and a placeholder ("Placeholder") shown while it is empty.
InputField& UiInput(SceneObject& parent, const std::string& name, const std::string& placeholder, Vector2 anchor,
                    Vector2 position, Vector2 size, int characterLimit);

} // namespace ew::content
