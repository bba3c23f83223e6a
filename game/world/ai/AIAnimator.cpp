/*
 * Listens to the entity's ChangeHealth and passes each loss of health to the animator.
 */
#include "game/world/ai/AIAnimator.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "game/core/EntityEventHandler.h"

#include <cmath>

namespace ew::game {

void AIAnimator::Awake() {
    if (!m_Animator) m_Animator = Ref<Animator>(GetComponentInChildren<Animator>(true));
    if (EntityEventHandler* entity = Entity())
        entity->ChangeHealth.AddListener(Callback<HealthEventData>(*this, &AIAnimator::On_ChangeHealth));
}

void AIAnimator::On_ChangeHealth(const HealthEventData& data) {
    Animator* animator = m_Animator.Get();
    // Healing and a change of 0 cause no flinch.
    if (!animator || data.Delta >= 0.f) return;
    // A loss of 25 gives a weight of 0.25; an animator without that layer only gets the trigger.
    if (animator->LayerCount() > kHurtLayer) animator->SetLayerWeight(kHurtLayer, std::fabs(data.Delta) / 100.f);
    if (animator->HasParameter(kGetHitTrigger)) animator->SetTrigger(kGetHitTrigger);
}

} // namespace ew::game
