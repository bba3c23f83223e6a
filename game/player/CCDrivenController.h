#pragma once
// The player's movement: on the owner the motor drives the capsule from the hub's input; on remote
// copies the body eases toward the streamed state.
#include "engine/math/MathTypes.h"
#include "game/core/PlayerBehaviour.h"
#include "net/client/NetworkView.h"

namespace ew::game {

class CCDrivenController : public PlayerBehaviour {
public:
    // Values 1 to 5 of the player's state stream: position, rotation, local velocity, grounded, crouched.
    void SerializeState(net::NetworkStream& stream, const net::MessageInfo& info);
    bool Crouched() const { return m_Crouched; }

    Vector3 correctPlayerPos{0.f};
    Quaternion correctPlayerRot{1.f, 0.f, 0.f, 0.f};
    Vector3 networkDirection{0.f};
    bool networkIsGrounded = false;
    bool networkCrouch = false;

protected:
    bool m_Crouched = false;
};

} // namespace ew::game
