#pragma once
// A loose physics prop every player sees in the same place: its owner streams the body's position,
// rotation and velocity, and every other copy eases toward the last state it read (or jumps to it
// when it has drifted more than 5 m).
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "net/client/NetworkService.h"

namespace ew {
class RigidBody;
}

namespace ew::game {

class PropsManager : public net::NetworkBehaviour, public net::StreamObserver {
public:
    static constexpr float kSnapDistance = 5.f;
    static constexpr float kEaseRate = 9.f; // per second

    Ref<RigidBody> rigidBody; // the body on this object when not set
    Vector3 syncPosition{0.f};
    Quaternion syncRotation{1.f, 0.f, 0.f, 0.f};
    Vector3 syncVelocity{0.f};
    double updateTime = 0.0; // game time of the last state read

    void OnSerializeView(net::NetworkStream& stream, const net::MessageInfo& info) override;

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    RigidBody* Body() const { return rigidBody.Get(); }
};

} // namespace ew::game
