/*
 * Small helpers through which the actions reach the creature's transform, clock and nav agent.
 * They keep no state, and a creature without settings simply yields no agent, which callers have
 * to test for.
 */
#include "game/world/ai/actions/ActionSupport.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Rotation.h"
#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"

namespace ew::game::ai {

void TurnToward(AIBrain& brain, const Vector3& target, float speed) {
    Transform& self = brain.GetTransform();
    Vector3 direction = target - self.Position();
    // Without the height difference the creature stays upright when the target stands above or
    // below it.
    direction.y = 0.f;
    if (SqrMagnitude(direction) < 1e-8f) return; // standing on it: no way to face
    const Quaternion look = LookRotation(Normalized(direction));
    // A 0.02 s frame at speed 5 covers a tenth of the remaining angle, so the turn slows as it
    // closes in.
    self.SetRotation(Slerp(self.Rotation(), look, brain.Time().DeltaTime() * speed));
}

NavMeshAgent* AgentOf(AIBrain& brain) {
    AISettings* settings = brain.Settings();
    return settings ? settings->Movement().Agent() : nullptr;
}

Vector3 PositionOf(const SceneObject* object, AIBrain& brain) {
    return object ? object->GetTransform().Position() : brain.GetTransform().Position();
}

double Now(const AIBrain& brain) { return brain.Time().Time(); }

} // namespace ew::game::ai
