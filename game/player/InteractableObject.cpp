/*
 * Gives the interaction callbacks empty bodies, so a subclass overrides only those it reacts to.
 */
#include "game/player/InteractableObject.h"

namespace ew::game {

void InteractableObject::OnRaycastStart(PlayerEventHandler&) {}
void InteractableObject::OnRaycastUpdate(PlayerEventHandler&) {}
void InteractableObject::OnRaycastEnd(PlayerEventHandler&) {}
void InteractableObject::OnInteract(PlayerEventHandler&) {}
void InteractableObject::OnInteractHold(PlayerEventHandler&) {}

} // namespace ew::game
