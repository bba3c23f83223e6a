#pragma once
// Bullet's side of a device's physics world, shared by the physics sources: the entries, the
// dynamics world, the pair filter and the touching pairs between steps. Nothing else includes it.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsListener.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/PhysicsEntry.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace ew::detail {

// Rays asked to go on forever stop here: Bullet measures hits as a fraction of the ray, and a
// longer ray loses precision.
inline constexpr float kLongestRay = 4000.f;
// Solid contacts closer than this count as touching.
inline constexpr float kTouchDistance = 0.01f;
// Collision filter groups of the broadphase proxies (pairing goes by the world's own filter, so
// the groups are free): a query that leaves triggers out drops them on the proxy.
inline constexpr int kSolidGroup = 1;
inline constexpr int kTriggerGroup = 2;

inline PhysicsEntry* EntryOf(const btCollisionObject* object) {
    return object ? static_cast<PhysicsEntry*>(object->getUserPointer()) : nullptr;
}

inline btTransform MakeTransform(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

inline Vector3 AbsScale(const Vector3& s) { return glm::abs(s); }

inline float MaxComponent(const Vector3& v) { return std::max({v.x, v.y, v.z}); }

inline bool SamePose(const PhysicsEntry& e, const Vector3& p, const Quaternion& q, const Vector3& s) {
    return e.position == p && e.rotation == q && e.scale == s;
}

// The object whose transform an entry follows.
inline SceneObject& OwnerOf(const PhysicsEntry& e) {
    if (e.kind == EntryKind::Body) return static_cast<Component*>(e.body)->GetObject();
    return e.collider->GetObject();
}

inline Matrix4 PoseMatrix(const Vector3& p, const Quaternion& q) {
    return glm::translate(Matrix4(1.f), p) * glm::mat4_cast(q);
}

} // namespace ew::detail

namespace ew {

struct PhysicsWorld::Impl final : btOverlapFilterCallback {
    using PhysicsEntry = detail::PhysicsEntry;
    using EntryKind = detail::EntryKind;

    explicit Impl(PhysicsWorld& owner)
        : world(owner), dispatcher(&configuration),
          dynamics(&dispatcher, &broadphase, &solver, &configuration) {
        dynamics.getPairCache()->setOverlapFilterCallback(this);
        dynamics.setGravity(detail::ToBt(owner.m_Gravity));
        dynamics.setForceUpdateAllAabbs(false);
    }

    ~Impl() override {
        for (auto& e : entries) RemoveFromWorld(*e);
    }

    // Broadphase pairs: only pairs that can ever produce a contact or an event.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = detail::EntryOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        auto* b = detail::EntryOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        return PairWanted(*a, *b);
    }

    bool IsDynamicBody(const PhysicsEntry& e) const {
        return e.kind == EntryKind::Body && !e.body->IsKinematic();
    }
    // Bodies, kinematic ones included, triggers on bodies and controllers.
    bool IsMoving(const PhysicsEntry& e) const {
        return e.kind == EntryKind::Body || e.kind == EntryKind::Controller || (e.IsTrigger() && e.body);
    }
    bool PairWanted(const PhysicsEntry& a, const PhysicsEntry& b) const {
        if (&a == &b) return false;
        if (!IsMoving(a) && !IsMoving(b)) return false;
        if (a.IsTrigger() || b.IsTrigger()) {
            // A trigger does not report its own body's colliders.
            if (a.body && a.body == b.body) return false;
        } else if (!IsDynamicBody(a) && !IsDynamicBody(b)) {
            return false;
        }
        if (!world.m_Layers.Collide(LayerOf(a), LayerOf(b))) return false;
        return !Ignored(a, b);
    }

    static int LayerOf(const PhysicsEntry& e) { return detail::OwnerOf(e).Layer(); }

    static bool IgnoresPair(const Collider* a, const Collider* b);
    bool Ignored(const PhysicsEntry& a, const PhysicsEntry& b) const {
        if (!anyIgnores) return false;
        auto each = [](const PhysicsEntry& e, auto&& fn) {
            if (e.kind == EntryKind::Body) {
                for (Collider* c : e.children)
                    if (fn(c)) return true;
                return false;
            }
            return fn(e.collider);
        };
        return each(a, [&](const Collider* ca) { return each(b, [&](const Collider* cb) { return IgnoresPair(ca, cb); }); });
    }

    // The collider of an entry hit on a compound child (or the entry's only collider).
    static Collider* ColliderAt(const PhysicsEntry& e, int child) {
        if (e.kind != EntryKind::Body) return e.collider;
        if (e.children.empty()) return nullptr;
        if (child < 0 || child >= static_cast<int>(e.children.size())) child = 0;
        return e.children[static_cast<size_t>(child)];
    }

    bool HitsTriggers(QueryTriggers q) const {
        return q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && world.m_QueriesHitTriggers);
    }

    // Whether a query with this mask may hit anything of the entry (bodies are checked per child).
    static bool MayAccept(const PhysicsEntry& e, LayerMask mask, bool triggers) {
        if (e.kind == EntryKind::Body) return !e.children.empty();
        if (e.IsTrigger() && !triggers) return false;
        return (mask & LayerBit(e.collider->GetObject().Layer())) != 0;
    }
    static Collider* Accept(const PhysicsEntry& e, int child, LayerMask mask, bool triggers) {
        Collider* c = ColliderAt(e, child);
        if (!c) return nullptr;
        if (e.IsTrigger() && !triggers) return nullptr;
        if ((mask & LayerBit(c->GetObject().Layer())) == 0) return nullptr;
        return c;
    }

    void AddToWorld(PhysicsEntry& e) {
        if (e.inWorld) return;
        if (e.kind == EntryKind::Body) dynamics.addRigidBody(e.Rigid(), detail::kSolidGroup, -1);
        else dynamics.addCollisionObject(e.object.get(), e.IsTrigger() ? detail::kTriggerGroup : detail::kSolidGroup, -1);
        e.inWorld = true;
    }
    void RemoveFromWorld(PhysicsEntry& e) {
        if (!e.inWorld) return;
        if (e.kind == EntryKind::Body) dynamics.removeRigidBody(e.Rigid());
        else dynamics.removeCollisionObject(e.object.get());
        e.inWorld = false;
    }

    PhysicsEntry& NewEntry(EntryKind kind) {
        auto e = std::make_unique<PhysicsEntry>();
        e->kind = kind;
        e->id = ++nextId;
        PhysicsEntry& ref = *e;
        entries.push_back(std::move(e));
        return ref;
    }
    void DeleteEntry(PhysicsEntry& e) {
        RemoveFromWorld(e);
        terrains.erase(std::remove(terrains.begin(), terrains.end(), &e), terrains.end());
        auto it = std::find_if(entries.begin(), entries.end(), [&](auto& p) { return p.get() == &e; });
        if (it != entries.end()) entries.erase(it);
    }

    std::unique_ptr<btCollisionShape> BuildShape(Collider& c, const Vector3& scale, PhysicsEntry& store, bool forceConvex);
    void PlaceStandalone(PhysicsEntry& e);
    void RebuildBody(PhysicsEntry& e);
    void UpdateBodyMass(PhysicsEntry& e);
    RigidBody* FindBody(const Collider& c) const;
    void Sync();
    void GatherEvents();
    void Deliver();

    PhysicsWorld& world;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics;
    std::vector<std::unique_ptr<PhysicsEntry>> entries;
    std::vector<PhysicsEntry*> terrains; // checked for edited heights before each look
    uint64_t nextId = 0;
    uint64_t syncedVersion = ~0ull;
    bool anyIgnores = false;

    // Touching pairs of the last step, by entry ids (smaller first).
    struct PairState {
        bool trigger = false;
        Ref<Collider> a, b;
    };
    std::map<std::pair<uint64_t, uint64_t>, PairState> pairs;

    struct Event {
        enum Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit } kind;
        Ref<Collider> self, other;
        Collision collision; // for collision events, as seen from self
    };
    std::vector<Event> events;
};

} // namespace ew
