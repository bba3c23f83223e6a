/*
 * Searches at intervals for players around the creature and keeps two lists: those visible in the
 * latest search, and those remembered as targets. A player joins the second by being visible once,
 * and leaves it when a search no longer finds it in the sphere or its object is gone. The brain's
 * kPlayerInSight follows the remembered list, so it stays true while a known player stands behind
 * cover nearby. References in both lists can go empty between searches, so the queries test each
 * one.
 */
#include "game/world/ai/EntityDetection.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Ray.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/PlayerEventHandler.h"
#include "game/world/ai/AIBrain.h"

#include <algorithm>

namespace ew::game {

namespace {
bool Contains(const std::vector<Ref<SceneObject>>& list, const SceneObject* object) {
    return std::any_of(list.begin(), list.end(), [&](const Ref<SceneObject>& r) { return r.Get() == object; });
}
} // namespace

bool EntityDetection::HasTarget() const {
    return std::any_of(m_StillInRangeTargets.begin(), m_StillInRangeTargets.end(),
                       [](const Ref<SceneObject>& r) { return r.Get() != nullptr; });
}

bool EntityDetection::HasVisibleTarget() const {
    return std::any_of(m_VisibleTargets.begin(), m_VisibleTargets.end(),
                       [](const Ref<SceneObject>& r) { return r.Get() != nullptr; });
}

void EntityDetection::Update(AIBrain& brain) {
    SceneObject* self = m_Transform.Get();
    if (!self || m_TargetSearchDelay == 0.f) return;
    const double now = brain.Time().Time();
    if (now - m_LastTargetFindTime < m_TargetSearchDelay) return;

    const Transform& body = self->GetTransform();
    const Vector3 position = body.Position();
    const Transform& eyes = m_Eyes ? m_Eyes->GetTransform() : body;
    const Vector3 eyePosition = eyes.Position();
    const Vector3 eyeForward = eyes.Forward();
    // The division is between integers: 120 gives 60 degrees to each side, and so does 121.
    const float halfAngle = static_cast<float>(m_ViewAngle / 2); // whole degrees, as authored

    PhysicsWorld& physics = PhysicsWorld::Of(brain.GetApp());
    const std::vector<Collider*> inSphere =
        physics.OverlapSphere(position, static_cast<float>(m_ViewRadius), m_SpotMask);

    m_VisibleTargets.clear();
    for (Collider* collider : inSphere) {
        SceneObject& target = collider->GetObject();
        if (!target.GetComponent<PlayerEventHandler>()) continue;
        const Vector3 targetPosition = target.GetTransform().Position();
        const Vector3 aim = targetPosition + Vector3(0.f, kAimHeight, 0.f);
        const Vector3 direction = Normalized(aim - eyePosition);
        bool visible;
        // Inside the cone a clear ray to the aim point decides, even at 2 m. Outside it only the
        // distance between the two positions counts, and no ray is cast.
        if (Angle(eyeForward, direction) < halfAngle)
            visible = !physics.Raycast(Ray{eyePosition, direction}, Distance(eyePosition, aim), m_ObstacleMask);
        else
            visible = Distance(targetPosition, position) < kCloseSightDistance;
        if (visible) m_VisibleTargets.emplace_back(target);
    }

    // A target once seen is kept while it stays within the sphere, seen or not.
    for (Collider* collider : inSphere) {
        SceneObject* target = &collider->GetObject();
        // Testing the remembered list as well keeps it free of duplicates: an object with two
        // colliders in the sphere can be listed twice as visible but is remembered once.
        if (Contains(m_VisibleTargets, target) && !Contains(m_StillInRangeTargets, target))
            m_StillInRangeTargets.emplace_back(*target);
    }
    std::erase_if(m_StillInRangeTargets, [&](const Ref<SceneObject>& kept) {
        const SceneObject* target = kept.Get();
        return !target || std::none_of(inSphere.begin(), inSphere.end(),
                                       [&](const Collider* c) { return &c->GetObject() == target; });
    });

    m_LastTargetFindTime = now;
    StateData::OverrideValue(WorldState::kPlayerInSight, HasTarget(), brain.WorldState());
}

SceneObject* EntityDetection::GetClosestTarget() const {
    SceneObject* first = nullptr;
    SceneObject* closest = nullptr;
    float closestDistance = static_cast<float>(m_ViewRadius);
    const SceneObject* self = m_Transform.Get();
    int live = 0;
    for (const Ref<SceneObject>& r : m_StillInRangeTargets) {
        SceneObject* target = r.Get();
        if (!target) continue;
        ++live;
        if (!first) first = target;
        if (!self) continue;
        const float d = Distance(target->GetTransform().Position(), self->GetTransform().Position());
        if (d < closestDistance) {
            closestDistance = d;
            closest = target;
        }
    }
    // With a single live target its distance does not matter. With two at 2.5 m and 1.2 m and a
    // radius of 3, the second is returned. If none is nearer than the radius, as when only the
    // edge of a collider reaches into the sphere, the first live one is.
    if (live > 1 && closest) return closest;
    return first;
}

} // namespace ew::game
