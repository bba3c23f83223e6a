/*
 * Both questions are answered from the creature's AISettings component, so an object without one
 * is no creature and sees nobody.
 */
#include "game/world/groups/CreatureSight.h"

#include "engine/core/SceneObject.h"
#include "game/world/ai/AISettings.h"

namespace ew::game {

bool IsCreature(const SceneObject& object) { return object.GetComponent<AISettings>() != nullptr; }

bool SeesPlayer(const SceneObject& creature) {
    const AISettings* settings = creature.GetComponent<AISettings>();
    return settings && settings->Detection().HasVisibleTarget();
}

} // namespace ew::game
