#pragma once
// One hit of a physics query.
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

namespace ew {

class Collider;
class RigidBody;
class SceneObject;

struct RaycastHit {
    Vector3 point{0.f};
    Vector3 normal{0.f};
    float distance = 0.f;
    Ref<Collider> collider;
    Ref<SceneObject> object;   // the collider's object
    Ref<RigidBody> rigidBody;  // the body the collider is attached to, if any
    int triangleIndex = -1;    // for mesh and terrain colliders
};

} // namespace ew
