/*
 * Turns the events of a first-person object into animator triggers, then places the model each
 * frame from the state the animator reports. Awake makes the subscriptions, and LateUpdate reads
 * back the state's name and time, so the motion follows the animator and not the events
 * themselves. Position and angles are rebuilt from the rest and aim values each time, so offsets
 * never add up over frames.
 */
#include "content/weapons/HeldItemPose.h"

#include "engine/animation/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "game/core/PlayerEventHandler.h"
#include "game/player/weapons/FPMelee.h"

#include <algorithm>
#include <cmath>

namespace ew::content {

void HeldItemPose::Awake() {
    game::FPObject* object = m_Object.Get();
    if (!object) return;
    object->Draw.AddListener(game::Callback<>(*this, [this] { Trigger(kDraw); }));
    object->Holster.AddListener(game::Callback<>(*this, [this] { Trigger(kHolster); }));
    // Melee is tested first, so an object that matched both casts would get the swing triggers and
    // not Fire. A plain FPObject matches neither and only draws and holsters.
    if (auto* melee = dynamic_cast<game::FPMelee*>(object)) {
        melee->m_MeleeAttack.AddListener(
            game::Callback<bool>(*this, [this](bool lands) { Trigger(lands ? kSwingHit : kSwingMiss); }));
    } else if (auto* weapon = dynamic_cast<game::FPWeaponBase*>(object)) {
        weapon->m_Attack.AddListener(game::Callback<>(*this, [this] { Trigger(kFire); }));
    }
}

void HeldItemPose::Trigger(const char* name) {
    if (Animator* animator = m_Animator.Get()) animator->SetTrigger(name);
}

void HeldItemPose::LateUpdate() {
    Animator* animator = m_Animator.Get();
    SceneObject* model = m_Model.Get();
    if (!animator || !model) return;
    const game::FPObject* object = m_Object.Get();
    const game::PlayerEventHandler* player = object ? object->Player() : nullptr;
    const bool aiming = player && player->Aim.Active();
    // Closes a share of the remaining gap each frame: 0.2 of it at 60 frames a second. The cap at
    // 1 keeps a frame longer than 1/12 s from overshooting the target.
    m_Aimed += ((aiming ? 1.f : 0.f) - m_Aimed) * std::min(1.f, 12.f * Time().DeltaTime());

    const std::string_view state = animator->CurrentStateName();
    const float t = animator->CurrentStateTime();
    Vector3 position = glm::mix(m_RestPosition, m_AimPosition, m_Aimed);
    Vector3 angles = glm::mix(m_RestAngles, m_AimAngles, m_Aimed);
    if (state == kDraw) {
        const float k = std::clamp(t / 0.5f, 0.f, 1.f);
        position.y -= 0.35f * (1.f - k) * (1.f - k);
        angles.x += 40.f * (1.f - k);
    } else if (state == kHolster) {
        const float k = std::clamp(t / 0.4f, 0.f, 1.f);
        position.y -= 0.35f * k * k;
        angles.x += 40.f * k;
    } else if (state == kSwingHit || state == kSwingMiss) {
        // Raised back, then down and across; the blow lands a third of the way in.
        const float k = std::clamp(t / 0.6f, 0.f, 1.f);
        // Runs from 0 to -1 by k = 0.25, up to 1.5 by k = 0.5, then back to 0, so the swing ends
        // at rest without a jump. At 0.3 s the arc is 1.5, which turns the model 75 degrees about
        // x.
        const float arc = k < 0.25f ? -k / 0.25f : (k < 0.5f ? -1.f + 2.5f * (k - 0.25f) / 0.25f : 1.5f * (1.f - (k - 0.5f) / 0.5f));
        angles += Vector3(50.f * arc, -20.f * arc, 15.f * arc);
        position.z += 0.1f * std::max(arc, 0.f);
    } else if (state == kFire) {
        const float k = std::clamp(t / 0.2f, 0.f, 1.f);
        angles.x -= 12.f * (1.f - k);
        position.z -= 0.06f * (1.f - k);
    }
    model->GetTransform().SetLocalPosition(position);
    model->GetTransform().SetLocalRotation(Euler(angles));
}

} // namespace ew::content
