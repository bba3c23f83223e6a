#pragma once
// Weapon rays see past the body of the one who fires them (and never stop at triggers).
#include "engine/physics/PhysicsLayers.h"

namespace ew {
class App;
class SceneObject;
struct Ray;
struct RaycastHit;
} // namespace ew

namespace ew::game {

// The nearest hit within maxDistance on the mask whose collider is not under `ignored` (none
// ignores nothing).
bool RaycastPast(App& app, const Ray& ray, float maxDistance, LayerMask mask, const SceneObject* ignored,
                 RaycastHit& hit);

} // namespace ew::game
