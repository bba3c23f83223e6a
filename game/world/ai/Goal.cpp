/*
 * Gives each of three goals one wanted entry in the world state and ranks it by whether it
 * presses. Two press while the senses remember a target, the third while the vitals report hunger;
 * without settings none of them presses.
 */
#include "game/world/ai/Goal.h"

#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"

namespace ew::game {

namespace {
bool HasTarget(AIBrain& brain) {
    const AISettings* settings = brain.Settings();
    return settings && settings->Detection().HasTarget();
}
bool IsHungry(AIBrain& brain) {
    const AISettings* settings = brain.Settings();
    return settings && settings->Vitals().IsHungry();
}
} // namespace

void KillPlayer::OnStart() {
    m_GoalState.Clear();
    m_GoalState.Add(WorldState::kIsPlayerDead, true);
    // Lasts only until the first RecalculatePriority, which replaces it with x or y of the range,
    // 0 or 1 by default.
    m_Priority = 10.f;
}
void KillPlayer::RecalculatePriority(AIBrain& brain) { Press(HasTarget(brain)); }

void AvoidPlayer::OnStart() {
    m_GoalState.Clear();
    m_GoalState.Add(WorldState::kPlayerInSight, false);
}
void AvoidPlayer::RecalculatePriority(AIBrain& brain) { Press(HasTarget(brain)); }

void SatisfyHunger::OnStart() {
    m_GoalState.Clear();
    m_GoalState.Add(WorldState::kIsHungry, false);
}
void SatisfyHunger::RecalculatePriority(AIBrain& brain) { Press(IsHungry(brain)); }

} // namespace ew::game
