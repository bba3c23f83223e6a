#pragma once
// One ray-cast hit as gameplay sees it: the object hit and the interactable on it, if any.
// Hubs hold it as shared_ptr; "none" is a null pointer.
#include "engine/core/Object.h"
#include "engine/physics/RaycastHit.h"

namespace ew {
class SceneObject;
}

namespace ew::game {

class InteractableObject;

class RaycastData {
public:
    explicit RaycastData(const RaycastHit& hit);

    bool ObjectIsInteractable = false;
    Ref<SceneObject> HitObject;
    // On the hit collider's object; none when it has none or it is disabled.
    Ref<game::InteractableObject> InteractableObject;
    RaycastHit HitInfo;
};

} // namespace ew::game
