#pragma once
// What the creature's actions share: the parts of the creature they work with, and turning it.
#include "engine/math/MathTypes.h"

namespace ew {
class NavMeshAgent;
class SceneObject;
} // namespace ew

namespace ew::game {

class AIBrain;
class AISettings;

namespace ai {

// Turns the creature about the vertical axis toward a point, by frame time x speed of the way.
void TurnToward(AIBrain& brain, const Vector3& target, float speed);
NavMeshAgent* AgentOf(AIBrain& brain);
// The position of an object, or of the creature while it has none.
Vector3 PositionOf(const SceneObject* object, AIBrain& brain);
double Now(const AIBrain& brain);

} // namespace ai
} // namespace ew::game
