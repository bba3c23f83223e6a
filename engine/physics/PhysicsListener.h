#pragma once
// Components that want physics events derive from PhysicsListener as well as Component.
// Events go to every active, enabled listener on the collider's object, and on the object of the
// rigid body the collider belongs to when that is another object. They are gathered during the
// physics step and delivered after it, so a listener may destroy, disable or move anything.
//
// Trigger events need a rigid body (kinematic too) or a character controller on one side:
// enter on the first step two colliders overlap, stay once per step while they do, exit on the
// first step they do not (or when one of them leaves the world: disabled, destroyed, turned off).
// Collision events need a moving (non-kinematic) body on one side.
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

#include <vector>

namespace ew {

class CharacterController;
class Collider;
class RigidBody;
class SceneObject;

struct ContactPoint {
    Vector3 point{0.f};
    Vector3 normal{0.f}; // from the other collider towards this one
    float separation = 0.f; // negative when the shapes overlap
};

// One side's view of a collision: everything is about the other side.
struct Collision {
    Ref<Collider> collider;
    Ref<RigidBody> rigidBody;
    Ref<SceneObject> object;
    Vector3 relativeVelocity{0.f}; // of the other side against this one
    std::vector<ContactPoint> contacts;
};

// A contact met by a character controller while it moved.
struct ControllerColliderHit {
    Ref<CharacterController> controller;
    Ref<Collider> collider;
    Ref<RigidBody> rigidBody;
    Ref<SceneObject> object;
    Vector3 point{0.f};
    Vector3 normal{0.f};
    Vector3 moveDirection{0.f}; // unit direction of the move being made
    float moveLength = 0.f;     // length of the move being made
};

class PhysicsListener {
public:
    virtual ~PhysicsListener() = default;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    // Only on the controller's own object.
    virtual void OnControllerColliderHit(const ControllerColliderHit& /*hit*/) {}
};

} // namespace ew
