#pragma once
// One signed change of health with what caused it: the argument of a hub's ChangeHealth.
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

#include <utility>

namespace ew {
class Collider;
}

namespace ew::game {

class EntityEventHandler;

struct HealthEventData {
    explicit HealthEventData(float delta, Ref<EntityEventHandler> damager = {}, const Vector3& hitPoint = Vector3(0.f),
                             const Vector3& hitDirection = Vector3(0.f), float hitImpulse = 0.f)
        : Delta(delta), Damager(std::move(damager)), HitPoint(hitPoint), HitDirection(hitDirection),
          HitImpulse(hitImpulse) {}

    float Delta;                     // negative is damage, positive is healing
    Ref<EntityEventHandler> Damager; // who caused it, or none
    Vector3 HitPoint;
    Vector3 HitDirection;
    float HitImpulse;                // force for a rigid body at the hit point
    Ref<Collider> AffectedCollider;  // filled in by whoever knows the collider
};

} // namespace ew::game
