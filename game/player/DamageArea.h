#pragma once
// A trigger zone that hurts whatever lives inside it, every physics step, while it is active. The
// hurt is applied by the copy that owns the entity, which tells the others the new health; a copy
// that only sees someone else's entity in the zone leaves it alone.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/PhysicsListener.h"

namespace ew::game {

class DamageArea : public Component, public PhysicsListener {
public:
    bool Active = true;
    Vector2 m_DamagePerSecond{3.f, 5.f}; // the least and the most, drawn anew every step

protected:
    void OnTriggerStay(Collider& other) override;
};

} // namespace ew::game
