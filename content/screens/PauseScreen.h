#pragma once
// The pause screen of the map scene, opened by the "Pause Button" on the game screen: resume,
// leave the room (back to the menu) or quit. Objects: "Pause Screen", "Pause Button",
// "Resume Button", "Leave Button", "Quit Button".
namespace ew {
class SceneObject;
}
namespace ew::game {
class PauseManager;
}

namespace ew::content {

inline constexpr const char* kPauseScreenName = "Pause Screen";
inline constexpr const char* kPauseButtonName = "Pause Button";
inline constexpr const char* kResumeButtonName = "Resume Button";
inline constexpr const char* kLeaveButtonName = "Leave Button";
inline constexpr const char* kQuitButtonName = "Quit Button";

// Builds the closed screen under uiRoot (a node over the 1280 x 720 canvas) and its open button
// under buttonsParent. Returns the screen's object.
SceneObject& BuildPauseScreen(SceneObject& uiRoot, SceneObject& buttonsParent, game::PauseManager& pause);

} // namespace ew::content
