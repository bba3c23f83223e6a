/*
 * Walks between points with a random pause at each, and lets a suspected position take precedence
 * over the route. Health changes and gunshots arrive through listeners that only store that
 * position; the next update acts on it. The listeners are registered on activation and removed on
 * deactivation, so nothing is noticed while another action runs.
 */
#include "game/world/ai/actions/Patrol.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "game/core/AudioUtils.h"
#include "game/core/EntityEventHandler.h"
#include "game/core/GameController.h"
#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"
#include "game/world/ai/actions/ActionSupport.h"

namespace ew::game {

void Patrol::OnStart(AIBrain& brain) {
    // With no effects it can match no goal state, so the planner never puts it in a chain.
    SetTable(0, true, ET::ActionRepeatType::Repetitive, {}, {});
    PointBased::OnStart(brain);
    // The listener callbacks and StopListening are not handed a brain, so they use this one.
    m_Brain = Ref<AIBrain>(brain);
}

void Patrol::Activate(AIBrain& brain) {
    if (AISettings* settings = brain.Settings()) settings->Movement().MoveTo(CurrentPoint(brain), false);
    // Removing the old listeners first keeps a second activation from registering twice.
    StopListening();
    // The action must be owned by a shared_ptr, or shared_from_this throws.
    auto self = std::static_pointer_cast<Patrol>(shared_from_this());
    if (EntityEventHandler* entity = brain.Entity()) {
        m_HealthListener = Callback<HealthEventData>(self, &Patrol::On_ChangeHealth);
        entity->ChangeHealth.AddListener(m_HealthListener);
    }
    if (AudioUtils* audio = GameController::Audio(brain.GetApp())) {
        m_GunshotListener = Callback<>(self, &Patrol::OnChanged_LastGunshot);
        audio->LastGunshot.AddChangeListener(m_GunshotListener);
    }
}

void Patrol::StopListening() {
    AIBrain* brain = m_Brain.Get();
    if (brain && m_HealthListener)
        if (EntityEventHandler* entity = brain->Entity()) entity->ChangeHealth.RemoveListener(m_HealthListener);
    if (brain && m_GunshotListener)
        if (AudioUtils* audio = GameController::Audio(brain->GetApp())) audio->LastGunshot.RemoveChangeListener(m_GunshotListener);
    // Cleared last, because removal above needs the same callbacks that were added.
    m_HealthListener = {};
    m_GunshotListener = {};
}

void Patrol::On_ChangeHealth(const HealthEventData& data) {
    // Damage without a known source leaves an earlier suspicion in place.
    if (const EntityEventHandler* damager = data.Damager.Get()) m_SuspectedTarget = damager->GetTransform().Position();
}

void Patrol::OnChanged_LastGunshot() {
    AIBrain* brain = m_Brain.Get();
    AudioUtils* audio = brain ? GameController::Audio(brain->GetApp()) : nullptr;
    const AISettings* settings = brain ? brain->Settings() : nullptr;
    if (!audio || !settings) return;
    const Vector3 shot = audio->LastGunshot.Get().Position;
    const float range = static_cast<float>(settings->Detection().HearRange());
    // With a hearing range of 20, a shot 15 away counts: 225 is below 400.
    if (SqrMagnitude(brain->GetTransform().Position() - shot) < range * range) m_SuspectedTarget = shot;
}

void Patrol::OnUpdate(AIBrain& brain) {
    AISettings* settings = brain.Settings();
    if (!settings) return;
    EntityMovement& movement = settings->Movement();
    const double now = ai::Now(brain);
    if (m_SuspectedTarget) {
        // The move is ordered only when the destination differs, not on each update.
        if (movement.CurrentDestination() != *m_SuspectedTarget) movement.MoveTo(*m_SuspectedTarget, false);
        if (movement.ReachedDestination(true)) m_SuspectedTarget.reset();
    } else if (movement.ReachedDestination(true)) {
        // The first update after arrival draws the pause and later ones wait it out: arriving at
        // 100 s with a draw of 9.5 s, it leaves after 109.5 s.
        if (!m_Waiting) {
            m_Waiting = true;
            m_NextMoveTime = now + brain.GetApp().GetRandom().Range(m_WaitTime.x, m_WaitTime.y);
        } else if (now > m_NextMoveTime) {
            ChangePatrolPoint(brain);
            movement.MoveTo(CurrentPoint(brain), m_IsUrgent);
            m_Waiting = false;
        }
    }
    if (m_LastAudioPlayTime + m_AudioPlayInterval < now) {
        m_Audio.Play(ItemSelectionMethod::RandomlyButExcludeLast, settings->GetAudioSource(), 1.f);
        m_LastAudioPlayTime = now;
    }
}

bool Patrol::IsDone(AIBrain&) { return false; }

// A suspicion not yet looked into survives this, and the next patrol's updates follow it up.
void Patrol::OnDeactivation(AIBrain& brain) {
    if (AISettings* settings = brain.Settings()) {
        settings->Animation().ToggleBool(EntityAnimation::kWalk, false);
        settings->Animation().ToggleBool(EntityAnimation::kRun, false);
        if (AudioSource* source = settings->GetAudioSource()) source->Stop();
    }
    StopListening();
}

} // namespace ew::game
