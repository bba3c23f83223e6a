#pragma once
// Base of the components that work for an entity: they reach their entity's hub through Entity().
#include "engine/core/Object.h"
#include "net/client/NetworkService.h"

namespace ew::game {

class EntityEventHandler;

// A networked behaviour, so every entity behaviour hears the room service. Subclasses that override
// OnEnable or OnDisable call the base's.
class EntityBehaviour : public net::NetworkBehaviour {
public:
    // The hub on this object or, failing that, on the nearest ancestor. A hub found is kept; while
    // there is none (or the one kept was destroyed) every access looks again.
    EntityEventHandler* Entity() const;

private:
    mutable Ref<EntityEventHandler> m_Entity;
};

} // namespace ew::game
