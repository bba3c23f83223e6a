#pragma once
// Small builders of the menu's look: panels, labels and buttons on the menu canvas. Shared by the
// menu scene and the screens it hosts, so every menu screen looks alike.
#include "engine/math/Color.h"
#include "engine/math/MathTypes.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>

namespace ew {
class Button;
class Image;
class SceneObject;
class Slider;
} // namespace ew

namespace ew::content::menu {

inline constexpr Color kPanelColor{0.10f, 0.12f, 0.15f, 0.94f};
inline constexpr Color kButtonColor{0.86f, 0.42f, 0.16f, 1.f};
inline constexpr Color kQuietButtonColor{0.28f, 0.32f, 0.38f, 1.f};
inline constexpr Color kTextColor{0.94f, 0.93f, 0.90f, 1.f};

// A node under `parent`, anchored at its centre, at `position` with `size`.
SceneObject& Node(SceneObject& parent, const std::string& name, Vector2 position, Vector2 size);
// A node stretched over all of `parent`.
SceneObject& FullNode(SceneObject& parent, const std::string& name);
// A node with a plain coloured image.
SceneObject& Panel(SceneObject& parent, const std::string& name, Vector2 position, Vector2 size,
                   const Color& color = kPanelColor);
Text& Label(SceneObject& parent, const std::string& name, const std::string& text, Vector2 position, Vector2 size,
            float fontSize = 20.f, TextAnchor anchor = TextAnchor::MiddleCenter);
// A button with a centred label; `onClick` is its first click action.
Button& TextButton(SceneObject& parent, const std::string& name, const std::string& label, Vector2 position,
                   Vector2 size, std::function<void()> onClick, const Color& color = kButtonColor);

// A horizontal slider of whole numbers from min to max: a bar, its fill and a round handle.
Slider& SliderBar(SceneObject& parent, const std::string& name, Vector2 position, Vector2 size, float min, float max);

} // namespace ew::content::menu
