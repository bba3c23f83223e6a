#pragma once
// The phone's on-screen controls of the map scene: the look area behind everything, the movement
// stick bottom left, the action buttons bottom right, the inventory button top right and the
// crosshair. Each button holds the named input button of its name ("Attack", "Jump", "Interact",
// "Run", "Crouch", "Aim", "Inventory"), which is also the input handler's action it is bound to.
#include <string>
#include <vector>

namespace ew {
class OnScreenLookArea;
class OnScreenStick;
class Scene;
class SceneObject;
} // namespace ew

namespace ew::content {

// Object names, for bots and tests that press them.
inline constexpr const char* kLookAreaName = "Look Area";
inline constexpr const char* kStickName = "Movement Stick";
// The button object of an input button name: "Jump" -> "Jump Button".
std::string ControlButtonObject(const std::string& buttonName);
// The buttons in the order they are laid out.
std::vector<std::string> ControlButtonNames();

struct GameControls {
    SceneObject* root = nullptr;
    OnScreenStick* stick = nullptr;
    OnScreenLookArea* lookArea = nullptr;
};

// Builds the controls under parent (a node stretched over an interface canvas of 1280 x 720).
GameControls BuildGameControls(Scene& scene, SceneObject& parent);

} // namespace ew::content
