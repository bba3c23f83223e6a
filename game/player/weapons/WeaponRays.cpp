/*
 * Finds what a weapon's ray strikes first, skipping colliders that belong to the firing body.
 */
#include "game/player/weapons/WeaponRays.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace ew::game {

bool RaycastPast(App& app, const Ray& ray, float maxDistance, LayerMask mask, const SceneObject* ignored,
                 RaycastHit& hit) {
    PhysicsWorld& physics = PhysicsWorld::Of(app);
    if (!ignored) return physics.Raycast(ray, hit, maxDistance, mask, QueryTriggers::Ignore);
    // The first candidate kept is the answer, so this relies on hits coming nearest first.
    for (const RaycastHit& candidate : physics.RaycastAll(ray, maxDistance, mask, QueryTriggers::Ignore)) {
        const SceneObject* object = candidate.object.Get();
        if (object && (object == ignored || object->GetTransform().IsChildOf(ignored->GetTransform()))) continue;
        hit = candidate;
        return true;
    }
    // On this path `hit` keeps its earlier contents.
    return false;
}

} // namespace ew::game
