/*
 * Extends the base hub's wake-up by handing this component's log to the player's activities.
 */
#include "game/core/PlayerEventHandler.h"

namespace ew::game {

void PlayerEventHandler::Awake() {
    EntityEventHandler::Awake();
    // An Activity added to this hub needs an entry in this list to get the log.
    for (Activity* a : {&Sleep, &Walk, &SelectBuildable, &Run, &Crouch, &Jump, &Aim}) a->SetLog(&GetLog());
}

} // namespace ew::game
