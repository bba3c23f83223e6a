#pragma once
// Scene 1, the island map every room plays on: the terrain with its trees, the rocks as solid
// ground, the spawn points, the game controller (tag "GameController", its scene view, the input
// manager with the game's axes), the main camera, the day and night, and the interface canvas
// with the inventory screen and the on-screen controls bound to the input handler.
#include "content/island/IslandMap.h"

namespace ew {
class Scene;
class SceneObject;
} // namespace ew

namespace ew::content {

inline constexpr const char* kGameControllerName = "GameController";
inline constexpr const char* kMainCameraName = "Main Camera";
// The spawn points let players appear within this radius of them.
inline constexpr float kSpawnSpace = 3.f;

void BuildMapScene(Scene& scene);
// The same on a map of one's own (tests build small ones).
void BuildMapScene(Scene& scene, const IslandMap& map);

} // namespace ew::content
