#pragma once
// The phone's on-screen controls of the map scene: the look area behind everything, the movement
// stick bottom left, the action buttons bottom right and the inventory button top right. Each
// button holds the named input button of its name ("Attack", "Jump", "Interact", "Run", "Crouch",
// "Aim", "Inventory"), which is also the input handler's action it is bound to.
#include "engine/math/Color.h"
#include "engine/math/MathTypes.h"

#include <string>
#include <vector>

namespace ew {
class OnScreenLookArea;
class OnScreenStick;
class Scene;
class SceneObject;
} // namespace ew
namespace ew::game {
class SetButtonsManager;
}

namespace ew::content {

// Object names, for bots and tests that press them.
inline constexpr const char* kLookAreaName = "Look Area";
inline constexpr const char* kStickName = "Movement Stick";
// The button object of an input button name: "Jump" -> "Jump Button".
std::string ControlButtonObject(const std::string& buttonName);
// The buttons in the order they are laid out.
std::vector<std::string> ControlButtonNames();

// One on-screen button as authored: its place on the canvas and its look. The control layout
// editor shows the same buttons, so a layout made there fits the game's.
struct ControlButtonLook {
    std::string name;  // the input button's name
    std::string label;
    Vector2 anchor;    // both anchors, and the pivot's place on the button
    Vector2 pivot;
    Vector2 position;  // anchored position: the default place
    Vector2 size;
    Color color;
    bool round = true;
};
// The buttons in the order they are laid out (and saved in a layout).
std::vector<ControlButtonLook> ControlButtonLooks();
// The button's object (image and label) under parent; the game gives it its input button.
SceneObject& BuildControlButton(Scene& scene, SceneObject& parent, const ControlButtonLook& look);

struct GameControls {
    SceneObject* root = nullptr;
    OnScreenStick* stick = nullptr;
    OnScreenLookArea* lookArea = nullptr;
    // Puts the buttons where the player's saved layout says, whenever they are shown.
    game::SetButtonsManager* layout = nullptr;
};

// Builds the controls under parent (a node stretched over an interface canvas of 1280 x 720).
GameControls BuildGameControls(Scene& scene, SceneObject& parent);

} // namespace ew::content
