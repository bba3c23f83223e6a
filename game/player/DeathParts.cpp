/*
 * Switches off whole objects first, then single components, then colliders, skipping references
 * that no longer resolve. Components and colliders are only disabled, so the objects that carry
 * them are not deactivated by that.
 */
#include "game/player/DeathParts.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

namespace ew::game {

void DisableForDeath(const std::vector<Ref<SceneObject>>& objects, const std::vector<Ref<Component>>& behaviours,
                     const std::vector<Ref<Collider>>& colliders) {
    for (const Ref<SceneObject>& o : objects)
        if (SceneObject* object = o.Get()) object->SetActive(false);
    for (const Ref<Component>& c : behaviours)
        if (Component* behaviour = c.Get()) behaviour->SetEnabled(false);
    for (const Ref<Collider>& c : colliders)
        if (Collider* collider = c.Get()) collider->SetEnabled(false);
}

} // namespace ew::game
