#include "game/core/EntityBehaviour.h"

#include "engine/core/SceneObject.h"
#include "game/core/EntityEventHandler.h"

namespace ew::game {

EntityEventHandler* EntityBehaviour::Entity() const {
    if (EntityEventHandler* cached = m_Entity.Get()) return cached;
    // The hub belongs to the hierarchy whether or not its objects are active.
    m_Entity = Ref<EntityEventHandler>(GetComponentInParent<EntityEventHandler>(true));
    return m_Entity.Get();
}

} // namespace ew::game
