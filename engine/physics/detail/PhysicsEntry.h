#pragma once
// The world's record of one Bullet collision object. Only the physics sources include this.
#include "engine/math/MathTypes.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ew {
class Collider;
class RigidBody;
class CharacterController;
class SceneObject;
class Transform;
} // namespace ew

namespace ew::detail {

enum class EntryKind {
    Static,     // a solid collider without a body
    Trigger,    // a trigger collider, with or without a body
    Body,       // a rigid body and the solid colliders that make its shape
    Controller, // a character controller's capsule
};

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

struct PhysicsEntry {
    EntryKind kind = EntryKind::Static;
    uint64_t id = 0; // never reused, so event pairs outlive the entry safely
    std::unique_ptr<btCollisionObject> object; // a btRigidBody for bodies
    std::unique_ptr<btCollisionShape> shape;   // the object's shape (a compound for bodies)
    std::unique_ptr<btCollisionShape> emptyShape;
    Transform* transform = nullptr; // the one the entry follows (see OwnerOf), kept for the sync
    Collider* collider = nullptr; // Static, Trigger, Controller
    RigidBody* body = nullptr;    // Body; for a Trigger the body it belongs to
    std::vector<Collider*> children;                          // Body: compound child -> collider
    std::vector<std::unique_ptr<btCollisionShape>> childShapes; // Body
    std::vector<Matrix4> childPoses;                          // Body: collider object relative to the body
    // Data the shapes point into.
    std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshArrays;
    std::vector<std::vector<float>> meshVertices;
    std::vector<std::vector<int>> meshIndices;
    std::vector<float> heights; // metres above the terrain's corner, row after row
    int heightResolution = 0;
    Vector2 heightCell{0.f};
    Vector3 heightSize{0.f};
    uint64_t terrainVersion = 0;
    // The pose last given to Bullet, and the app's transform version when it was read: a transform
    // that has not moved since needs no look.
    uint64_t poseVersion = 0;
    Vector3 position{0.f};
    Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    Vector3 scale{1.f};
    bool inWorld = false;
    bool terrain = false; // a heightfield: rays and sphere overlaps test it without Bullet

    btRigidBody* Rigid() const { return static_cast<btRigidBody*>(object.get()); }
    bool IsTrigger() const { return kind == EntryKind::Trigger; }
};

} // namespace ew::detail
