// Rays, sphere casts and overlaps.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/detail/PhysicsHits.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace ew {

using detail::ClosestRay;
using detail::ClosestSweep;
using detail::EntryKind;
using detail::EntryOf;
using detail::FromBt;
using detail::MakeTransform;
using detail::PhysicsEntry;
using detail::QueryFilter;
using detail::ResolvedHit;
using detail::ResolveHit;
using detail::ToBt;
using detail::UsableRay;

namespace {

// A ray against a terrain's triangles, walking the cells it crosses in order and stopping at the
// first it hits from above. Cells split as Bullet splits them: the diagonal runs from (x + 1, z)
// to (x, z + 1); triangle i of cell (x, z) has index 2 * (z * (resolution - 1) + x) + i.
bool RayTerrain(const PhysicsEntry& e, const Vector3& origin, const Vector3& dir, float maxT, float& tHit,
                Vector3& normal, int& triangle) {
    // Without heights there is nothing to hit; the output arguments are left as they were.
    if (e.heights.empty()) return false;
    const int res = e.heightResolution;
    const Vector2 cell = e.heightCell;
    const Vector3 size = e.heightSize;
    // The terrain is only offset, never rotated or scaled here, so dir and every t along the ray
    // mean the same in local space as in the world.
    const Vector3 o = origin - e.position;
    // Clip to the terrain's box.
    float t0 = 0.f, t1 = maxT;
    // The height range is widened a little so that a completely flat terrain still has a box with
    // some thickness and rounding does not lose its surface.
    const float lo[3] = {0.f, -1e-3f, 0.f}, hi[3] = {size.x, size.y + 1e-3f, size.z};
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these two faces never crosses them, and dividing by dir would give
        // infinity or NaN. It only matters whether the origin lies between them.
        if (std::abs(dir[axis]) < 1e-12f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
            continue;
        }
        // Entry and exit along this axis: with faces at 0 and 100, an origin at -10 and dir 0.5, a
        // is 20 and b is 220. A negative dir gives them in reverse, hence the swap.
        float a = (lo[axis] - o[axis]) / dir[axis], b = (hi[axis] - o[axis]) / dir[axis];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        // The stretches inside the three pairs of faces do not overlap, so the ray misses the box.
        if (t0 > t1) return false;
    }
    // Heights are stored row by row along x, so z picks the row. Both indices must stay within 0
    // to res - 1, which the clamped start cell and the exit test in the walk ensure.
    auto vertex = [&](int x, int z) {
        return Vector3(static_cast<float>(x) * cell.x, e.heights[static_cast<size_t>(z) * res + x],
                       static_cast<float>(z) * cell.y);
    };
    // One-sided ray and triangle test; t along the ray.
    auto hitTriangle = [&](const Vector3& a, const Vector3& b, const Vector3& c, float& t, Vector3& n) {
        // With the corner order used below, this cross product points up out of the terrain, so a
        // ray from underneath, or one parallel to the triangle, is dropped by the next test.
        Vector3 e1 = b - a, e2 = c - a;
        n = glm::cross(e1, e2);
        if (glm::dot(n, dir) >= 0.f) return false;
        Vector3 pv = glm::cross(dir, e2);
        float det = glm::dot(e1, pv);
        if (std::abs(det) < 1e-12f) return false;
        float inv = 1.f / det;
        // u and v are the hit's weights towards b and c. The point is inside the triangle when
        // neither is negative and their sum is at most 1. Note that n, and near the end t, are
        // written even when the test fails, so callers may use them only on success.
        Vector3 tv = o - a;
        float u = glm::dot(tv, pv) * inv;
        if (u < 0.f || u > 1.f) return false;
        Vector3 qv = glm::cross(tv, e1);
        float v = glm::dot(dir, qv) * inv;
        if (v < 0.f || u + v > 1.f) return false;
        t = glm::dot(e2, qv) * inv;
        // The small allowance at the start keeps a hit lying right where the ray enters the box,
        // which rounding could put just before t0.
        return t >= t0 - 1e-4f && t <= t1;
    };
    Vector3 p = o + dir * t0;
    // The clamp matters on the far edge: with cells 1 wide and res 5, an entry at x = 4 gives
    // index 4, but the last cell is 3.
    int ix = std::clamp(static_cast<int>(std::floor(p.x / cell.x)), 0, res - 2);
    int iz = std::clamp(static_cast<int>(std::floor(p.z / cell.y)), 0, res - 2);
    int stepX = dir.x > 0.f ? 1 : -1, stepZ = dir.z > 0.f ? 1 : -1;
    const float inf = std::numeric_limits<float>::infinity();
    // deltaX and deltaZ are the ray lengths between two cell borders, nextX and nextZ those from
    // the ray's origin to the next border. With cells 2 wide, o.x = 5, dir.x = 0.5 and ix = 2, the
    // next border is at 6, so nextX is 2 and deltaX is 4. An axis the ray does not move along gets
    // infinity and is never stepped.
    float deltaX = std::abs(dir.x) > 1e-12f ? cell.x / std::abs(dir.x) : inf;
    float deltaZ = std::abs(dir.z) > 1e-12f ? cell.y / std::abs(dir.z) : inf;
    float nextX = std::abs(dir.x) > 1e-12f
                      ? (static_cast<float>(ix + (stepX > 0 ? 1 : 0)) * cell.x - o.x) / dir.x
                      : inf;
    float nextZ = std::abs(dir.z) > 1e-12f
                      ? (static_cast<float>(iz + (stepZ > 0 ? 1 : 0)) * cell.y - o.z) / dir.z
                      : inf;
    // The steps keep their direction, so a walk visits fewer than 2 * res cells and leaves the
    // grid long before this limit. The limit only guarantees that the loop ends.
    for (int guard = 0; guard < 4 * res; ++guard) {
        Vector3 a = vertex(ix, iz), b = vertex(ix, iz + 1), c = vertex(ix + 1, iz), d = vertex(ix + 1, iz + 1);
        float best = inf, t;
        Vector3 n;
        int which = -1;
        // Both halves of the cell are tested and the nearer hit kept. Cells come in ray order and
        // each triangle lies inside its own cell, so the first cell with a hit holds the nearest
        // one.
        if (hitTriangle(a, b, c, t, n) && t < best) best = t, normal = n, which = 0;
        if (hitTriangle(c, b, d, t, n) && t < best) best = t, normal = n, which = 1;
        if (which >= 0) {
            // The allowance at the start can let through a slightly negative t, which must not
            // become a negative distance.
            tHit = std::max(best, 0.f);
            normal = glm::normalize(normal);
            // For res 5, cell (2, 1) and the second triangle this is 2 * (1 * 4 + 2) + 1 = 13.
            triangle = 2 * (iz * (res - 1) + ix) + which;
            return true;
        }
        // Step over whichever border comes first. If it lies beyond t1, the remaining ray is
        // outside the box or past maxT. A vertical ray has infinity for both and ends here after
        // one cell.
        if (nextX < nextZ) {
            if (nextX > t1) return false;
            ix += stepX;
            nextX += deltaX;
        } else {
            if (nextZ > t1) return false;
            iz += stepZ;
            nextZ += deltaZ;
        }
        if (ix < 0 || iz < 0 || ix > res - 2 || iz > res - 2) return false;
    }
    return false;
}

// Every collider a ray crosses that a query takes, with its nearest hit.
struct AllRays final : btCollisionWorld::RayResultCallback {
    struct Hit {
        Collider* collider;
        float fraction;
        btVector3 normal;
        int triangle;
    };
    explicit AllRays(const QueryFilter& filter_) : filter(filter_) {
        // Bullet then ignores triangles seen from behind, which matches the one-sided test in
        // RayTerrain.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return e && filter.Wants(*e);
    }
    // Every path returns m_closestHitFraction unchanged. Lowering it, as a nearest-hit callback
    // does, would make Bullet cut the ray short and lose the colliders behind.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ResolvedHit resolved;
        if (!ResolveHit(filter, r, normalInWorldSpace, resolved)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        Hit found{resolved.collider, r.m_hitFraction, resolved.normal, resolved.triangle};
        // The first hit on each collider.
        for (auto& h : hits)
            if (h.collider == found.collider) {
                // Bullet can report several triangles of one mesh, in no useful order: fractions
                // 0.6 and then 0.2 leave a single hit at 0.2.
                if (found.fraction < h.fraction) h = found;
                return m_closestHitFraction;
            }
        hits.push_back(found);
        return m_closestHitFraction;
    }
    QueryFilter filter;
    std::vector<Hit> hits;
};

// The distance is measured along ray.direction, so callers pass a ray rebuilt with the dir from
// UsableRay and not the one they were given. The collider must not be null, as its object and body
// are read from it.
void FillHit(RaycastHit& hit, Collider* c, const Ray& ray, float distance, const btVector3& normal, int triangle) {
    hit.point = ray.origin + ray.direction * distance;
    btVector3 n = normal;
    // A zero normal is passed on as zero; normalizing it would produce NaN.
    if (n.length2() > 0.f) n.normalize();
    hit.normal = FromBt(n);
    hit.distance = distance;
    hit.collider = Ref<Collider>(c);
    hit.object = Ref<SceneObject>(&c->GetObject());
    hit.rigidBody = Ref<RigidBody>(c->AttachedRigidBody());
    hit.triangleIndex = triangle;
}

} // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    Vector3 dir;
    if (!UsableRay(ray, maxDistance, dir)) return false;
    // Must come before the terrains and the Bullet world are read, or the query would see objects
    // where they used to be.
    m_Impl->Sync();
    bool hitTriggers = m_Impl->HitsTriggers(triggers);
    // Terrains first: the ground usually stops the ray early, and Bullet then looks only up to it.
    Collider* ground = nullptr;
    // Shrinks with each terrain hit, so a later terrain is searched only up to the nearest ground
    // so far.
    float groundT = maxDistance;
    Vector3 groundNormal(0.f);
    int groundTriangle = -1;
    for (PhysicsEntry* t : m_Impl->terrains) {
        if (!Impl::MayAccept(*t, mask, hitTriggers)) continue;
        float tHit;
        Vector3 n;
        int tri;
        if (RayTerrain(*t, ray.origin, dir, groundT, tHit, n, tri) && tHit <= groundT) {
            ground = t->collider;
            groundT = tHit;
            groundNormal = n;
            groundTriangle = tri;
        }
    }
    // Bullet normalizes the ray's direction from its two ends, so a ray starting right on the
    // ground still needs some length.
    float length = ground ? std::max(groundT, 1e-4f) : maxDistance;
    ClosestRay cb(QueryFilter{mask, hitTriggers, false});
    m_Impl->dynamics.rayTest(ToBt(ray.origin), ToBt(ray.origin + dir * length), cb);
    // The Bullet ray ended at the ground, so whatever it hit comes first. Its fraction is of the
    // shortened length: with ground at 12 and maxDistance 100, a fraction of 0.5 means 6, not 50.
    if (cb.hit.collider) {
        FillHit(hit, cb.hit.collider, Ray{ray.origin, dir}, cb.m_closestHitFraction * length, cb.hit.normal,
                cb.hit.triangle);
        return true;
    }
    if (!ground) return false;
    FillHit(hit, ground, Ray{ray.origin, dir}, groundT, ToBt(groundNormal), groundTriangle);
    return true;
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(ray, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    Vector3 dir;
    if (!UsableRay(ray, maxDistance, dir)) return out;
    m_Impl->Sync();
    bool hitTriggers = m_Impl->HitsTriggers(triggers);
    AllRays cb(QueryFilter{mask, hitTriggers, false});
    // Unlike in Raycast, the ray keeps its full length, because colliders behind the ground count
    // too.
    m_Impl->dynamics.rayTest(ToBt(ray.origin), ToBt(ray.origin + dir * maxDistance), cb);
    for (PhysicsEntry* t : m_Impl->terrains) {
        if (!Impl::MayAccept(*t, mask, hitTriggers)) continue;
        float tHit;
        Vector3 n;
        int tri;
        // Each terrain adds at most its first hit. The distance becomes a fraction of maxDistance
        // so that it sorts together with Bullet's hits: 25 out of 100 is 0.25.
        if (RayTerrain(*t, ray.origin, dir, maxDistance, tHit, n, tri))
            cb.hits.push_back({t->collider, tHit / maxDistance, ToBt(n), tri});
    }
    // Equal fractions are settled by order of entry, since std::sort promises nothing about the
    // order of equal elements.
    std::sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->Order() < b.collider->Order();
    });
    for (auto& h : cb.hits) {
        RaycastHit hit;
        FillHit(hit, h.collider, Ray{ray.origin, dir}, h.fraction * maxDistance, h.normal, h.triangle);
        out.push_back(hit);
    }
    return out;
}

bool PhysicsWorld::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, LayerMask mask,
                              QueryTriggers triggers) {
    Vector3 dir;
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones.
    if (!UsableRay(ray, maxDistance, dir) || !(radius > 0.f)) return false;
    m_Impl->Sync();
    btSphereShape sphere(radius);
    ClosestSweep cb(QueryFilter{mask, m_Impl->HitsTriggers(triggers)});
    btTransform from = MakeTransform(ray.origin, IdentityRotation());
    btTransform to = MakeTransform(ray.origin + dir * maxDistance, IdentityRotation());
    m_Impl->dynamics.convexSweepTest(&sphere, from, to, cb);
    if (!cb.hit.collider) return false;
    FillHit(hit, cb.hit.collider, Ray{ray.origin, dir}, cb.m_closestHitFraction * maxDistance, cb.hit.normal,
            cb.hit.triangle);
    // FillHit placed the point on the path of the sphere's centre, so it is replaced with the
    // sweep's own contact point. The distance stays the travel of the centre: a sphere of radius
    // 0.5 cast straight down from 10 above flat ground travels 9.5.
    hit.point = FromBt(cb.point);
    return true;
}

namespace {

// Finds which part of the triangle faces p, by the signs of projections onto its edges: first the
// corners and edges, then the inside. The order matters, as the last formula holds only once all
// the outer regions are ruled out.
Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    Vector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.f && d2 <= 0.f) return a;
    Vector3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.f && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    // Nearest to edge ab, at the share of the way that p projects to. For an edge 4 long and p
    // projecting 1 from a, d1 is 4 and d3 is -12, so the share is 4 / 16 = 0.25.
    if (vc <= 0.f && d1 >= 0.f && d3 <= 0.f) return a + ab * (d1 / (d1 - d3));
    Vector3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.f && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.f && d2 >= 0.f && d6 <= 0.f) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.f && (d4 - d3) >= 0.f && (d5 - d6) >= 0.f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // va, vb and vc are proportional to the weights of a, b and c; dividing by their sum makes
    // them add up to 1.
    float denom = 1.f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// A sphere against a terrain's triangles, split as Bullet splits each cell (the diagonal runs
// from (x + 1, z) to (x, z + 1)); much cheaper than Bullet's general path for this one case.
bool SphereTouchesTerrain(const PhysicsEntry& e, const Vector3& center, float radius) {
    if (e.heights.empty()) return false;
    Vector3 corner = e.position;
    Vector2 cell = e.heightCell;
    int res = e.heightResolution;
    Vector3 local = center - corner;
    // A cheap way out for spheres wholly above the highest or below the lowest possible height.
    if (local.y - radius > e.heightSize.y || local.y + radius < 0.f) return false;
    // Only cells under the sphere's extent are visited: with cells 2 wide, local.x = 5 and radius
    // 1.5, those are columns 1 to 3. Beside the terrain the clamped range is empty and the loops
    // do not run.
    int x0 = std::max(0, static_cast<int>(std::floor((local.x - radius) / cell.x)));
    int x1 = std::min(res - 2, static_cast<int>(std::floor((local.x + radius) / cell.x)));
    int z0 = std::max(0, static_cast<int>(std::floor((local.z - radius) / cell.y)));
    int z1 = std::min(res - 2, static_cast<int>(std::floor((local.z + radius) / cell.y)));
    float r2 = radius * radius;
    auto vertex = [&](int x, int z) {
        return Vector3(static_cast<float>(x) * cell.x, e.heights[static_cast<size_t>(z) * res + x],
                       static_cast<float>(z) * cell.y);
    };
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            Vector3 a = vertex(x, z), b = vertex(x, z + 1), c = vertex(x + 1, z), d = vertex(x + 1, z + 1);
            // The terrain is a surface here, not a solid: the sphere touches when the nearest
            // point of a triangle is within its radius.
            Vector3 p = ClosestPointOnTriangle(local, a, b, c);
            if (glm::dot(p - local, p - local) <= r2) return true;
            p = ClosestPointOnTriangle(local, c, b, d);
            if (glm::dot(p - local, p - local) <= r2) return true;
        }
    return false;
}

// Contacts farther apart than this are not overlaps.
constexpr float kOverlapSlack = 1e-4f;

// A sphere against a lone box or sphere, answered as Bullet's narrowphase would answer it: a box
// is its core (half extents less the margin) grown by the margin, so its edges are rounded by the
// margin. None for the shapes left to Bullet.
std::optional<bool> SphereTouchesShape(const PhysicsEntry& e, const Vector3& center, float radius) {
    // nullopt means "not answered here", which is different from false, "does not touch".
    if (e.kind == EntryKind::Body || e.terrain) return std::nullopt;
    const btCollisionShape* shape = e.object->getCollisionShape();
    const btTransform& pose = e.object->getWorldTransform();
    const btVector3 c = ToBt(center);
    switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const auto* box = static_cast<const btBoxShape*>(shape);
        // In the box's own frame its faces line up with the axes, so a rotated box needs no
        // special handling.
        const btVector3 local = pose.invXform(c);
        const btVector3& core = box->getImplicitShapeDimensions();
        // How far the centre lies beyond the core on each axis, zero when within it. With a core
        // of 0.46, a margin of 0.04 and a sphere of radius 0.7 centred at x = 1.2, that is 0.74
        // against a reach of 0.7401: touching.
        btVector3 outside(std::max(std::fabs(local.x()) - core.x(), btScalar(0)),
                          std::max(std::fabs(local.y()) - core.y(), btScalar(0)),
                          std::max(std::fabs(local.z()) - core.z(), btScalar(0)));
        const float reach = radius + box->getMargin() + kOverlapSlack;
        return outside.length2() <= reach * reach;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        const float reach = radius + static_cast<const btSphereShape*>(shape)->getRadius() + kOverlapSlack;
        return (pose.getOrigin() - c).length2() <= reach * reach;
    }
    default: return std::nullopt;
    }
}

// Every collider that touches a probe shape, found by walking the broadphase once: triggers are
// dropped on their proxy when the query leaves them out (most of a built-up world is socket
// triggers, and reading their objects is what costs), a sphere probe answers lone boxes and
// spheres itself, and Bullet's narrowphase takes the rest.
struct OverlapCollect final : btBroadphaseAabbCallback, btCollisionWorld::ContactResultCallback {
    struct SphereProbe {
        Vector3 center;
        float radius;
    };

    OverlapCollect(btCollisionWorld& world_, btCollisionObject& probe_, const QueryFilter& filter_, bool stopAtFirst_)
        : world(world_), probe(probe_), filter(filter_), stopAtFirst(stopAtFirst_) {}

    bool process(const btBroadphaseProxy* proxy) override {
        // Once one hit is enough, the remaining proxies are passed over before their objects are
        // read.
        if (stopAtFirst && !found.empty()) return false;
        if (!filter.triggers && proxy->m_collisionFilterGroup == detail::kTriggerGroup) return true;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o == &probe || std::find(skip.begin(), skip.end(), o) != skip.end()) return true;
        auto* e = EntryOf(o);
        if (!e || !filter.Wants(*e)) return true;
        if (sphere) {
            // This asks whether there is an answer, not whether it is yes. A plain "does not
            // touch" also ends here without going to Bullet.
            if (const std::optional<bool> touches = SphereTouchesShape(*e, sphere->center, sphere->radius)) {
                // One proxy per entry: nothing found here is found twice.
                if (Collider* c = *touches ? filter.Take(*e, -1) : nullptr) found.push_back(c);
                return true;
            }
        }
        // Bullet calls addSingleResult below for the contacts it finds, possibly several times for
        // one object.
        world.contactPairTest(&probe, o, *this);
        return true;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // A positive distance is a gap between the shapes; up to the slack it still counts as
        // touching.
        if (cp.getDistance() > kOverlapSlack) return 0;
        bool probeFirst = w0->getCollisionObject() == &probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        int index = probeFirst ? index1 : index0;
        auto* e = EntryOf(other);
        if (!e) return 0;
        // Only a body passes the contact's index on to Take; the other kinds use -1, as the sphere
        // shortcut does.
        Collider* c = filter.Take(*e, e->kind == EntryKind::Body ? index : -1);
        // Several contact points on one collider must give one entry in the list.
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }

    btCollisionWorld& world;
    btCollisionObject& probe;
    QueryFilter filter;
    bool stopAtFirst;
    std::optional<SphereProbe> sphere;
    std::vector<Collider*> found;
    std::vector<const btCollisionObject*> skip; // already answered without Bullet
};

std::vector<Collider*> Overlap(PhysicsWorld::Impl& impl, btCollisionShape& shape, const Vector3& center,
                               const Quaternion& rotation, LayerMask mask, bool triggers, bool stopAtFirst) {
    // The probe lives only for this call and is never added to the world; it borrows the caller's
    // shape.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(MakeTransform(center, rotation));
    const QueryFilter filter{mask, triggers};
    OverlapCollect cb(impl.dynamics, probe, filter, stopAtFirst);
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        float radius = static_cast<btSphereShape&>(shape).getRadius();
        cb.sphere = OverlapCollect::SphereProbe{center, radius};
        // For a sphere, terrains are answered before the broadphase walk. Each goes on the skip
        // list even when the filter refuses it, so that process does not look at it again.
        for (PhysicsEntry* t : impl.terrains) {
            cb.skip.push_back(t->object.get());
            if (!filter.Wants(*t)) continue;
            if (SphereTouchesTerrain(*t, center, radius)) cb.found.push_back(t->collider);
            // Leaving unsorted is fine, since the list holds a single collider at this point.
            if (stopAtFirst && !cb.found.empty()) return cb.found;
        }
    }
    btVector3 lo, hi;
    shape.getAabb(probe.getWorldTransform(), lo, hi);
    impl.broadphase.aabbTest(lo, hi, cb);
    // The broadphase visits objects in an order that depends on its tree, so sorting is what keeps
    // the promised order of entry.
    std::sort(cb.found.begin(), cb.found.end(), [](Collider* a, Collider* b) { return a->Order() < b->Order(); });
    return cb.found;
}
} // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) {
    // One test covers three coordinates: a NaN or infinity in any of them makes the sum NaN or
    // infinite.
    if (!(radius > 0.f) || !std::isfinite(center.x + center.y + center.z)) return {};
    m_Impl->Sync();
    btSphereShape sphere(radius);
    return Overlap(*m_Impl, sphere, center, IdentityRotation(), mask, m_Impl->HitsTriggers(triggers), false);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                                const Quaternion& rotation, LayerMask mask, QueryTriggers triggers) {
    // Negative half extents count as positive, but a box flat on any axis finds nothing.
    Vector3 half = glm::abs(halfExtents);
    if (!(std::min({half.x, half.y, half.z}) > 0.f) || !std::isfinite(center.x + center.y + center.z)) return {};
    m_Impl->Sync();
    btBoxShape box(ToBt(half));
    // The margin must stay smaller than the box, or no core would be left. Half extents of 0.5 get
    // 0.04, while a smallest half extent of 0.02 gets 0.01 and keeps a core of 0.01.
    box.setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
    return Overlap(*m_Impl, box, center, glm::normalize(rotation), mask, m_Impl->HitsTriggers(triggers), false);
}

bool PhysicsWorld::CheckSphere(const Vector3& center, float radius, LayerMask mask, QueryTriggers triggers) {
    if (!(radius > 0.f) || !std::isfinite(center.x + center.y + center.z)) return false;
    m_Impl->Sync();
    btSphereShape sphere(radius);
    // The final true stops the collecting at the first collider, as only its existence matters.
    return !Overlap(*m_Impl, sphere, center, IdentityRotation(), mask, m_Impl->HitsTriggers(triggers), true).empty();
}

Ray PhysicsWorld::ViewportRay(const Camera& camera, const Vector2& viewportPoint) {
    return camera.ViewportPointToRay(Vector3(viewportPoint, 0.f));
}

bool PhysicsWorld::RaycastFromViewport(const Camera& camera, const Vector2& viewportPoint, RaycastHit& hit,
                                       float maxDistance, LayerMask mask, QueryTriggers triggers) {
    return Raycast(ViewportRay(camera, viewportPoint), hit, maxDistance, mask, triggers);
}

} // namespace ew
