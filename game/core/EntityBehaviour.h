#pragma once
// Base of the components that work for an entity: they reach their entity's hub through Entity().
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ew::game {

class EntityEventHandler;

// The base becomes the room service's behaviour base once it exists, for callbacks and the network view.
class EntityBehaviour : public Component {
public:
    // The hub on this object or, failing that, on the nearest ancestor. A hub found is kept; while
    // there is none (or the one kept was destroyed) every access looks again.
    EntityEventHandler* Entity() const;

private:
    mutable Ref<EntityEventHandler> m_Entity;
};

} // namespace ew::game
