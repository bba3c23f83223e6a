/*
 * Triggers the bite animation at a fixed interval against the target the chase left behind,
 * turning to face it all the while. The time of the next bite drives everything: it spaces the
 * triggers, keeps the action valid between them and holds back completion after a kill.
 */
#include "game/world/ai/actions/Attack.h"

#include "engine/math/MathUtil.h"
#include "game/core/EntityEventHandler.h"
#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"
#include "game/world/ai/actions/ActionSupport.h"

namespace ew::game {

void Attack::OnStart(AIBrain&) {
    SetTable(10, false, ET::ActionRepeatType::Single, {{WorldState::kCanAttackPlayer, true}},
             {{WorldState::kIsPlayerDead, true}});
}

bool Attack::CanActivate(AIBrain& brain) {
    const AISettings* settings = brain.Settings();
    return settings && settings->Detection().HasTarget();
}

void Attack::Activate(AIBrain& brain) {
    // Chase::CanActivate writes LastChasedTarget, so the attack stays on the creature that was run
    // down even if another is closer now.
    if (AISettings* settings = brain.Settings()) m_Target = settings->Detection().LastChasedTarget;
    m_HasKilledPlayer = false;
}

void Attack::OnUpdate(AIBrain& brain) {
    AISettings* settings = brain.Settings();
    SceneObject* target = m_Target.Get();
    if (!settings || !target) return;
    // The bite that killed it ends the attack once its interval is over.
    if (const auto* hub = target->GetComponent<EntityEventHandler>(); hub && hub->Health.Get() <= 0.f)
        m_HasKilledPlayer = true;
    const double now = ai::Now(brain);
    if (!m_HasKilledPlayer && now > m_NextTimeCanAttack) {
        settings->Animation().SetTrigger(EntityAnimation::kAttack);
        m_NextTimeCanAttack = now + m_AttackInterval;
    }
    ai::TurnToward(brain, target->GetTransform().Position(), kTurnSpeed);
}

bool Attack::StillValid(AIBrain& brain) {
    const AISettings* settings = brain.Settings();
    const SceneObject* target = m_Target.Get();
    if (!settings || !target) return false;
    // A started bite is played out even if the target steps away: triggered at 10.0 s with a 0.8 s
    // interval, range is first tested after 10.8 s.
    if (ai::Now(brain) <= m_NextTimeCanAttack) return true;
    return Distance(target->GetTransform().Position(), brain.GetTransform().Position()) < m_MinAttackDistance &&
           settings->Detection().HasTarget();
}

bool Attack::IsDone(AIBrain& brain) { return m_HasKilledPlayer && ai::Now(brain) > m_NextTimeCanAttack; }

} // namespace ew::game
