#pragma once
// The building menu on screen and the build-mode controls: a ring of categories with their piece
// buttons in a window, a close button, and the "Place" and "Exit" buttons shown while a piece is
// being placed.
namespace ew {
class Scene;
class SceneObject;
} // namespace ew

namespace ew::game {
class BuildingHelpers;
class BuildingMenu;
} // namespace ew::game

namespace ew::content {

inline constexpr const char* kBuildButtonsName = "BuildButtons";
inline constexpr const char* kBuildingMenuName = "BuildingMenu";
inline constexpr const char* kBuildingCloseButtonName = "BuildingCloseButton";
// The build-mode turn buttons (the names of their on-screen buttons; objects are "<name> Button")
// and the input axis they move, which the player's input reads into the builder's turn.
inline constexpr const char* kTurnLeftButtonName = "TurnLeft";
inline constexpr const char* kTurnRightButtonName = "TurnRight";
inline constexpr const char* kRotateObjectAxis = "Rotate Object";

struct BuildingScreen {
    game::BuildingMenu* menu = nullptr;
    SceneObject* buildButtons = nullptr; // bind its buttons to the input handler
};

// Under the interface root; controlButtons and hotbar are the groups the menu hides and shows.
BuildingScreen BuildBuildingScreen(Scene& scene, SceneObject& root, SceneObject& controlButtons, SceneObject& hotbar,
                                   const game::BuildingHelpers& helpers);

// Object names of the buttons, for the bot and tests.
const char* CategoryButtonName(int index);
// "Piece <name>".
inline constexpr const char* kPieceButtonPrefix = "Piece ";

} // namespace ew::content
