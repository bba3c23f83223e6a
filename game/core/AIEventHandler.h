#pragma once
// The event hub of an animal or cannibal: the entity hub plus the states its brain moves through.
#include "game/core/EntityEventHandler.h"

namespace ew::game {

class AIEventHandler : public EntityEventHandler {
public:
    Value<bool> IsHungry{false};
    Value<float> LastFedTime{0.f};
    Activity Patrol;
    Activity Chase;
    Activity Attack;
    Activity RunAway;

protected:
    // Activities warn into this device's log.
    void Awake() override;
};

} // namespace ew::game
