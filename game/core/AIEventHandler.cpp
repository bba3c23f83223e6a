/*
 * Wakes the entity hub, then hands its log to four activities.
 */
#include "game/core/AIEventHandler.h"

namespace ew::game {

void AIEventHandler::Awake() {
    EntityEventHandler::Awake();
    for (Activity* a : {&Patrol, &Chase, &Attack, &RunAway}) a->SetLog(&GetLog());
}

} // namespace ew::game
