#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsListener.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/PhysicsEntry.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace ew {

using detail::EntryKind;
using detail::FromBt;
using detail::PhysicsEntry;
using detail::ToBt;

namespace {

// Rays asked to go on forever stop here: Bullet measures hits as a fraction of the ray, and a
// longer ray loses precision.
constexpr float kLongestRay = 4000.f;
// Solid contacts closer than this count as touching.
constexpr float kTouchDistance = 0.01f;

PhysicsEntry* EntryOf(const btCollisionObject* object) {
    return object ? static_cast<PhysicsEntry*>(object->getUserPointer()) : nullptr;
}

btTransform MakeTransform(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

Vector3 AbsScale(const Vector3& s) { return glm::abs(s); }

float MaxComponent(const Vector3& v) { return std::max({v.x, v.y, v.z}); }

bool SamePose(const PhysicsEntry& e, const Vector3& p, const Quaternion& q, const Vector3& s) {
    return e.position == p && e.rotation == q && e.scale == s;
}

// The object whose transform an entry follows.
SceneObject& OwnerOf(const PhysicsEntry& e) {
    if (e.kind == EntryKind::Body) return static_cast<Component*>(e.body)->GetObject();
    return e.collider->GetObject();
}

Matrix4 PoseMatrix(const Vector3& p, const Quaternion& q) {
    return glm::translate(Matrix4(1.f), p) * glm::mat4_cast(q);
}

} // namespace

// ---- Impl ----

struct PhysicsWorld::Impl final : btOverlapFilterCallback {
    explicit Impl(PhysicsWorld& owner)
        : world(owner), dispatcher(&configuration),
          dynamics(&dispatcher, &broadphase, &solver, &configuration) {
        dynamics.getPairCache()->setOverlapFilterCallback(this);
        dynamics.setGravity(ToBt(owner.m_Gravity));
        dynamics.setForceUpdateAllAabbs(false);
    }

    ~Impl() override {
        for (auto& e : entries) RemoveFromWorld(*e);
    }

    // Broadphase pairs: only pairs that can ever produce a contact or an event.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = EntryOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        auto* b = EntryOf(static_cast<btCollisionObject*>(p1->m_clientObject));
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

    static int LayerOf(const PhysicsEntry& e) { return OwnerOf(e).Layer(); }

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
        if (e.kind == EntryKind::Body) dynamics.addRigidBody(e.Rigid(), 1, -1);
        else dynamics.addCollisionObject(e.object.get(), 1, -1);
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

bool PhysicsWorld::Impl::IgnoresPair(const Collider* a, const Collider* b) {
    if (!a || !b) return false;
    for (auto& r : a->m_Ignored)
        if (r.Get() == b) return true;
    return false;
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::BuildShape(Collider& c, const Vector3& scale, PhysicsEntry& store,
                                                               bool forceConvex) {
    Vector3 s = AbsScale(scale);
    switch (c.Shape()) {
    case ColliderShape::Box: {
        Vector3 half = glm::max(glm::abs(static_cast<BoxCollider&>(c).Size()) * s * 0.5f, Vector3(1e-4f));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
        return box;
    }
    case ColliderShape::Sphere:
        return std::make_unique<btSphereShape>(std::max(1e-4f, static_cast<SphereCollider&>(c).Radius() * MaxComponent(s)));
    case ColliderShape::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        int axis = cap.Direction();
        float axisScale = s[axis];
        float other = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = std::max(1e-4f, cap.Radius() * other);
        float cyl = std::max(0.f, cap.Height() * axisScale - 2.f * r);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
        return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ColliderShape::Controller: {
        auto& cc = static_cast<CharacterController&>(c);
        return std::make_unique<btCapsuleShape>(cc.Radius(), std::max(0.f, cc.Height() - 2.f * cc.Radius()));
    }
    case ColliderShape::Mesh: {
        auto& mc = static_cast<MeshCollider&>(c);
        const auto& mesh = mc.Mesh();
        if (!mesh || mesh->vertices.empty()) return std::make_unique<btEmptyShape>();
        if (mc.Convex() || forceConvex) {
            auto hull = std::make_unique<btConvexHullShape>();
            for (auto& v : mesh->vertices) hull->addPoint(ToBt(v * scale), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.001f);
            return hull;
        }
        const int vertexCount = static_cast<int>(mesh->vertices.size());
        std::vector<int> indices;
        indices.reserve(mesh->indices.size());
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            int a = mesh->indices[i], b = mesh->indices[i + 1], d = mesh->indices[i + 2];
            if (a < 0 || b < 0 || d < 0 || a >= vertexCount || b >= vertexCount || d >= vertexCount) {
                world.m_App.GetLog().Warning("Mesh collider on '{}': triangle {} points past the vertices; skipped.",
                                             c.GetObject().Name(), i / 3);
                continue;
            }
            indices.insert(indices.end(), {a, b, d});
        }
        if (indices.empty()) return std::make_unique<btEmptyShape>();
        std::vector<float> vertices;
        vertices.reserve(mesh->vertices.size() * 3);
        for (auto& v : mesh->vertices) {
            Vector3 w = v * scale;
            vertices.insert(vertices.end(), {w.x, w.y, w.z});
        }
        store.meshIndices.push_back(std::move(indices));
        store.meshVertices.push_back(std::move(vertices));
        auto& idx = store.meshIndices.back();
        auto& vtx = store.meshVertices.back();
        auto array = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(idx.size() / 3), idx.data(),
                                                                  static_cast<int>(3 * sizeof(int)), vertexCount,
                                                                  vtx.data(), static_cast<int>(3 * sizeof(float)));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
        store.meshArrays.push_back(std::move(array));
        return shape;
    }
    case ColliderShape::Terrain: {
        auto data = static_cast<TerrainCollider&>(c).Data();
        if (!data) return std::make_unique<btEmptyShape>();
        int res = data->HeightmapResolution();
        const auto& h01 = data->NormalizedHeights();
        store.heights.resize(h01.size());
        float top = data->Size().y;
        for (size_t i = 0; i < h01.size(); ++i) store.heights[i] = h01[i] * top;
        store.terrainVersion = data->HeightVersion();
        store.heightResolution = res;
        store.heightCell = data->CellSize();
        store.heightSize = data->Size();
        auto field = std::make_unique<btHeightfieldTerrainShape>(res, res, store.heights.data(), 0.f, top, 1, false);
        Vector2 cell = data->CellSize();
        field->setLocalScaling(btVector3(cell.x, 1.f, cell.y));
        return field;
    }
    }
    return std::make_unique<btEmptyShape>();
}

// Pose of a standalone entry from its collider's object.
void PhysicsWorld::Impl::PlaceStandalone(PhysicsEntry& e) {
    Collider& c = *e.collider;
    Transform& t = c.GetTransform();
    e.position = t.Position();
    e.rotation = t.Rotation();
    e.scale = t.LossyScale();
    btTransform pose;
    if (c.Shape() == ColliderShape::Terrain) {
        // Bullet centres a heightfield on its box; the terrain starts at its corner.
        auto data = static_cast<TerrainCollider&>(c).Data();
        Vector3 size = data ? data->Size() : Vector3(0.f);
        pose = MakeTransform(e.position + size * 0.5f, IdentityRotation());
    } else if (c.Shape() == ColliderShape::Controller) {
        pose = MakeTransform(e.position + c.Center(), IdentityRotation());
    } else {
        pose = MakeTransform(e.position + e.rotation * (c.Center() * e.scale), e.rotation);
    }
    e.object->setWorldTransform(pose);
    e.object->setInterpolationWorldTransform(pose);
    if (e.inWorld) dynamics.updateSingleAabb(e.object.get());
}

RigidBody* PhysicsWorld::Impl::FindBody(const Collider& c) const {
    for (SceneObject* o = &c.GetObject(); o; o = o->Parent())
        for (auto& comp : o->Components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->m_Entry) return rb;
    return nullptr;
}

void PhysicsWorld::Impl::RebuildBody(PhysicsEntry& e) {
    RemoveFromWorld(e);
    auto* compound = static_cast<btCompoundShape*>(e.shape.get());
    while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
    e.childShapes.clear();
    e.childPoses.clear();
    e.meshArrays.clear();
    e.meshVertices.clear();
    e.meshIndices.clear();
    Transform& bt = static_cast<Component*>(e.body)->GetTransform();
    e.position = bt.Position();
    e.rotation = bt.Rotation();
    e.scale = bt.LossyScale();
    Matrix4 inverseBody = glm::inverse(PoseMatrix(e.position, e.rotation));
    for (size_t i = 0; i < e.children.size(); ++i) {
        Collider& c = *e.children[i];
        Transform& ct = c.GetTransform();
        Vector3 scale = ct.LossyScale();
        Matrix4 rel = inverseBody * PoseMatrix(ct.Position(), ct.Rotation());
        // Hits on a body name the child they struck, which a triangle mesh inside it would hide.
        auto shape = BuildShape(c, scale, e, true);
        Vector3 p = Vector3(rel * Vector4(c.Center() * scale, 1.f));
        Quaternion q = glm::quat_cast(Matrix4(rel));
        compound->addChildShape(MakeTransform(p, q), shape.get());
        e.childShapes.push_back(std::move(shape));
        e.childPoses.push_back(rel);
        c.m_ChildIndex = static_cast<int>(i);
    }
    e.object->setCollisionShape(e.children.empty() ? e.emptyShape.get() : e.shape.get());
    btTransform pose = MakeTransform(e.position, e.rotation);
    e.object->setWorldTransform(pose);
    e.object->setInterpolationWorldTransform(pose);
    UpdateBodyMass(e);
    AddToWorld(e);
}

void PhysicsWorld::Impl::UpdateBodyMass(PhysicsEntry& e) {
    RigidBody& rb = *e.body;
    btRigidBody* body = e.Rigid();
    int flags = body->getCollisionFlags();
    if (rb.IsKinematic()) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(0.f, btVector3(0, 0, 0));
        body->setActivationState(DISABLE_DEACTIVATION);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        btVector3 inertia(0, 0, 0);
        if (!e.children.empty()) e.shape->calculateLocalInertia(rb.Mass(), inertia);
        if (e.children.empty() || !(inertia.x() > 0.f && inertia.y() > 0.f && inertia.z() > 0.f))
            inertia = btVector3(1, 1, 1) * (0.4f * rb.Mass() * 0.25f);
        body->setMassProps(rb.Mass(), inertia);
        if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
    }
    // Drag slows a body by about drag * v per second; Bullet keeps (1 - damping)^dt of the speed.
    body->setDamping(1.f - std::exp(-rb.Drag()), 1.f - std::exp(-rb.AngularDrag()));
    unsigned fr = rb.Constraints();
    body->setLinearFactor(btVector3(fr & kFreezePositionX ? 0.f : 1.f, fr & kFreezePositionY ? 0.f : 1.f,
                                    fr & kFreezePositionZ ? 0.f : 1.f));
    body->setAngularFactor(btVector3(fr & kFreezeRotationX ? 0.f : 1.f, fr & kFreezeRotationY ? 0.f : 1.f,
                                     fr & kFreezeRotationZ ? 0.f : 1.f));
    if (rb.UseGravity() && !rb.IsKinematic()) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(ToBt(world.m_Gravity));
    } else {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    body->updateInertiaTensor();
}

void PhysicsWorld::Impl::Sync() {
    uint64_t version = world.m_App.TransformVersion();
    // Terrains edited since the last look get their new heights.
    for (PhysicsEntry* e : terrains) {
        auto* collider = static_cast<TerrainCollider*>(e->collider);
        const TerrainData* data = collider->Data().get();
        if (data && data->HeightVersion() != e->terrainVersion) world.Rebuild(*collider);
    }
    if (version == syncedVersion) return;
    for (size_t i = 0; i < entries.size(); ++i) {
        PhysicsEntry& e = *entries[i];
        SceneObject& owner = OwnerOf(e);
        Transform& t = owner.GetTransform();
        Vector3 p = t.Position();
        Quaternion q = t.Rotation();
        Vector3 s = t.LossyScale();
        if (e.kind == EntryKind::Body) {
            // Colliders on child objects may have moved against the body.
            bool rebuild = s != e.scale;
            if (!rebuild && !e.children.empty()) {
                Matrix4 inverseBody = glm::inverse(PoseMatrix(p, q));
                for (size_t k = 0; k < e.children.size() && !rebuild; ++k) {
                    Transform& ct = e.children[k]->GetTransform();
                    if (&ct == &t) continue;
                    Matrix4 rel = inverseBody * PoseMatrix(ct.Position(), ct.Rotation());
                    for (int col = 0; col < 4 && !rebuild; ++col)
                        if (glm::any(glm::greaterThan(glm::abs(rel[col] - e.childPoses[k][col]), Vector4(1e-5f))))
                            rebuild = true;
                }
            }
            if (rebuild) {
                RebuildBody(e);
                continue;
            }
            if (p == e.position && q == e.rotation) continue;
            e.position = p;
            e.rotation = q;
            btTransform pose = MakeTransform(p, q);
            e.object->setWorldTransform(pose);
            e.object->setInterpolationWorldTransform(pose);
            if (!e.body->IsKinematic()) e.object->activate(true);
            if (e.inWorld) dynamics.updateSingleAabb(e.object.get());
            continue;
        }
        if (SamePose(e, p, q, s)) continue;
        if (s != e.scale && e.collider->Shape() != ColliderShape::Terrain && e.collider->Shape() != ColliderShape::Controller) {
            world.Rebuild(*e.collider);
            continue;
        }
        PlaceStandalone(e);
    }
    syncedVersion = version;
}

// ---- PhysicsWorld ----

PhysicsWorld& PhysicsWorld::Of(App& app) {
    if (auto* w = app.Service<PhysicsWorld>()) return *w;
    return app.SetService(std::make_unique<PhysicsWorld>(app));
}

PhysicsWorld::PhysicsWorld(App& app) : m_App(app), m_Impl(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (it was replaced) forget it.
    for (auto& e : m_Impl->entries) {
        if (e->kind == EntryKind::Body) {
            e->body->m_Entry = nullptr;
            e->body->m_World = nullptr;
            for (Collider* c : e->children) c->m_Entry = nullptr, c->m_World = nullptr;
        } else {
            e->collider->m_Entry = nullptr;
            e->collider->m_World = nullptr;
        }
    }
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    m_Gravity = gravity;
    m_Impl->dynamics.setGravity(ToBt(gravity));
    for (auto& e : m_Impl->entries)
        if (e->kind == EntryKind::Body) m_Impl->UpdateBodyMass(*e);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    m_Layers.SetCollide(layerA, layerB, !ignore);
    if (!ignore) return;
    // Pairs already touching go now; new ones are refused by the filter.
    auto* cache = m_Impl->dynamics.getPairCache();
    for (auto& a : m_Impl->entries) {
        if (!a->inWorld) continue;
        int la = Impl::LayerOf(*a);
        if (la != layerA && la != layerB) continue;
        for (auto& b : m_Impl->entries) {
            if (!b->inWorld || a == b) continue;
            int lb = Impl::LayerOf(*b);
            if ((la == layerA && lb == layerB) || (la == layerB && lb == layerA))
                cache->removeOverlappingPair(a->object->getBroadphaseHandle(), b->object->getBroadphaseHandle(),
                                             &m_Impl->dispatcher);
        }
    }
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    auto drop = [](Collider& from, const Collider& other) {
        auto& list = from.m_Ignored;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<Collider>& r) { return !r || r.Get() == &other; }),
                   list.end());
    };
    drop(a, b);
    drop(b, a);
    if (ignore) {
        a.m_Ignored.emplace_back(&b);
        b.m_Ignored.emplace_back(&a);
        m_Impl->anyIgnores = true;
        if (a.m_Entry && b.m_Entry && a.m_Entry->inWorld && b.m_Entry->inWorld && a.m_Entry != b.m_Entry)
            m_Impl->dynamics.getPairCache()->removeOverlappingPair(a.m_Entry->object->getBroadphaseHandle(),
                                                                   b.m_Entry->object->getBroadphaseHandle(),
                                                                   &m_Impl->dispatcher);
    } else if (a.m_Entry && b.m_Entry && a.m_Entry->inWorld && b.m_Entry->inWorld && a.m_Entry != b.m_Entry) {
        // The broadphase only pairs boxes as they start to overlap: pair these now if they do.
        btBroadphaseProxy* pa = a.m_Entry->object->getBroadphaseHandle();
        btBroadphaseProxy* pb = b.m_Entry->object->getBroadphaseHandle();
        if (TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax))
            m_Impl->dynamics.getPairCache()->addOverlappingPair(pa, pb);
    }
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const { return Impl::IgnoresPair(&a, &b); }

// ---- Registration ----

void PhysicsWorld::Register(Collider& c) {
    if (c.m_World) return;
    c.m_World = this;
    c.m_Order = ++m_Impl->nextId;
    RigidBody* body = c.Shape() == ColliderShape::Controller ? nullptr : m_Impl->FindBody(c);
    if (body && !c.IsTrigger()) {
        PhysicsEntry& e = *body->m_Entry;
        // Children stay in order of entry, so a body's shape does not depend on enable order.
        e.children.push_back(&c);
        c.m_Entry = &e;
        m_Impl->RebuildBody(e);
        return;
    }
    EntryKind kind = c.Shape() == ColliderShape::Controller ? EntryKind::Controller
                     : c.IsTrigger()                         ? EntryKind::Trigger
                                                             : EntryKind::Static;
    PhysicsEntry& e = m_Impl->NewEntry(kind);
    e.collider = &c;
    e.body = body;
    e.object = std::make_unique<btCollisionObject>();
    e.object->setUserPointer(&e);
    e.shape = m_Impl->BuildShape(c, c.GetTransform().LossyScale(), e, false);
    e.object->setCollisionShape(e.shape.get());
    int flags = e.object->getCollisionFlags();
    if (kind == EntryKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (kind == EntryKind::Controller || kind == EntryKind::Trigger) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        e.object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    e.object->setCollisionFlags(flags);
    c.m_Entry = &e;
    if (c.Shape() == ColliderShape::Terrain) {
        e.terrain = true;
        m_Impl->terrains.push_back(&e);
    }
    m_Impl->PlaceStandalone(e);
    m_Impl->AddToWorld(e);
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.m_World != this || !c.m_Entry) {
        c.m_World = nullptr;
        c.m_Entry = nullptr;
        return;
    }
    PhysicsEntry& e = *c.m_Entry;
    c.m_Entry = nullptr;
    c.m_World = nullptr;
    c.m_ChildIndex = -1;
    if (e.kind == EntryKind::Body) {
        e.children.erase(std::remove(e.children.begin(), e.children.end(), &c), e.children.end());
        m_Impl->RebuildBody(e);
        return;
    }
    m_Impl->DeleteEntry(e);
}

void PhysicsWorld::Rebuild(Collider& c) {
    if (c.m_World != this || !c.m_Entry) return;
    PhysicsEntry& e = *c.m_Entry;
    if (e.kind == EntryKind::Body) {
        m_Impl->RebuildBody(e);
        return;
    }
    // A change of trigger flag changes the kind of entry: enter the world again.
    bool trigger = e.kind == EntryKind::Trigger;
    if (c.Shape() != ColliderShape::Controller && trigger != c.IsTrigger()) {
        Unregister(c);
        Register(c);
        return;
    }
    m_Impl->RemoveFromWorld(e);
    e.meshArrays.clear();
    auto shape = m_Impl->BuildShape(c, c.GetTransform().LossyScale(), e, false);
    e.object->setCollisionShape(shape.get());
    e.shape = std::move(shape);
    // Keep only the data the new shape points into.
    if (e.meshVertices.size() > 1) {
        e.meshVertices.erase(e.meshVertices.begin(), e.meshVertices.end() - 1);
        e.meshIndices.erase(e.meshIndices.begin(), e.meshIndices.end() - 1);
    }
    m_Impl->PlaceStandalone(e);
    m_Impl->AddToWorld(e);
}

namespace {
// Colliders below an object that are in the world, for moving them in and out of a body.
std::vector<Collider*> RegisteredBelow(SceneObject& root) {
    std::vector<Collider*> out;
    for (Collider* c : root.GetComponentsInChildren<Collider>(true))
        if (c->IsActiveAndEnabled()) out.push_back(c);
    return out;
}
} // namespace

void PhysicsWorld::Register(RigidBody& body) {
    if (body.m_World) return;
    body.m_World = this;
    PhysicsEntry& e = m_Impl->NewEntry(EntryKind::Body);
    e.body = &body;
    e.shape = std::make_unique<btCompoundShape>();
    e.emptyShape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(body.Mass(), nullptr, e.emptyShape.get());
    e.object = std::make_unique<btRigidBody>(info);
    e.object->setUserPointer(&e);
    body.m_Entry = &e;
    // Colliders already in the world below it join it, in their order of entry.
    auto colliders = RegisteredBelow(body.GetObject());
    std::sort(colliders.begin(), colliders.end(), [](Collider* a, Collider* b) { return a->m_Order < b->m_Order; });
    for (Collider* c : colliders) {
        if (c->Shape() == ColliderShape::Controller) continue;
        if (m_Impl->FindBody(*c) != &body) continue;
        Unregister(*c);
        Register(*c);
    }
    m_Impl->RebuildBody(e);
}

void PhysicsWorld::Unregister(RigidBody& body) {
    if (body.m_World != this || !body.m_Entry) {
        body.m_World = nullptr;
        body.m_Entry = nullptr;
        return;
    }
    PhysicsEntry& e = *body.m_Entry;
    body.m_Entry = nullptr;
    body.m_World = nullptr;
    std::vector<Collider*> members = e.children;
    for (auto& other : m_Impl->entries)
        if (other->IsTrigger() && other->body == &body) members.push_back(other->collider);
    for (Collider* c : members) {
        if (c->m_Entry == &e) {
            c->m_Entry = nullptr;
            c->m_World = nullptr;
        } else {
            Unregister(*c);
        }
    }
    e.children.clear();
    m_Impl->DeleteEntry(e);
    // They stand on their own now, or join a body further up.
    std::sort(members.begin(), members.end(), [](Collider* a, Collider* b) { return a->m_Order < b->m_Order; });
    for (Collider* c : members)
        if (c->IsActiveAndEnabled() && !c->GetObject().IsDestroyRequested()) Register(*c);
}

void PhysicsWorld::ApplySettings(RigidBody& body) {
    if (body.m_World != this || !body.m_Entry) return;
    PhysicsEntry& e = *body.m_Entry;
    m_Impl->RebuildBody(e);
}

bool PhysicsWorld::InSync() const { return m_App.TransformVersion() == m_Impl->syncedVersion; }

void PhysicsWorld::ControllerMoved(CharacterController& controller, bool wasInSync) {
    PhysicsEntry* e = controller.m_Entry;
    if (!e || e->kind != EntryKind::Controller) return;
    m_Impl->PlaceStandalone(*e);
    // Objects below the controller moved with it: they still need the full look.
    if (wasInSync && controller.GetTransform().ChildCount() == 0) m_Impl->syncedVersion = m_App.TransformVersion();
}

Bounds PhysicsWorld::WorldBounds(const Collider& c) {
    if (!c.m_Entry) return Bounds();
    SyncTransforms();
    PhysicsEntry& e = *c.m_Entry;
    btVector3 lo, hi;
    if (e.kind == EntryKind::Body && c.m_ChildIndex >= 0) {
        auto* compound = static_cast<btCompoundShape*>(e.shape.get());
        btTransform childWorld = e.object->getWorldTransform() * compound->getChildTransform(c.m_ChildIndex);
        compound->getChildShape(c.m_ChildIndex)->getAabb(childWorld, lo, hi);
    } else {
        e.object->getCollisionShape()->getAabb(e.object->getWorldTransform(), lo, hi);
    }
    return Bounds::MinMax(FromBt(lo), FromBt(hi));
}

int PhysicsWorld::ColliderCount() const {
    int n = 0;
    for (auto& e : m_Impl->entries) n += e->kind == EntryKind::Body ? static_cast<int>(e->children.size()) : 1;
    return n;
}

int PhysicsWorld::BodyCount() const {
    int n = 0;
    for (auto& e : m_Impl->entries) n += e->kind == EntryKind::Body;
    return n;
}

void PhysicsWorld::SyncTransforms() { m_Impl->Sync(); }

// ---- Queries ----

namespace {

// A ray against a terrain's triangles, walking the cells it crosses in order and stopping at the
// first it hits from above. Cells split as Bullet splits them: the diagonal runs from (x + 1, z)
// to (x, z + 1); triangle i of cell (x, z) has index 2 * (z * (resolution - 1) + x) + i.
bool RayTerrain(const PhysicsEntry& e, const Vector3& origin, const Vector3& dir, float maxT, float& tHit,
                Vector3& normal, int& triangle) {
    if (e.heights.empty()) return false;
    const int res = e.heightResolution;
    const Vector2 cell = e.heightCell;
    const Vector3 size = e.heightSize;
    const Vector3 o = origin - e.position;
    // Clip to the terrain's box.
    float t0 = 0.f, t1 = maxT;
    const float lo[3] = {0.f, -1e-3f, 0.f}, hi[3] = {size.x, size.y + 1e-3f, size.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(dir[axis]) < 1e-12f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
            continue;
        }
        float a = (lo[axis] - o[axis]) / dir[axis], b = (hi[axis] - o[axis]) / dir[axis];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    auto vertex = [&](int x, int z) {
        return Vector3(static_cast<float>(x) * cell.x, e.heights[static_cast<size_t>(z) * res + x],
                       static_cast<float>(z) * cell.y);
    };
    // One-sided ray and triangle test; t along the ray.
    auto hitTriangle = [&](const Vector3& a, const Vector3& b, const Vector3& c, float& t, Vector3& n) {
        Vector3 e1 = b - a, e2 = c - a;
        n = glm::cross(e1, e2);
        if (glm::dot(n, dir) >= 0.f) return false;
        Vector3 pv = glm::cross(dir, e2);
        float det = glm::dot(e1, pv);
        if (std::abs(det) < 1e-12f) return false;
        float inv = 1.f / det;
        Vector3 tv = o - a;
        float u = glm::dot(tv, pv) * inv;
        if (u < 0.f || u > 1.f) return false;
        Vector3 qv = glm::cross(tv, e1);
        float v = glm::dot(dir, qv) * inv;
        if (v < 0.f || u + v > 1.f) return false;
        t = glm::dot(e2, qv) * inv;
        return t >= t0 - 1e-4f && t <= t1;
    };
    Vector3 p = o + dir * t0;
    int ix = std::clamp(static_cast<int>(std::floor(p.x / cell.x)), 0, res - 2);
    int iz = std::clamp(static_cast<int>(std::floor(p.z / cell.y)), 0, res - 2);
    int stepX = dir.x > 0.f ? 1 : -1, stepZ = dir.z > 0.f ? 1 : -1;
    const float inf = std::numeric_limits<float>::infinity();
    float deltaX = std::abs(dir.x) > 1e-12f ? cell.x / std::abs(dir.x) : inf;
    float deltaZ = std::abs(dir.z) > 1e-12f ? cell.y / std::abs(dir.z) : inf;
    float nextX = std::abs(dir.x) > 1e-12f
                      ? (static_cast<float>(ix + (stepX > 0 ? 1 : 0)) * cell.x - o.x) / dir.x
                      : inf;
    float nextZ = std::abs(dir.z) > 1e-12f
                      ? (static_cast<float>(iz + (stepZ > 0 ? 1 : 0)) * cell.y - o.z) / dir.z
                      : inf;
    for (int guard = 0; guard < 4 * res; ++guard) {
        Vector3 a = vertex(ix, iz), b = vertex(ix, iz + 1), c = vertex(ix + 1, iz), d = vertex(ix + 1, iz + 1);
        float best = inf, t;
        Vector3 n;
        int which = -1;
        if (hitTriangle(a, b, c, t, n) && t < best) best = t, normal = n, which = 0;
        if (hitTriangle(c, b, d, t, n) && t < best) best = t, normal = n, which = 1;
        if (which >= 0) {
            tHit = std::max(best, 0.f);
            normal = glm::normalize(normal);
            triangle = 2 * (iz * (res - 1) + ix) + which;
            return true;
        }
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

struct ClosestRay final : btCollisionWorld::RayResultCallback {
    ClosestRay(LayerMask mask_, bool triggers_) : mask(mask_), triggers(triggers_) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return e && !e->terrain && PhysicsWorld::Impl::MayAccept(*e, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        auto* e = EntryOf(r.m_collisionObject);
        int child = -1, triangle = -1;
        if (r.m_localShapeInfo) {
            if (e->kind == EntryKind::Body) child = r.m_localShapeInfo->m_triangleIndex;
            else triangle = r.m_localShapeInfo->m_triangleIndex;
        }
        Collider* c = PhysicsWorld::Impl::Accept(*e, child, mask, triggers);
        if (!c) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        triangleIndex = triangle;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    LayerMask mask;
    bool triggers;
    Collider* collider = nullptr;
    int triangleIndex = -1;
    btVector3 normal{0, 0, 0};
};

struct AllRays final : btCollisionWorld::RayResultCallback {
    struct Hit {
        Collider* collider;
        float fraction;
        btVector3 normal;
        int triangle;
    };
    AllRays(LayerMask mask_, bool triggers_) : mask(mask_), triggers(triggers_) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return e && !e->terrain && PhysicsWorld::Impl::MayAccept(*e, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        auto* e = EntryOf(r.m_collisionObject);
        int child = -1, triangle = -1;
        if (r.m_localShapeInfo) {
            if (e->kind == EntryKind::Body) child = r.m_localShapeInfo->m_triangleIndex;
            else triangle = r.m_localShapeInfo->m_triangleIndex;
        }
        Collider* c = PhysicsWorld::Impl::Accept(*e, child, mask, triggers);
        if (!c) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The first hit on each collider.
        for (auto& h : hits)
            if (h.collider == c) {
                if (r.m_hitFraction < h.fraction) h = {c, r.m_hitFraction, n, triangle};
                return m_closestHitFraction;
            }
        hits.push_back({c, r.m_hitFraction, n, triangle});
        return m_closestHitFraction;
    }
    LayerMask mask;
    bool triggers;
    std::vector<Hit> hits;
};

void FillHit(RaycastHit& hit, Collider* c, const Ray& ray, float distance, const btVector3& normal, int triangle) {
    hit.point = ray.origin + ray.direction * distance;
    btVector3 n = normal;
    if (n.length2() > 0.f) n.normalize();
    hit.normal = FromBt(n);
    hit.distance = distance;
    hit.collider = Ref<Collider>(c);
    hit.object = Ref<SceneObject>(&c->GetObject());
    hit.rigidBody = Ref<RigidBody>(c->AttachedRigidBody());
    hit.triangleIndex = triangle;
}

bool UsableRay(const Ray& ray, float& maxDistance, Vector3& direction) {
    float len = glm::length(ray.direction);
    if (!(len > 1e-8f) || !std::isfinite(len) || !std::isfinite(ray.origin.x + ray.origin.y + ray.origin.z)) return false;
    direction = ray.direction / len;
    if (std::isnan(maxDistance) || maxDistance <= 0.f) return false;
    maxDistance = std::min(maxDistance, kLongestRay);
    return true;
}

struct OverlapCollect final : btCollisionWorld::ContactResultCallback {
    OverlapCollect(const btCollisionObject* probe_, LayerMask mask_, bool triggers_, bool stopAtFirst_)
        : probe(probe_), mask(mask_), triggers(triggers_), stopAtFirst(stopAtFirst_) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (stopAtFirst && !found.empty()) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o == probe || std::find(skip.begin(), skip.end(), o) != skip.end()) return false;
        auto* e = EntryOf(o);
        return e && PhysicsWorld::Impl::MayAccept(*e, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 1e-4f) return 0;
        bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        int index = probeFirst ? index1 : index0;
        auto* e = EntryOf(other);
        if (!e) return 0;
        Collider* c = PhysicsWorld::Impl::Accept(*e, e->kind == EntryKind::Body ? index : -1, mask, triggers);
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
    const btCollisionObject* probe;
    LayerMask mask;
    bool triggers;
    bool stopAtFirst;
    std::vector<Collider*> found;
    std::vector<const btCollisionObject*> skip; // already answered without Bullet
};

} // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    Vector3 dir;
    if (!UsableRay(ray, maxDistance, dir)) return false;
    m_Impl->Sync();
    bool hitTriggers = m_Impl->HitsTriggers(triggers);
    // Terrains first: the ground usually stops the ray early, and Bullet then looks only up to it.
    Collider* ground = nullptr;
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
    float length = ground ? std::max(groundT, 1e-4f) : maxDistance;
    ClosestRay cb(mask, hitTriggers);
    m_Impl->dynamics.rayTest(ToBt(ray.origin), ToBt(ray.origin + dir * length), cb);
    if (cb.collider) {
        FillHit(hit, cb.collider, Ray{ray.origin, dir}, cb.m_closestHitFraction * length, cb.normal, cb.triangleIndex);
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
    AllRays cb(mask, hitTriggers);
    m_Impl->dynamics.rayTest(ToBt(ray.origin), ToBt(ray.origin + dir * maxDistance), cb);
    for (PhysicsEntry* t : m_Impl->terrains) {
        if (!Impl::MayAccept(*t, mask, hitTriggers)) continue;
        float tHit;
        Vector3 n;
        int tri;
        if (RayTerrain(*t, ray.origin, dir, maxDistance, tHit, n, tri))
            cb.hits.push_back({t->collider, tHit / maxDistance, ToBt(n), tri});
    }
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

namespace {
struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    ClosestSweep(LayerMask mask_, bool triggers_) : mask(mask_), triggers(triggers_) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return e && PhysicsWorld::Impl::MayAccept(*e, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        auto* e = EntryOf(r.m_hitCollisionObject);
        int child = -1, triangle = -1;
        if (r.m_localShapeInfo) {
            if (e->kind == EntryKind::Body) child = r.m_localShapeInfo->m_triangleIndex;
            else triangle = r.m_localShapeInfo->m_triangleIndex;
        }
        Collider* c = PhysicsWorld::Impl::Accept(*e, child, mask, triggers);
        if (!c) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        triangleIndex = triangle;
        point = r.m_hitPointLocal;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    LayerMask mask;
    bool triggers;
    Collider* collider = nullptr;
    int triangleIndex = -1;
    btVector3 point{0, 0, 0}, normal{0, 0, 0};
};
} // namespace

bool PhysicsWorld::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, LayerMask mask,
                              QueryTriggers triggers) {
    Vector3 dir;
    if (!UsableRay(ray, maxDistance, dir) || !(radius > 0.f)) return false;
    m_Impl->Sync();
    btSphereShape sphere(radius);
    ClosestSweep cb(mask, m_Impl->HitsTriggers(triggers));
    btTransform from = MakeTransform(ray.origin, IdentityRotation());
    btTransform to = MakeTransform(ray.origin + dir * maxDistance, IdentityRotation());
    m_Impl->dynamics.convexSweepTest(&sphere, from, to, cb);
    if (!cb.collider) return false;
    FillHit(hit, cb.collider, Ray{ray.origin, dir}, cb.m_closestHitFraction * maxDistance, cb.normal, cb.triangleIndex);
    hit.point = FromBt(cb.point);
    return true;
}

namespace {

Vector3 ClosestPointOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    Vector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.f && d2 <= 0.f) return a;
    Vector3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.f && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.f && d1 >= 0.f && d3 <= 0.f) return a + ab * (d1 / (d1 - d3));
    Vector3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.f && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.f && d2 >= 0.f && d6 <= 0.f) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.f && (d4 - d3) >= 0.f && (d5 - d6) >= 0.f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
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
    if (local.y - radius > e.heightSize.y || local.y + radius < 0.f) return false;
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
            Vector3 p = ClosestPointOnTriangle(local, a, b, c);
            if (glm::dot(p - local, p - local) <= r2) return true;
            p = ClosestPointOnTriangle(local, c, b, d);
            if (glm::dot(p - local, p - local) <= r2) return true;
        }
    return false;
}

std::vector<Collider*> Overlap(PhysicsWorld::Impl& impl, btCollisionShape& shape, const Vector3& center,
                               const Quaternion& rotation, LayerMask mask, bool triggers, bool stopAtFirst) {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(MakeTransform(center, rotation));
    OverlapCollect cb(&probe, mask, triggers, stopAtFirst);
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        float radius = static_cast<btSphereShape&>(shape).getRadius();
        for (PhysicsEntry* t : impl.terrains) {
            cb.skip.push_back(t->object.get());
            if (!PhysicsWorld::Impl::MayAccept(*t, mask, triggers)) continue;
            if (SphereTouchesTerrain(*t, center, radius)) cb.found.push_back(t->collider);
            if (stopAtFirst && !cb.found.empty()) return cb.found;
        }
    }
    impl.dynamics.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](Collider* a, Collider* b) { return a->Order() < b->Order(); });
    return cb.found;
}
} // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) {
    if (!(radius > 0.f) || !std::isfinite(center.x + center.y + center.z)) return {};
    m_Impl->Sync();
    btSphereShape sphere(radius);
    return Overlap(*m_Impl, sphere, center, IdentityRotation(), mask, m_Impl->HitsTriggers(triggers), false);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                                const Quaternion& rotation, LayerMask mask, QueryTriggers triggers) {
    Vector3 half = glm::abs(halfExtents);
    if (!(std::min({half.x, half.y, half.z}) > 0.f) || !std::isfinite(center.x + center.y + center.z)) return {};
    m_Impl->Sync();
    btBoxShape box(ToBt(half));
    box.setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
    return Overlap(*m_Impl, box, center, glm::normalize(rotation), mask, m_Impl->HitsTriggers(triggers), false);
}

bool PhysicsWorld::CheckSphere(const Vector3& center, float radius, LayerMask mask, QueryTriggers triggers) {
    if (!(radius > 0.f) || !std::isfinite(center.x + center.y + center.z)) return false;
    m_Impl->Sync();
    btSphereShape sphere(radius);
    return !Overlap(*m_Impl, sphere, center, IdentityRotation(), mask, m_Impl->HitsTriggers(triggers), true).empty();
}

Ray PhysicsWorld::ViewportRay(const Camera& camera, const Vector2& viewportPoint) {
    return camera.ViewportPointToRay(Vector3(viewportPoint, 0.f));
}

bool PhysicsWorld::RaycastFromViewport(const Camera& camera, const Vector2& viewportPoint, RaycastHit& hit,
                                       float maxDistance, LayerMask mask, QueryTriggers triggers) {
    return Raycast(ViewportRay(camera, viewportPoint), hit, maxDistance, mask, triggers);
}

// ---- Character controller support ----

namespace {
struct ControllerSweep final : btCollisionWorld::ConvexResultCallback {
    ControllerSweep(const PhysicsWorld::Impl& impl_, const PhysicsEntry& self_, const Collider& controller_,
                    const btVector3& direction_)
        : impl(impl_), self(self_), controller(controller_), layer(controller_.GetObject().Layer()),
          direction(direction_) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!e || e == &self || e->IsTrigger()) return false;
        if (e->kind == EntryKind::Body && e->children.empty()) return false;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        auto* e = EntryOf(r.m_hitCollisionObject);
        int child = -1;
        if (r.m_localShapeInfo && e->kind == EntryKind::Body) child = r.m_localShapeInfo->m_triangleIndex;
        Collider* c = PhysicsWorld::Impl::ColliderAt(*e, child);
        if (!c || !impl.world.Layers().Collide(layer, c->GetObject().Layer())) return m_closestHitFraction;
        if (PhysicsWorld::Impl::IgnoresPair(&controller, c)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A surface the capsule only grazes or moves away from does not block it.
        if (n.dot(direction) > -1e-4f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        point = r.m_hitPointLocal;
        normal = n;
        return r.m_hitFraction;
    }
    const PhysicsWorld::Impl& impl;
    const PhysicsEntry& self;
    const Collider& controller;
    int layer;
    btVector3 direction;
    Collider* collider = nullptr;
    btVector3 point{0, 0, 0}, normal{0, 0, 0};
};

struct ControllerContacts final : btCollisionWorld::ContactResultCallback {
    ControllerContacts(const PhysicsWorld::Impl& impl_, const btCollisionObject* probe_, const PhysicsEntry& self_,
                       const Collider& controller_)
        : impl(impl_), probe(probe_), self(self_), controller(controller_), layer(controller_.GetObject().Layer()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o == probe) return false;
        auto* e = EntryOf(o);
        if (!e || e == &self || e->IsTrigger()) return false;
        return !(e->kind == EntryKind::Body && e->children.empty());
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        float d = cp.getDistance();
        if (d >= 0.f) return 0;
        bool probeFirst = w0->getCollisionObject() == probe;
        auto* e = EntryOf(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject());
        if (!e) return 0;
        Collider* c = PhysicsWorld::Impl::ColliderAt(*e, probeFirst ? index1 : index0);
        if (!c || !impl.world.Layers().Collide(layer, c->GetObject().Layer())) return 0;
        if (PhysicsWorld::Impl::IgnoresPair(&controller, c)) return 0;
        // The normal points from B to A; the capsule is pushed along it when it is A.
        btVector3 n = probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        if (-d > deepest) {
            deepest = -d;
            push = n * -d;
        }
        return 0;
    }
    const PhysicsWorld::Impl& impl;
    const btCollisionObject* probe;
    const PhysicsEntry& self;
    const Collider& controller;
    int layer;
    float deepest = 0.f;
    btVector3 push{0, 0, 0};
};
} // namespace

bool PhysicsWorld::SweepController(const CharacterController& controller, const Vector3& fromCenter,
                                   const Vector3& delta, SweepHit& hit) {
    if (!controller.m_Entry || glm::dot(delta, delta) < 1e-14f) return false;
    m_Impl->Sync();
    PhysicsEntry& self = *controller.m_Entry;
    auto* shape = static_cast<btConvexShape*>(self.shape.get());
    ControllerSweep cb(*m_Impl, self, controller, ToBt(glm::normalize(delta)));
    btTransform from = MakeTransform(fromCenter, IdentityRotation());
    btTransform to = MakeTransform(fromCenter + delta, IdentityRotation());
    m_Impl->dynamics.convexSweepTest(shape, from, to, cb, 0.f);
    if (!cb.collider) return false;
    btVector3 n = cb.normal;
    if (n.length2() > 0.f) n.normalize();
    hit.point = FromBt(cb.point);
    hit.normal = FromBt(n);
    hit.distance = cb.m_closestHitFraction * glm::length(delta);
    hit.collider = cb.collider;
    hit.rigidBody = cb.collider->AttachedRigidBody();
    return true;
}

namespace {
struct ControllerRay final : btCollisionWorld::RayResultCallback {
    ControllerRay(const PhysicsWorld::Impl& impl_, const PhysicsEntry& self_, const Collider& controller_)
        : impl(impl_), self(self_), controller(controller_), layer(controller_.GetObject().Layer()) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* e = EntryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return e && e != &self && !e->IsTrigger() && !(e->kind == EntryKind::Body && e->children.empty());
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        auto* e = EntryOf(r.m_collisionObject);
        int child = r.m_localShapeInfo && e->kind == EntryKind::Body ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = PhysicsWorld::Impl::ColliderAt(*e, child);
        if (!c || !impl.world.Layers().Collide(layer, c->GetObject().Layer())) return m_closestHitFraction;
        if (PhysicsWorld::Impl::IgnoresPair(&controller, c)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    const PhysicsWorld::Impl& impl;
    const PhysicsEntry& self;
    const Collider& controller;
    int layer;
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};
};
} // namespace

bool PhysicsWorld::RaycastForController(const CharacterController& controller, const Ray& ray, float maxDistance,
                                        SweepHit& hit) {
    Vector3 dir;
    if (!controller.m_Entry || !UsableRay(ray, maxDistance, dir)) return false;
    m_Impl->Sync();
    ControllerRay cb(*m_Impl, *controller.m_Entry, controller);
    m_Impl->dynamics.rayTest(ToBt(ray.origin), ToBt(ray.origin + dir * maxDistance), cb);
    if (!cb.collider) return false;
    btVector3 n = cb.normal;
    if (n.length2() > 0.f) n.normalize();
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.point = ray.origin + dir * hit.distance;
    hit.normal = FromBt(n);
    hit.collider = cb.collider;
    hit.rigidBody = cb.collider->AttachedRigidBody();
    return true;
}

Vector3 PhysicsWorld::ResolveControllerPenetration(const CharacterController& controller, const Vector3& center) {
    if (!controller.m_Entry) return Vector3(0.f);
    m_Impl->Sync();
    PhysicsEntry& self = *controller.m_Entry;
    btCollisionObject probe;
    probe.setCollisionShape(self.shape.get());
    Vector3 total(0.f);
    for (int pass = 0; pass < 4; ++pass) {
        probe.setWorldTransform(MakeTransform(center + total, IdentityRotation()));
        ControllerContacts cb(*m_Impl, &probe, self, controller);
        m_Impl->dynamics.contactTest(&probe, cb);
        if (cb.deepest <= 1e-5f) break;
        total += FromBt(cb.push);
    }
    return total;
}

// ---- Step and events ----

void PhysicsWorld::Simulate(float deltaSeconds) {
    if (!(deltaSeconds > 0.f)) return;
    Impl& impl = *m_Impl;
    impl.Sync();
    impl.dynamics.stepSimulation(deltaSeconds, 0, deltaSeconds);
    // Moving bodies write their new pose to their objects; the cached pose follows, so the
    // write-back does not count as a teleport.
    bool untouched = m_App.TransformVersion() == impl.syncedVersion;
    for (auto& ep : impl.entries) {
        PhysicsEntry& e = *ep;
        if (e.kind != EntryKind::Body || e.body->IsKinematic() || !e.object->isActive()) continue;
        const btTransform& pose = e.object->getWorldTransform();
        Vector3 p = FromBt(pose.getOrigin());
        Quaternion q = glm::normalize(FromBt(pose.getRotation()));
        static_cast<Component*>(e.body)->GetTransform().SetPositionAndRotation(p, q);
        Transform& t = static_cast<Component*>(e.body)->GetTransform();
        e.position = t.Position();
        e.rotation = t.Rotation();
        if (e.position != p || e.rotation != q) {
            // The transform rounds differently under a parent: hold Bullet to what it stores.
            btTransform held = MakeTransform(e.position, e.rotation);
            e.object->setWorldTransform(held);
            e.object->setInterpolationWorldTransform(held);
        }
    }
    // Triggers of moved bodies come along.
    for (auto& ep : impl.entries)
        if (ep->IsTrigger() && ep->body && !ep->body->IsKinematic()) impl.PlaceStandalone(*ep);
    if (untouched) impl.syncedVersion = m_App.TransformVersion();
    impl.GatherEvents();
    impl.Deliver();
}

void PhysicsWorld::Impl::GatherEvents() {
    std::map<std::pair<uint64_t, uint64_t>, PairState> now;
    struct Touch {
        PhysicsEntry* a;
        PhysicsEntry* b;
        btPersistentManifold* manifold;
    };
    std::vector<Touch> newTouches;
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        auto* a = EntryOf(m->getBody0());
        auto* b = EntryOf(m->getBody1());
        if (!a || !b || !PairWanted(*a, *b)) continue;
        bool trigger = a->IsTrigger() || b->IsTrigger();
        float limit = trigger ? 0.f : kTouchDistance;
        int point = -1;
        for (int p = 0; p < m->getNumContacts(); ++p)
            if (m->getContactPoint(p).getDistance() < limit) {
                point = p;
                break;
            }
        if (point < 0) continue;
        if (a->id > b->id) std::swap(a, b);
        auto key = std::make_pair(a->id, b->id);
        if (now.count(key)) continue;
        auto old = pairs.find(key);
        if (old != pairs.end()) {
            now[key] = old->second;
            continue;
        }
        // Which colliders of a body touch: the compound child of the first contact.
        const btManifoldPoint& cp = m->getContactPoint(point);
        bool aFirst = EntryOf(m->getBody0()) == a;
        PairState s;
        s.trigger = trigger;
        s.a = Ref<Collider>(ColliderAt(*a, aFirst ? cp.m_index0 : cp.m_index1));
        s.b = Ref<Collider>(ColliderAt(*b, aFirst ? cp.m_index1 : cp.m_index0));
        now[key] = s;
        newTouches.push_back({a, b, m});
    }

    auto collision = [&](PhysicsEntry* selfEntry, PhysicsEntry* otherEntry, Collider* other, btPersistentManifold* m) {
        Collision c;
        c.collider = Ref<Collider>(other);
        c.rigidBody = Ref<RigidBody>(other ? other->AttachedRigidBody() : nullptr);
        c.object = Ref<SceneObject>(other ? &other->GetObject() : nullptr);
        auto velocity = [](PhysicsEntry* e) {
            return e && e->kind == EntryKind::Body ? FromBt(e->Rigid()->getLinearVelocity()) : Vector3(0.f);
        };
        c.relativeVelocity = velocity(otherEntry) - velocity(selfEntry);
        if (m) {
            bool selfFirst = EntryOf(m->getBody0()) == selfEntry;
            for (int p = 0; p < m->getNumContacts(); ++p) {
                const btManifoldPoint& cp = m->getContactPoint(p);
                Vector3 n = FromBt(cp.m_normalWorldOnB); // from body 1 towards body 0
                ContactPoint point;
                point.point = FromBt(selfFirst ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
                point.normal = selfFirst ? n : -n;
                point.separation = cp.getDistance();
                c.contacts.push_back(point);
            }
        }
        return c;
    };

    for (auto& t : newTouches) {
        auto key = std::make_pair(t.a->id, t.b->id);
        PairState& s = now[key];
        if (s.trigger) {
            events.push_back({Event::TriggerEnter, s.a, s.b, {}});
            events.push_back({Event::TriggerEnter, s.b, s.a, {}});
        } else {
            events.push_back({Event::CollisionEnter, s.a, s.b, collision(t.a, t.b, s.b.Get(), t.manifold)});
            events.push_back({Event::CollisionEnter, s.b, s.a, collision(t.b, t.a, s.a.Get(), t.manifold)});
        }
    }
    for (auto& [key, s] : now)
        if (s.trigger) {
            events.push_back({Event::TriggerStay, s.a, s.b, {}});
            events.push_back({Event::TriggerStay, s.b, s.a, {}});
        }
    for (auto& [key, s] : pairs) {
        if (now.count(key)) continue;
        if (s.trigger) {
            events.push_back({Event::TriggerExit, s.a, s.b, {}});
            events.push_back({Event::TriggerExit, s.b, s.a, {}});
        } else {
            events.push_back({Event::CollisionExit, s.a, s.b, collision(nullptr, nullptr, s.b.Get(), nullptr)});
            events.push_back({Event::CollisionExit, s.b, s.a, collision(nullptr, nullptr, s.a.Get(), nullptr)});
        }
    }
    pairs = std::move(now);
}

void PhysicsWorld::Impl::Deliver() {
    auto batch = std::move(events);
    events.clear();
    std::vector<Ref<Component>> listeners;
    for (auto& ev : batch) {
        Collider* self = ev.self.Get();
        Collider* other = ev.other.Get();
        if (!self || !other) continue;
        // Whatever left the world in an earlier callback gets no more news but its exits.
        bool leaving = ev.kind == Event::TriggerExit || ev.kind == Event::CollisionExit;
        if (!leaving && (!self->m_World || !other->m_World)) continue;
        listeners.clear();
        auto collect = [&](SceneObject& o) {
            for (auto& comp : o.Components())
                if (dynamic_cast<PhysicsListener*>(comp.get())) listeners.emplace_back(comp.get());
        };
        collect(self->GetObject());
        if (RigidBody* rb = self->AttachedRigidBody(); rb && &rb->GetObject() != &self->GetObject()) collect(rb->GetObject());
        for (auto& ref : listeners) {
            Component* comp = ref.Get();
            self = ev.self.Get();
            other = ev.other.Get();
            if (!self || !other) break;
            if (!comp || !comp->IsActiveAndEnabled()) continue;
            if (!leaving && (!self->m_World || !other->m_World)) break;
            auto* l = dynamic_cast<PhysicsListener*>(comp);
            switch (ev.kind) {
            case Event::TriggerEnter: l->OnTriggerEnter(*other); break;
            case Event::TriggerStay: l->OnTriggerStay(*other); break;
            case Event::TriggerExit: l->OnTriggerExit(*other); break;
            case Event::CollisionEnter: l->OnCollisionEnter(ev.collision); break;
            case Event::CollisionExit: l->OnCollisionExit(ev.collision); break;
            }
        }
    }
}

} // namespace ew
