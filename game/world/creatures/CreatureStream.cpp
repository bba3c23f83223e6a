/*
 * On the owner, LateUpdate counts attacks from the animator after the animation pass and Write
 * sends that count with the pose and bools. On a copy, Read stores the pose and drives the
 * animator, and Update moves the transform toward the stored pose frame by frame. The role is
 * fixed once in Awake, and both sides share m_Position and m_Rotation as the last known pose.
 * Write and Read must keep the same field order, and both ends need the same number of streamed
 * bools.
 */
#include "game/world/creatures/CreatureStream.h"

#include "engine/animation/Animator.h"
#include "engine/base/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Rotation.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace ew::game {

void CreatureStream::Awake() {
    // No view, or a view that did not come from a network instantiate, also means owner, so a
    // locally made creature keeps running itself. The pose fields start from the transform so the
    // accessors give a real place before anything is received.
    const net::NetworkView* view = GetComponentInParent<net::NetworkView>(true);
    m_IsOwner = !view || !view->IsNetworkInstantiated() || view->IsMine();
    m_Position = GetTransform().Position();
    m_Rotation = GetTransform().Rotation();
}

int CreatureStream::AttackLayer() const {
    const Animator* animator = m_Animator.Get();
    const AnimatorController* controller = animator ? animator->Controller() : nullptr;
    if (!controller) return -1;
    const int state = controller->FindState(m_AttackState);
    return state < 0 ? -1 : controller->States()[static_cast<std::size_t>(state)].layer;
}

void CreatureStream::LateUpdate() {
    if (!m_IsOwner) return;
    // The animation pass has run: an attack begun this frame shows as its state just entered.
    const Animator* animator = m_Animator.Get();
    // Looked up once and then kept, -1 included, so a creature without an attack state does not
    // search its controller again each frame.
    if (m_AttackLayer == -2) m_AttackLayer = AttackLayer();
    const int layer = m_AttackLayer;
    if (!animator || layer < 0) return;
    const bool attacking = animator->IsInState(m_AttackState, layer);
    const float time = attacking ? animator->CurrentStateTime(layer) : 0.f;
    // A new attack is either entering the state or its time running backwards, which means the
    // state was restarted without being left. Times of 0.2, 0.6, 0.1 in a row while attacking
    // count as two attacks.
    if (attacking && (!m_WasAttacking || time < m_AttackTime)) ++m_AttacksPlayed;
    m_WasAttacking = attacking;
    m_AttackTime = time;
}

void CreatureStream::Update() {
    if (m_IsOwner || !m_HasPose) return;
    Transform& t = GetTransform();
    // Easing over a long gap would drag the creature through whatever lies between, so beyond 6
    // units it is placed directly.
    if (glm::distance(t.Position(), m_Position) > kSnapDistance) {
        t.SetPositionAndRotation(m_Position, m_Rotation);
        return;
    }
    // The step is a share of the remaining distance: at 0.02 s a frame it is 0.2. From 0.1 s up it
    // is held at 1, so a slow frame lands on the pose and does not overshoot it.
    const float k = std::min(1.f, kEaseRate * Time().DeltaTime());
    t.SetPositionAndRotation(Lerp(t.Position(), m_Position, k), Nlerp(t.Rotation(), m_Rotation, k));
}

void CreatureStream::OnSerializeView(net::NetworkStream& stream, const net::MessageInfo&) {
    if (stream.IsWriting()) Write(stream);
    else Read(stream);
}

void CreatureStream::Write(net::NetworkStream& stream) {
    const Transform& t = GetTransform();
    stream.Write(t.Position());
    stream.Write(t.Rotation());
    const Animator* animator = m_Animator.Get();
    // A name the animator lacks is still written, as false. Leaving it out would shift every later
    // value for the reader.
    for (const std::string& name : m_StreamedBools)
        stream.Write(animator && animator->HasParameter(name, AnimatorParameterType::Bool) && animator->GetBool(name));
    stream.Write(m_AttacksPlayed);
}

void CreatureStream::Read(net::NetworkStream& stream) {
    if (m_IsOwner) return; // the owner writes; a stray stream from elsewhere changes nothing
    // Everything is read into locals first, so a stream that ends early leaves the pose, the bools
    // and the attack count as they were.
    Vector3 position(0.f);
    Quaternion rotation(1.f, 0.f, 0.f, 0.f);
    std::vector<bool> bools(m_StreamedBools.size(), false);
    std::int32_t attacks = 0;
    if (!stream.Read(position) || !stream.Read(rotation)) return; // the service logs the stream error
    for (std::size_t i = 0; i < bools.size(); ++i) {
        bool b = false;
        if (!stream.Read(b)) return;
        bools[i] = b;
    }
    if (!stream.Read(attacks)) return;
    const float length = glm::length(rotation);
    // The stream refuses numbers that are not finite; a rotation can still have no length.
    if (!(length > 1e-4f)) {
        GetLog().Warning("[CreatureStream] dropped a streamed pose of '{}': its rotation has no length",
                         GetObject().Name());
        return;
    }
    m_Position = position;
    // Scaled to unit length: (2, 0, 0, 0) becomes (1, 0, 0, 0).
    m_Rotation = rotation / length;
    // The first pose is taken at once; easing starts from there with the next Update.
    if (!m_HasPose) GetTransform().SetPositionAndRotation(m_Position, m_Rotation);
    m_HasPose = true;

    Animator* animator = m_Animator.Get();
    if (!animator) return;
    for (std::size_t i = 0; i < bools.size(); ++i) {
        // The value has already been taken from the stream, so skipping a name here does not
        // disturb the others.
        if (!animator->HasParameter(m_StreamedBools[i], AnimatorParameterType::Bool)) continue;
        animator->SetBool(m_StreamedBools[i], bools[i]);
    }
    // The first stream tells how many attacks went before this copy; only later ones play.
    if (m_AttacksSeen < 0 || attacks < m_AttacksSeen) m_AttacksSeen = attacks;
    // With -1 seen, a first count of 5 only sets the baseline. A later 7 sets the trigger once and
    // moves the baseline to 7. A count that drops, say to 2, becomes the new baseline without
    // playing anything.
    if (attacks > m_AttacksSeen) {
        m_AttacksSeen = attacks;
        if (animator->HasParameter(m_AttackTrigger, AnimatorParameterType::Trigger)) animator->SetTrigger(m_AttackTrigger);
    }
}

} // namespace ew::game
