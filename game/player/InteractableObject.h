#pragma once
// Base of everything the player can use by pointing the crosshair at it. The ray-cast manager calls
// these with the acting player's hub; by default they do nothing.
#include "engine/core/Component.h"

namespace ew::game {

class PlayerEventHandler;

// Will derive from the room service's behaviour base, for the network view its subclasses talk through.
class InteractableObject : public Component {
public:
    virtual void OnRaycastStart(PlayerEventHandler& player);
    virtual void OnRaycastUpdate(PlayerEventHandler& player);
    virtual void OnRaycastEnd(PlayerEventHandler& player);
    virtual void OnInteract(PlayerEventHandler& player);
    virtual void OnInteractHold(PlayerEventHandler& player);
};

} // namespace ew::game
