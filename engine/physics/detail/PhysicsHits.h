#pragma once
// How the physics sources read what Bullet's rays and sweeps struck: one resolution of a hit to
// the collider it names, filtered for a query (its layers, triggers if asked) or for a character
// controller (what it collides with), and the closest-hit callbacks built on it.
#include "engine/math/Ray.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>

namespace ew::detail {

// A query's ray, its direction made unit and its length capped; false for a ray that cannot be cast.
inline bool UsableRay(const Ray& ray, float& maxDistance, Vector3& direction) {
    float len = glm::length(ray.direction);
    if (!(len > 1e-8f) || !std::isfinite(len) || !std::isfinite(ray.origin.x + ray.origin.y + ray.origin.z)) return false;
    direction = ray.direction / len;
    if (std::isnan(maxDistance) || maxDistance <= 0.f) return false;
    maxDistance = std::min(maxDistance, kLongestRay);
    return true;
}

// What a query may hit: colliders on its layers, triggers if it asks for them, terrains through
// Bullet only where the query does not test them itself.
struct QueryFilter {
    LayerMask mask;
    bool triggers;
    bool bulletTerrains = true;

    bool Wants(const PhysicsEntry& e) const {
        return (bulletTerrains || !e.terrain) && PhysicsWorld::Impl::MayAccept(e, mask, triggers);
    }
    Collider* Take(const PhysicsEntry& e, int child) const { return PhysicsWorld::Impl::Accept(e, child, mask, triggers); }
};

// What a character controller collides with: no triggers, not itself, only colliders on layers
// its layer collides with and none it ignores.
struct ControllerFilter {
    ControllerFilter(const PhysicsWorld::Impl& impl_, const PhysicsEntry& self_, const Collider& controller_)
        : impl(impl_), self(self_), controller(controller_), layer(controller_.GetObject().Layer()) {}

    bool Wants(const PhysicsEntry& e) const {
        return &e != &self && !e.IsTrigger() && !(e.kind == EntryKind::Body && e.children.empty());
    }
    Collider* Take(const PhysicsEntry& e, int child) const {
        Collider* c = PhysicsWorld::Impl::ColliderAt(e, child);
        if (!c || !impl.world.Layers().Collide(layer, c->GetObject().Layer())) return nullptr;
        if (PhysicsWorld::Impl::IgnoresPair(&controller, c)) return nullptr;
        return c;
    }

    const PhysicsWorld::Impl& impl;
    const PhysicsEntry& self;
    const Collider& controller;
    int layer;
};

// One ray or sweep result, resolved.
struct ResolvedHit {
    Collider* collider = nullptr;
    int triangle = -1;         // the mesh or terrain triangle struck; -1 on other shapes
    btVector3 normal{0, 0, 0}; // in world space, not normalised
};

// The collider a result names (a body's compound child, or the entry's own collider), if the
// filter takes it, with the triangle and the normal in world space.
template <typename Filter>
bool ResolveHit(const Filter& filter, const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* shapeInfo,
                const btVector3& normal, bool normalInWorldSpace, ResolvedHit& out) {
    PhysicsEntry* e = EntryOf(object);
    int child = -1, triangle = -1;
    if (shapeInfo) (e->kind == EntryKind::Body ? child : triangle) = shapeInfo->m_triangleIndex;
    Collider* c = filter.Take(*e, child);
    if (!c) return false;
    out.collider = c;
    out.triangle = triangle;
    out.normal = normalInWorldSpace ? normal : object->getWorldTransform().getBasis() * normal;
    return true;
}

template <typename Filter>
bool ResolveHit(const Filter& filter, const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace, ResolvedHit& out) {
    return ResolveHit(filter, r.m_collisionObject, r.m_localShapeInfo, r.m_hitNormalLocal, normalInWorldSpace, out);
}

template <typename Filter>
bool ResolveHit(const Filter& filter, const btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace,
                ResolvedHit& out) {
    return ResolveHit(filter, r.m_hitCollisionObject, r.m_localShapeInfo, r.m_hitNormalLocal, normalInWorldSpace, out);
}

// The nearest hit of a ray that the filter takes. Back faces of meshes are not hit.
template <typename Filter>
struct ClosestRay final : btCollisionWorld::RayResultCallback {
    explicit ClosestRay(Filter filter_) : filter(std::move(filter_)) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return e && filter.Wants(*e);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        if (!ResolveHit(filter, r, normalInWorldSpace, hit)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        return r.m_hitFraction;
    }
    Filter filter;
    ResolvedHit hit;
};

// The first hit of a swept convex shape that the filter takes. With a direction, only surfaces
// the shape moves into stop it: one it grazes or moves away from does not.
template <typename Filter>
struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    explicit ClosestSweep(Filter filter_, const btVector3* movingAlong = nullptr)
        : filter(std::move(filter_)), hasDirection(movingAlong != nullptr),
          direction(movingAlong ? *movingAlong : btVector3(0, 0, 0)) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return e && filter.Wants(*e);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        ResolvedHit resolved;
        if (!ResolveHit(filter, r, normalInWorldSpace, resolved)) return m_closestHitFraction;
        if (hasDirection && resolved.normal.dot(direction) > -1e-4f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hit = resolved;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
    Filter filter;
    bool hasDirection;
    btVector3 direction;
    ResolvedHit hit;
    btVector3 point{0, 0, 0};
};

} // namespace ew::detail
