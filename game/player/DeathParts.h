#pragma once
// What a dead body does without: switched off by the player's and the creatures' death handlers.
#include "engine/core/Object.h"

#include <vector>

namespace ew {
class Collider;
class Component;
class SceneObject;
} // namespace ew

namespace ew::game {

void DisableForDeath(const std::vector<Ref<SceneObject>>& objects, const std::vector<Ref<Component>>& behaviours,
                     const std::vector<Ref<Collider>>& colliders);

} // namespace ew::game
