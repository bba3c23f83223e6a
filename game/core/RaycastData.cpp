/*
 * Turns a raw physics hit into gameplay data, settling once, at construction, whether the hit
 * object carries an enabled interactable.
 */
#include "game/core/RaycastData.h"

#include "engine/core/SceneObject.h"
#include "game/player/InteractableObject.h"

namespace ew::game {

RaycastData::RaycastData(const RaycastHit& hit) : HitObject(hit.object), HitInfo(hit) {
    if (SceneObject* object = HitObject.Get()) {
        auto* interactable = object->GetComponent<game::InteractableObject>();
        // A disabled interactable counts as absent, so ObjectIsInteractable stays false for it.
        if (interactable && interactable->Enabled()) InteractableObject = Ref<game::InteractableObject>(interactable);
    }
    ObjectIsInteractable = static_cast<bool>(InteractableObject);
}

} // namespace ew::game
