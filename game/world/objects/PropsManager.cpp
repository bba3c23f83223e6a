/*
 * Streams a rigid body's state from the owner and moves the other copies toward it.
 * OnSerializeView fills the sync fields on reading, and FixedUpdate consumes them at the physics
 * rate, so motion stays smooth between updates.
 */
#include "game/world/objects/PropsManager.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Rotation.h"
#include "engine/physics/RigidBody.h"

namespace ew::game {

void PropsManager::Awake() {
    if (!rigidBody) rigidBody = Ref<RigidBody>(GetComponent<RigidBody>());
}

void PropsManager::Start() {
    // Starting from the current place keeps a copy still until its first update, instead of
    // pulling it toward the origin.
    syncPosition = GetTransform().Position();
    syncRotation = GetTransform().Rotation();
}

void PropsManager::OnSerializeView(net::NetworkStream& stream, const net::MessageInfo&) {
    RigidBody* body = Body();
    if (stream.IsWriting()) {
        if (!body) return;
        // The order position, rotation, velocity must match the reads below.
        stream.Write(body->GetTransform().Position());
        stream.Write(body->GetTransform().Rotation());
        stream.Write(body->Velocity());
        return;
    }
    Vector3 position(0.f), velocity(0.f);
    Quaternion rotation(1.f, 0.f, 0.f, 0.f);
    // A spoilt update is reported by the service and leaves the last good state.
    if (!stream.Read(position) || !stream.Read(rotation) || !stream.Read(velocity)) return;
    // A quaternion of zero length cannot be normalized.
    if (glm::length(rotation) < 1e-6f) {
        GetLog().Warning("Prop '{}': a state with no rotation was dropped", GetObject().Name());
        return;
    }
    syncPosition = position;
    syncRotation = glm::normalize(rotation);
    syncVelocity = velocity;
    updateTime = Time().Time();
}

void PropsManager::FixedUpdate() {
    const net::NetworkView* view = GetComponentInParent<net::NetworkView>(true);
    RigidBody* body = Body();
    if (!body || !view || view->IsMine()) return;
    Transform& node = body->GetTransform();
    if (glm::length(node.Position() - syncPosition) > kSnapDistance) {
        node.SetPosition(syncPosition);
        node.SetRotation(syncRotation);
        return;
    }
    // At a fixed step of 0.02 s this is 0.18, so each step closes 18% of the remaining gap.
    const float t = Time().FixedDeltaTime() * kEaseRate;
    node.SetPosition(Lerp(node.Position(), syncPosition, t));
    node.SetRotation(Nlerp(node.Rotation(), syncRotation, t));
}

} // namespace ew::game
