/*
 * Steers the creature to a point opposite the nearest target, worked out anew on each update so
 * that it keeps ahead of a pursuer. Starting and stopping use different tests: it starts only when
 * a target is within the flee distance, but goes on while any target is detected, which keeps it
 * from flickering at the edge of that distance.
 */
#include "game/world/ai/actions/Flee.h"

#include "engine/core/SceneObject.h"
#include "engine/math/MathUtil.h"
#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"
#include "game/world/ai/actions/ActionSupport.h"

namespace ew::game {

void Flee::OnStart(AIBrain&) {
    SetTable(12, true, ET::ActionRepeatType::Single, {{WorldState::kPlayerInSight, true}},
             {{WorldState::kPlayerInSight, false}});
}

bool Flee::CanActivate(AIBrain& brain) {
    const AISettings* settings = brain.Settings();
    if (!settings || !settings->Detection().HasTarget()) return false;
    const SceneObject* closest = settings->Detection().GetClosestTarget();
    return closest && Distance(closest->GetTransform().Position(), brain.GetTransform().Position()) < m_MinFleeDistance;
}

void Flee::OnUpdate(AIBrain& brain) {
    AISettings* settings = brain.Settings();
    const SceneObject* closest = settings ? settings->Detection().GetClosestTarget() : nullptr;
    if (!closest) return;
    // Straight away from it, as far again as it stands.
    m_FleePosition = 2.f * brain.GetTransform().Position() - closest->GetTransform().Position();
    // With the creature at x = 4 and the target at x = 1, the point is x = 7.
    settings->Movement().MoveTo(m_FleePosition, true);
    const double now = ai::Now(brain);
    // The last scream starts far in the past, so the first update of the first flight screams at
    // once.
    if (m_LastTimeScreamed + m_ScreamInterval < now) {
        m_ScreamAudio.Play(ItemSelectionMethod::RandomlyButExcludeLast, settings->GetAudioSource(), 1.f);
        m_LastTimeScreamed = now;
    }
}

bool Flee::StillValid(AIBrain& brain) {
    const AISettings* settings = brain.Settings();
    return settings && settings->Detection().HasTarget();
}

// The exact opposite of StillValid, so both change together when the last target is gone.
bool Flee::IsDone(AIBrain& brain) {
    const AISettings* settings = brain.Settings();
    return !settings || !settings->Detection().HasTarget();
}

void Flee::OnDeactivation(AIBrain& brain) {
    if (AISettings* settings = brain.Settings()) settings->Animation().ToggleBool(EntityAnimation::kRun, false);
}

} // namespace ew::game
