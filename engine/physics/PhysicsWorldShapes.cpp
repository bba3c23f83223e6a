// Bullet's shapes and poses of the world's entries, and bringing moved objects in.
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/CharacterController.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"
#include "engine/terrain/Terrain.h"

#include <algorithm>
#include <cmath>

namespace ew {

using detail::AbsScale;
using detail::EntryKind;
using detail::MakeTransform;
using detail::MaxComponent;
using detail::PhysicsEntry;
using detail::PoseMatrix;
using detail::SamePose;
using detail::ToBt;

// Builds the Bullet shape for each kind of collider, places entries, and brings moved objects into
// Bullet. World scale is baked into most shapes, so a move needs only a new pose while a change of
// scale usually needs a new shape. Standalone entries go through BuildShape and PlaceStandalone; a
// body's colliders are gathered by RebuildBody into one compound, posed relative to the body. Sync
// compares transforms with the pose cached in each entry and then skips, moves or rebuilds it.
// Buffers that Bullet only points into live in the entry and must outlive its shape.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::BuildShape(Collider& c, const Vector3& scale, PhysicsEntry& store,
                                                               bool forceConvex) {
    Vector3 s = AbsScale(scale);
    switch (c.Shape()) {
    case ColliderShape::Box: {
        Vector3 half = glm::max(glm::abs(static_cast<BoxCollider&>(c).Size()) * s * 0.5f, Vector3(1e-4f));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // The margin is part of the box's outer size, so it must stay thinner than the box: half
        // extents of (1, 0.05, 1) give 0.025, while from 0.08 up the cap of 0.04 applies.
        box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
        return box;
    }
    case ColliderShape::Sphere:
        return std::make_unique<btSphereShape>(std::max(1e-4f, static_cast<SphereCollider&>(c).Radius() * MaxComponent(s)));
    case ColliderShape::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        int axis = cap.Direction();
        float axisScale = s[axis];
        // The length follows the scale along the axis, the radius the larger of the other two,
        // because Bullet's capsule has a round section. Radius 0.5, height 2, axis 1 and scale (1,
        // 3, 2) give r = 0.5 * 2 = 1 and cyl = 6 - 2 = 4.
        float other = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        float r = std::max(1e-4f, cap.Radius() * other);
        // Bullet's capsule height leaves out the two caps. A height below the diameter gives 0,
        // which makes a sphere.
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
            // The signed scale is used, so a negative axis mirrors the mesh. Passing false puts
            // off the bounding box until recalcLocalAabb, rather than updating it for each point.
            for (auto& v : mesh->vertices) hull->addPoint(ToBt(v * scale), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.001f);
            return hull;
        }
        const int vertexCount = static_cast<int>(mesh->vertices.size());
        std::vector<int> indices;
        indices.reserve(mesh->indices.size());
        // Only whole triangles are read: seven indices give two, and the last index is ignored.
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
        // Bullet keeps bare pointers to these buffers. A later push_back may move the vectors, but
        // their heap memory stays where it is.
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
        // Normalized heights become world heights here, so the vertical scaling below stays 1:
        // 0.25 under a top of 80 gives 20.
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
    e.poseVersion = world.m_App.TransformVersion();
    e.position = t.Position();
    e.rotation = t.Rotation();
    e.scale = t.LossyScale();
    btTransform pose;
    if (c.Shape() == ColliderShape::Terrain) {
        // Bullet centres a heightfield on its box; the terrain starts at its corner.
        auto data = static_cast<TerrainCollider&>(c).Data();
        Vector3 size = data ? data->Size() : Vector3(0.f);
        // A size of (100, 20, 100) at the origin is centred on (50, 10, 50). The object's rotation
        // and scale play no part.
        pose = MakeTransform(e.position + size * 0.5f, IdentityRotation());
    } else if (c.Shape() == ColliderShape::Controller) {
        pose = MakeTransform(e.position + c.Center(), IdentityRotation());
    } else {
        // The centre is a local offset, so it is scaled, then turned. At (10, 0, 0) with scale 2,
        // half a turn about y and centre (1, 0, 0), the shape lands at (8, 0, 0).
        pose = MakeTransform(e.position + e.rotation * (c.Center() * e.scale), e.rotation);
    }
    e.object->setWorldTransform(pose);
    // Bullet derives a kinematic object's velocity from the gap between these two poses; with both
    // equal, the move counts as a jump.
    e.object->setInterpolationWorldTransform(pose);
    if (e.inWorld) dynamics.updateSingleAabb(e.object.get());
}

void PhysicsWorld::Impl::RebuildBody(PhysicsEntry& e) {
    RemoveFromWorld(e);
    auto* compound = static_cast<btCompoundShape*>(e.shape.get());
    while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
    // The compound holds bare pointers, so the shapes may only be freed once it has let go of
    // them.
    e.childShapes.clear();
    e.childPoses.clear();
    e.meshArrays.clear();
    e.meshVertices.clear();
    e.meshIndices.clear();
    Transform& bt = static_cast<Component*>(e.body)->GetTransform();
    e.poseVersion = world.m_App.TransformVersion();
    e.position = bt.Position();
    e.rotation = bt.Rotation();
    e.scale = bt.LossyScale();
    // Body scale stays out of the matrix because it is already in each child's world scale. With
    // the body at (5, 0, 0) and a child at (7, 0, 0) with scale 2 and centre (0, 1, 0), both
    // unrotated, rel moves by (2, 0, 0) and p is (2, 2, 0).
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
        // Kept without the centre: Sync computes the same matrix to see whether a child moved
        // against the body.
        e.childPoses.push_back(rel);
        c.m_ChildIndex = static_cast<int>(i);
    }
    e.object->setCollisionShape(e.children.empty() ? e.emptyShape.get() : e.shape.get());
    btTransform pose = MakeTransform(e.position, e.rotation);
    e.object->setWorldTransform(pose);
    e.object->setInterpolationWorldTransform(pose);
    // After the pose, because the world inertia tensor depends on the rotation, and before
    // AddToWorld, because Bullet looks at mass and flags when a body is added.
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
        // Bullet takes a zero as an axis that cannot turn, so the fallback is a solid sphere of
        // radius 0.5: 0.4 * m * 0.25, or 1 on each axis for a mass of 10. Written as a negation,
        // the test catches NaN too.
        if (e.children.empty() || !(inertia.x() > 0.f && inertia.y() > 0.f && inertia.z() > 0.f))
            inertia = btVector3(1, 1, 1) * (0.4f * rb.Mass() * 0.25f);
        body->setMassProps(rb.Mass(), inertia);
        // Bullet's setActivationState, which activate calls, does not leave DISABLE_DEACTIVATION;
        // a body that was kinematic would otherwise stay awake for good.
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
        // Without the flag, Bullet would give a dynamic body the world's gravity as it is added.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    body->updateInertiaTensor();
}

void PhysicsWorld::Impl::Sync() {
    uint64_t version = world.m_App.TransformVersion();
    // Terrains edited since the last look get their new heights.
    for (PhysicsEntry* e : terrains) {
        // Checked before the early return below, since an edit of the heights need not change the
        // transform version.
        auto* collider = static_cast<TerrainCollider*>(e->collider);
        const TerrainData* data = collider->Data().get();
        if (data && data->HeightVersion() != e->terrainVersion) world.Rebuild(*collider);
    }
    if (version == syncedVersion) return;
    // Most of the world stands still while something else moves: only transforms moved since
    // their pose was read are looked at again. Siblings come in a row (a piece's sockets), so
    // the last parent's answer is kept.
    const Transform* lastParent = nullptr;
    uint64_t lastParentMoved = 0;
    // Walked by index, since Rebuild can delete an entry and add another while the loop runs.
    for (size_t i = 0; i < entries.size(); ++i) {
        PhysicsEntry& e = *entries[i];
        Transform& t = *e.transform;
        uint64_t moved = t.MovedAt();
        if (const Transform* parent = t.Parent()) {
            if (parent != lastParent) {
                lastParent = parent;
                lastParentMoved = parent->LastMoved();
            }
            moved = std::max(moved, lastParentMoved);
        }
        if (e.kind == EntryKind::Body)
            for (Collider* child : e.children) moved = std::max(moved, child->GetTransform().LastMoved());
        if (moved <= e.poseVersion) continue;
        e.poseVersion = version;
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
                    // The tolerance absorbs the rounding of inverse times pose, which would
                    // otherwise rebuild a body that merely moved.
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
            // A sleeping body would otherwise hang at its new place until something woke it.
            if (!e.body->IsKinematic()) e.object->activate(true);
            if (e.inWorld) dynamics.updateSingleAabb(e.object.get());
            continue;
        }
        if (SamePose(e, p, q, s)) continue;
        // Terrain and controller shapes do not use the object's scale, so a new pose is enough for
        // them.
        if (s != e.scale && e.collider->Shape() != ColliderShape::Terrain && e.collider->Shape() != ColliderShape::Controller) {
            world.Rebuild(*e.collider);
            continue;
        }
        PlaceStandalone(e);
    }
    syncedVersion = version;
}

} // namespace ew
