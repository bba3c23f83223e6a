#pragma once
// The building pieces of the game: their templates ("Building/<name>" for previews and the menu,
// "Placement/<name>" for the network-instantiated placed piece), their sockets, costs and looks,
// and the scene part that builds with them (the preview engine, the player's builder, the
// building menu and the node placed pieces go under).
#include <string>
#include <vector>

namespace ew {
class App;
class Scene;
class SceneObject;
} // namespace ew

namespace ew::game {
class BuildingHelpers;
class BuildingMenu;
class PlayerBuilder;
} // namespace ew::game

namespace ew::content {

// The physics layer of placed pieces: the preview looks there for sockets.
inline constexpr int kBuildingLayer = 11;
inline constexpr const char* kBuildingLayerName = "Building";
// The scene view carrying PlacePieceRPC (the same on every device).
inline constexpr int kBuildingHelpersViewId = 20;
inline constexpr const char* kBuildingsNodeName = "Buildings";
inline constexpr float kBuildRange = 8.f;

// Names of the pieces built with a building plan, then of the placeable items' pieces.
std::vector<std::string> PlanPieceNames();
std::vector<std::string> PlaceablePieceNames();

// Registers both templates of every piece and names the building layer. Safe to call again.
void RegisterBuildingContent(App& app);

struct BuildingPart {
    game::BuildingHelpers* helpers = nullptr;
    game::PlayerBuilder* builder = nullptr;
    SceneObject* buildings = nullptr; // where placed pieces go
};
// The preview engine with its scene view and piece templates, the buildings node and the builder.
BuildingPart BuildBuildingPart(Scene& scene);

} // namespace ew::content
