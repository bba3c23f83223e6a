#pragma once
// The map screen of the map scene: the island drawn from its heightmap (sea, sand, grass, forest,
// rock) at the map's scale, the player's arrow and the home icons of the player's sleeping bags,
// opened by the "Map Button" on the game screen and closed by "Map Close". Objects: "Map Screen",
// "Map Picture", "Map Arrow", "Home" (each icon).
#include "engine/core/ObjectTemplates.h"
#include "engine/math/MathTypes.h"

namespace ew {
class SceneObject;
}
namespace ew::game {
class MapManager;
class PauseManager;
} // namespace ew::game

namespace ew::content {

struct IslandMap;

inline constexpr const char* kMapScreenName = "Map Screen";
inline constexpr const char* kMapPictureName = "Map Picture";
inline constexpr const char* kMapArrowName = "Map Arrow";
inline constexpr const char* kHomeIconName = "Home";
inline constexpr const char* kMapButtonName = "Map Button";
inline constexpr const char* kMapCloseName = "Map Close";

struct MapScreen {
    SceneObject* canvas = nullptr; // shown while the map is open
    game::MapManager* manager = nullptr;
};

// One home icon, anchored at the picture's point of the world origin (a fraction of the picture).
ObjectTemplate HomeIconTemplate(Vector2 originAnchor);

// Builds the closed screen under uiRoot (a node over the 1280 x 720 canvas) and its open button
// under buttonsParent; the pause manager freezes the game while it is open.
MapScreen BuildMapScreen(SceneObject& uiRoot, SceneObject& buttonsParent, const IslandMap& map,
                         game::PauseManager& pause);

} // namespace ew::content
