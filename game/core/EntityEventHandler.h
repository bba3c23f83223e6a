#pragma once
// The event hub of anything that lives or can be damaged. It only owns its primitives; the entity's
// components answer them. Members are never replaced, so others may keep references to them.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "game/core/Events.h"
#include "game/core/HealthEventData.h"

namespace ew::game {

class EntityEventHandler : public Component {
public:
    Value<float> Health{100.f};
    Attempt<HealthEventData> ChangeHealth;
    Value<bool> IsGrounded{true};
    Value<Vector3> Velocity{Vector3(0.f)};
    Message<float> Land; // absolute vertical speed at impact
    Message<> Death;
    Message<> Respawn;
};

} // namespace ew::game
