// The character controller's sweeps, rays and way out of overlaps.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/CharacterController.h"
#include "engine/physics/detail/PhysicsHits.h"

namespace ew {

using detail::ClosestRay;
using detail::ClosestSweep;
using detail::ControllerFilter;
using detail::EntryOf;
using detail::FromBt;
using detail::MakeTransform;
using detail::PhysicsEntry;
using detail::ToBt;
using detail::UsableRay;

namespace {

// The deepest overlap of the controller's capsule with what it collides with, and the push out of it.
struct ControllerContacts final : btCollisionWorld::ContactResultCallback {
    ControllerContacts(const ControllerFilter& filter_, const btCollisionObject* probe_) : filter(filter_), probe(probe_) {}
    // Refusing an object here, before Bullet computes contacts for it, saves the narrowphase work.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o == probe) return false;
        auto* e = EntryOf(o);
        return e && filter.Wants(*e);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        float d = cp.getDistance();
        // A negative distance is overlap depth. Bullet can also report points that are merely
        // close, and those must not push.
        if (d >= 0.f) return 0;
        bool probeFirst = w0->getCollisionObject() == probe;
        auto* e = EntryOf(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject());
        // The pair can arrive in either order, so the other object and its index are taken from
        // whichever side is not the probe.
        if (!e || !filter.Take(*e, probeFirst ? index1 : index0)) return 0;
        // The normal points from B to A; the capsule is pushed along it when it is A.
        btVector3 n = probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        // Only the deepest point counts: distances of -0.01 and then -0.03 leave a push of 0.03
        // along the second normal. Adding up several points on one surface would push too far.
        if (-d > deepest) {
            deepest = -d;
            push = n * -d;
        }
        return 0;
    }
    ControllerFilter filter;
    const btCollisionObject* probe;
    float deepest = 0.f;
    btVector3 push{0, 0, 0};
};
} // namespace

bool PhysicsWorld::SweepController(const CharacterController& controller, const Vector3& fromCenter,
                                   const Vector3& delta, SweepHit& hit) {
    // Displacements shorter than about 1e-7 are refused because normalizing them below could
    // divide by zero. The caller's hit stays untouched on every false return.
    if (!controller.m_Entry || glm::dot(delta, delta) < 1e-14f) return false;
    m_Impl->Sync();
    PhysicsEntry& self = *controller.m_Entry;
    // The cast relies on the controller's shape being convex, the only kind Bullet can sweep.
    auto* shape = static_cast<btConvexShape*>(self.shape.get());
    const btVector3 direction = ToBt(glm::normalize(delta));
    ClosestSweep cb(ControllerFilter(*m_Impl, self, controller), &direction);
    btTransform from = MakeTransform(fromCenter, IdentityRotation());
    btTransform to = MakeTransform(fromCenter + delta, IdentityRotation());
    m_Impl->dynamics.convexSweepTest(shape, from, to, cb, 0.f);
    if (!cb.hit.collider) return false;
    btVector3 n = cb.hit.normal;
    if (n.length2() > 0.f) n.normalize();
    hit.point = FromBt(cb.point);
    hit.normal = FromBt(n);
    // The fraction covers the whole displacement: 0.25 of a delta 2 long is a distance of 0.5.
    hit.distance = cb.m_closestHitFraction * glm::length(delta);
    hit.collider = cb.hit.collider;
    hit.rigidBody = cb.hit.collider->AttachedRigidBody();
    return true;
}

bool PhysicsWorld::RaycastForController(const CharacterController& controller, const Ray& ray, float maxDistance,
                                        SweepHit& hit) {
    Vector3 dir;
    if (!controller.m_Entry || !UsableRay(ray, maxDistance, dir)) return false;
    m_Impl->Sync();
    ClosestRay cb(ControllerFilter(*m_Impl, *controller.m_Entry, controller));
    m_Impl->dynamics.rayTest(ToBt(ray.origin), ToBt(ray.origin + dir * maxDistance), cb);
    if (!cb.hit.collider) return false;
    btVector3 n = cb.hit.normal;
    if (n.length2() > 0.f) n.normalize();
    // The fraction must be scaled by the same maxDistance that set the ray's end point.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.point = ray.origin + dir * hit.distance;
    hit.normal = FromBt(n);
    hit.collider = cb.hit.collider;
    hit.rigidBody = cb.hit.collider->AttachedRigidBody();
    return true;
}

Vector3 PhysicsWorld::ResolveControllerPenetration(const CharacterController& controller, const Vector3& center) {
    if (!controller.m_Entry) return Vector3(0.f);
    m_Impl->Sync();
    PhysicsEntry& self = *controller.m_Entry;
    btCollisionObject probe;
    probe.setCollisionShape(self.shape.get());
    const ControllerFilter filter(*m_Impl, self, controller);
    Vector3 total(0.f);
    // Leaving one collider can mean entering another, so each pass tests again from the corrected
    // centre. Sunk 0.05 into a floor and 0.02 into a wall, the capsule is lifted, then moved
    // sideways, and the third pass finds nothing. After four passes some overlap may remain.
    for (int pass = 0; pass < 4; ++pass) {
        probe.setWorldTransform(MakeTransform(center + total, IdentityRotation()));
        ControllerContacts cb(filter, &probe);
        m_Impl->dynamics.contactTest(&probe, cb);
        if (cb.deepest <= 1e-5f) break;
        total += FromBt(cb.push);
    }
    return total;
}

} // namespace ew
