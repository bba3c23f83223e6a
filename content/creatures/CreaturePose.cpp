/*
 * Reads the animator's states each frame and turns them into a small offset and tilt of the model.
 * Only the stride phase and the fall carry over between frames; the rest is worked out afresh, so
 * a lunge or flinch leaves nothing behind.
 */
#include "content/creatures/CreaturePose.h"

#include "engine/animation/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/Transform.h"
#include "engine/math/Rotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ew::content {

void CreaturePose::LateUpdate() {
    const Animator* animator = m_Animator.Get();
    if (!animator) return;
    if (!m_HasLayers) {
        m_Layers = {animator->GetLayerIndex("Base Layer"), animator->GetLayerIndex("Run"), animator->GetLayerIndex("Eat"),
                    animator->GetLayerIndex("Action")};
        m_HasLayers = true;
    }
    const float dt = Time().DeltaTime();
    const bool running = animator->IsInState("Running", m_Layers.run);
    const bool walking = running || animator->IsInState("Walking", m_Layers.walk);
    const bool grazing = animator->IsInState("Grazing", m_Layers.eat);
    const int action = m_Layers.action;
    const bool dead = animator->IsInState("Dead", action);

    m_Phase = std::fmod(m_Phase + dt * m_StrideHz * (running ? 2.2f : 1.f), 1.f);
    // Falling takes 1 / 2.5 = 0.4 s and rising 1 / 4 = 0.25 s; the clamp holds the model at either
    // end.
    m_Fall = std::clamp(m_Fall + (dead ? dt * 2.5f : -dt * 4.f), 0.f, 1.f);
    const float wave = std::sin(m_Phase * 2.f * std::numbers::pi_v<float>);
    float lift = walking && !dead ? std::fabs(wave) * (running ? 0.08f : 0.035f) : 0.f;
    float pitch = grazing ? 14.f : (running ? 4.f * wave : 0.f);
    float forward = 0.f;
    if (animator->IsInState("Attack", action)) {
        // Out and back over the bite.
        const float t = animator->CurrentStateTime(action);
        // Half a sine over 0.6 s: at 0.3 s the lunge peaks at 0.35 forward with the pitch lowered
        // by 3.5 degrees, and from 0.6 s on the clamp keeps it at zero.
        forward = 0.35f * std::sin(std::clamp(t / 0.6f, 0.f, 1.f) * std::numbers::pi_v<float>);
        pitch -= 10.f * forward;
    } else if (animator->IsInState("Hit", action)) {
        forward = -0.12f;
    }
    if (grazing) lift -= 0.05f;
    Transform& model = GetTransform();
    model.SetLocalPosition(Vector3(0.f, lift, forward));
    model.SetLocalRotation(Euler(pitch, 0.f, 90.f * m_Fall));
}

} // namespace ew::content
