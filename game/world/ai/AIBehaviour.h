#pragma once
// Base of the components that work for a creature: they reach its AI hub through AI(), and know
// whether this device runs the creature (its owner) or only shows it.
#include "engine/core/Object.h"
#include "game/core/EntityBehaviour.h"

namespace ew::net {
class NetworkView;
}

namespace ew::game {

class AIEventHandler;

class AIBehaviour : public EntityBehaviour {
public:
    // The hub on this object or its nearest ancestor; a hub found is kept while it lives.
    AIEventHandler* AI() const;

    // True where the creature's brain, movement and senses run: on the copy whose network view is
    // this device's, and everywhere outside a room. The other copies only show the creature.
    bool IsOwningCopy() const;
    net::NetworkView* View() const;

private:
    mutable Ref<AIEventHandler> m_AI;
};

} // namespace ew::game
