#pragma once
// Base of everything the player can use by pointing the crosshair at it. The ray-cast manager calls
// these with the acting player's hub; by default they do nothing.
#include "net/client/NetworkService.h"

namespace ew::game {

class PlayerEventHandler;

// A networked behaviour: subclasses talk to other players through their object's network view.
// Subclasses that override OnEnable or OnDisable call the base's.
class InteractableObject : public net::NetworkBehaviour {
public:
    virtual void OnRaycastStart(PlayerEventHandler& player);
    virtual void OnRaycastUpdate(PlayerEventHandler& player);
    virtual void OnRaycastEnd(PlayerEventHandler& player);
    virtual void OnInteract(PlayerEventHandler& player);
    virtual void OnInteractHold(PlayerEventHandler& player);
};

} // namespace ew::game
