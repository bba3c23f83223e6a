/*
 * Adds fall damage and hurt reactions to the generic vitals. Landing lowers health through
 * ChangeHealth on the owning copy only, while the reactions hang on the health value itself, so
 * they run wherever that value drops.
 */
#include "game/player/EntityVitals.h"

#include "engine/animation/Animator.h"
#include "game/core/EntityEventHandler.h"

#include <cmath>

namespace ew::game {

float EntityVitals::FallDamage(float landSpeed) const {
    // With a minimum of 4 and a maximum of 20, landing at 3 costs nothing, at 10 costs 50 and at
    // 25 costs 125: the result is not capped here.
    if (landSpeed < m_MinFallSpeed || m_MaxFallSpeed <= 0.f) return 0.f;
    return 100.f * landSpeed / m_MaxFallSpeed;
}

void EntityVitals::Awake() {
    GenericVitals::Awake();
    EntityEventHandler* entity = Entity();
    if (!entity) return;
    entity->Land.AddListener(Callback<float>(*this, &EntityVitals::On_Land));
    entity->Health.AddChangeListener(Callback<>(*this, &EntityVitals::OnChanged_Health));
}

void EntityVitals::On_Land(const float& landSpeed) {
    // Only the owner's motor lands; a copy never takes its own fall damage.
    if (!IsOwningCopy()) return;
    const float damage = FallDamage(landSpeed);
    if (damage <= 0.f) return;
    if (EntityEventHandler* entity = Entity()) entity->ChangeHealth.Try(HealthEventData(-damage));
    m_FallDamageAudio.Play(ItemSelectionMethod::Randomly, m_AudioSource.Get());
}

void EntityVitals::OnChanged_Health() {
    const EntityEventHandler* entity = Entity();
    if (!entity) return;
    const float difference = entity->Health.Get() - entity->Health.GetLastValue();
    if (difference >= 0.f) return;
    if (Animator* animator = m_Animator.Get()) {
        // The amount is set before the trigger, so it is already current when the trigger is
        // consumed. A loss of 15 with m_GetHitMax at 30 gives 0.5.
        if (animator->HasParameter(kGetHitAmountParameter))
            animator->SetFloat(kGetHitAmountParameter, std::abs(difference / m_GetHitMax));
        if (animator->HasParameter(kGetHitTrigger)) animator->SetTrigger(kGetHitTrigger);
    }
    // Every copy hears it: a copy's health drops when the owner tells it the new one.
    const double now = Now();
    if (now > m_NextTimeCanScream) {
        m_HurtAudio.Play(ItemSelectionMethod::RandomlyButExcludeLast, m_AudioSource.Get());
        m_NextTimeCanScream = now + m_TimeBetweenScreams;
    }
}

} // namespace ew::game
