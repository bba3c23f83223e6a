#pragma once
// How a networked creature reaches the players who do not own it. Its brain, navigation agent and
// senses run on the owner's device only (copies running their own would wander apart); the owner
// streams where the creature is, which way it faces and its animation, and every copy eases toward
// that. A creature made on one device only (no room) is its own owner and streams nothing.
//
// Stream: position, rotation, one bool per streamed animation bool, then how many attacks the
// owner has played so far (a copy plays one for each it has not seen).
#include "engine/core/Object.h"
#include "game/core/EntityBehaviour.h"
#include "net/client/NetworkView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ew {
class Animator;
}

namespace ew::game {

class CreatureStream : public EntityBehaviour, public net::StreamObserver {
public:
    // Per second, toward the streamed pose; farther than the snap distance the copy jumps there.
    static constexpr float kEaseRate = 10.f;
    static constexpr float kSnapDistance = 6.f;

    // ---- authored in the template
    Ref<Animator> m_Animator;
    std::vector<std::string> m_StreamedBools{"Walk", "Run", "Eat"};
    // The trigger a copy fires for each attack the owner plays, and the owner's state that shows one.
    std::string m_AttackTrigger = "Attack";
    std::string m_AttackState = "Attack";

    bool IsOwner() const { return m_IsOwner; }
    std::int32_t AttacksPlayed() const { return m_AttacksPlayed; }
    // Copies: the pose last received.
    const Vector3& StreamedPosition() const { return m_Position; }
    const Quaternion& StreamedRotation() const { return m_Rotation; }

    void OnSerializeView(net::NetworkStream& stream, const net::MessageInfo& info) override;

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Write(net::NetworkStream& stream);
    void Read(net::NetworkStream& stream);
    // The animation layer that holds the attack state; -1 without one.
    int AttackLayer() const;

    bool m_IsOwner = true;
    int m_AttackLayer = -2; // not looked up yet
    bool m_HasPose = false;
    Vector3 m_Position{0.f};
    Quaternion m_Rotation{1.f, 0.f, 0.f, 0.f};
    std::int32_t m_AttacksPlayed = 0;
    // Owner: whether the attack state played last frame, and for how long.
    bool m_WasAttacking = false;
    float m_AttackTime = 0.f;
    // Copy: attacks the owner had played when the copy first heard of it, then as last received.
    std::int32_t m_AttacksSeen = -1;
};

} // namespace ew::game
