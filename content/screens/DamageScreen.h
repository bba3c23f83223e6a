#pragma once
// The local player's damage screen on the map's interface: the blood-red flash over the whole
// view, the hit-direction marker around the crosshair and the respawn countdown. Nothing of it
// takes the pointer. Objects: "Damage Screen", "Blood Screen", "Hit Indicator", "Respawn Timer".
namespace ew {
class SceneObject;
}
namespace ew::game {
class DamageGUI;
}

namespace ew::content {

inline constexpr const char* kDamageScreenName = "Damage Screen";
inline constexpr const char* kRespawnTimerName = "Respawn Timer";

// Builds the screen under parent (a node stretched over an interface canvas).
game::DamageGUI& BuildDamageScreen(SceneObject& parent);

} // namespace ew::content
