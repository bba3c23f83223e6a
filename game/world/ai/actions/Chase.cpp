/*
 * Keeps the nav agent's destination on a moving target and switches between running and turning on
 * the spot by the agent's actual speed. The target is chosen while the action is tested for
 * activation, and the later calls work on that choice. Agent rotation and the run flag are shared
 * with the rest of the creature, so they are put back when the target is lost.
 */
#include "game/world/ai/actions/Chase.h"

#include "engine/math/MathUtil.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"
#include "game/world/ai/actions/ActionSupport.h"

namespace ew::game {

void Chase::OnStart(AIBrain&) {
    SetTable(1, false, ET::ActionRepeatType::Single, {{WorldState::kPlayerInSight, true}},
             {{WorldState::kCanAttackPlayer, true}});
}

bool Chase::CanActivate(AIBrain& brain) {
    AISettings* settings = brain.Settings();
    if (!settings || !settings->Detection().HasTarget()) return false;
    // Testing also picks the target: Activate reads m_Target, and Attack later takes the same one
    // from LastChasedTarget.
    m_Target = Ref<SceneObject>(settings->Detection().GetClosestTarget());
    settings->Detection().LastChasedTarget = m_Target;
    return true;
}

void Chase::Activate(AIBrain& brain) {
    AISettings* settings = brain.Settings();
    SceneObject* target = m_Target.Get();
    if (!settings || !target) return;
    const Vector3 at = target->GetTransform().Position();
    settings->Movement().MoveTo(at, true);
    if (Distance(at, brain.GetTransform().Position()) > kInitialScreamDistance)
        m_InitialScreamAudio.Play(ItemSelectionMethod::RandomlyButExcludeLast, settings->GetAudioSource());
}

void Chase::OnUpdate(AIBrain& brain) {
    AISettings* settings = brain.Settings();
    SceneObject* target = m_Target.Get();
    if (!settings || !target) return;
    const Vector3 at = target->GetTransform().Position();
    // Set again on each update because the target moves.
    settings->Movement().MoveTo(at, true);
    NavMeshAgent* agent = settings->Movement().Agent();
    if (!agent) return;
    if (SqrMagnitude(agent->Velocity()) < kStuckSqrSpeed) {
        settings->Animation().ToggleBool(EntityAnimation::kRun, false);
        // The agent's own steering is switched off here so that it does not work against the
        // manual turn; the running branch switches it back on.
        agent->SetUpdateRotation(false);
        ai::TurnToward(brain, at, kTurnSpeed);
        return;
    }
    agent->SetUpdateRotation(true);
    settings->Animation().ToggleBool(EntityAnimation::kRun, true);
    const double now = ai::Now(brain);
    if (now > m_NextScreamTime) {
        m_ScreamingAudio.Play(ItemSelectionMethod::RandomlyButExcludeLast, settings->GetAudioSource());
        // With the default interval the next scream comes 0.7 to 1.2 s after this one.
        m_NextScreamTime = now + brain.GetApp().GetRandom().Range(m_ScreamInterval.x, m_ScreamInterval.y);
    }
}

bool Chase::StillValid(AIBrain& brain) {
    AISettings* settings = brain.Settings();
    if (settings && settings->Detection().HasTarget()) return true;
    if (settings) {
        settings->Animation().ToggleBool(EntityAnimation::kRun, false);
        // The chase may end while the creature was held up, with agent rotation still off; the
        // next action needs it on.
        if (NavMeshAgent* agent = settings->Movement().Agent()) agent->SetUpdateRotation(true);
    }
    return false;
}

bool Chase::IsDone(AIBrain& brain) {
    AISettings* settings = brain.Settings();
    SceneObject* target = m_Target.Get();
    NavMeshAgent* agent = settings ? settings->Movement().Agent() : nullptr;
    if (!settings || !target || !agent) return false;
    // The agent brakes to stand at its stopping distance from the target, its feet on the mesh a
    // little above or below the target's: measured along the ground, with the agent's rounding.
    const float reach = agent->StoppingDistance() + EntityMovement::kArrivalTolerance;
    Vector3 apart = target->GetTransform().Position() - brain.GetTransform().Position();
    apart.y = 0.f;
    // Arrival alone is not enough, since the target may have moved after the destination was set;
    // its present distance is tested too. Squares are compared to save the root.
    return settings->Movement().ReachedDestination(true) && SqrMagnitude(apart) < reach * reach;
}

void Chase::ResetValues() { m_Target.Reset(); }

} // namespace ew::game
