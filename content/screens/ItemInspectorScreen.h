#pragma once
// The item panel of the inventory screen, beside the inventory grid: the tapped item's name,
// descriptions, icon, durability and magazine, and the Consume, Dismantle and Drop buttons.
namespace ew {
class SceneObject;
}

namespace ew::game {
class ItemInspector;
}

namespace ew::content {

inline constexpr const char* kItemPanelName = "ItemPanel";
inline constexpr const char* kConsumeButtonName = "ConsumeButton";
inline constexpr const char* kDismantleButtonName = "DismantleButton";
inline constexpr const char* kDropButtonName = "DropButton";

// Builds the panel under the interface root, before the root wakes.
game::ItemInspector& BuildItemInspector(SceneObject& root);

} // namespace ew::content
