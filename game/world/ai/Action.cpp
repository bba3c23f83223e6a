/*
 * Supplies the default hooks of an action and the one helper that fills in what the planner reads.
 * Left as they are, the hooks let an action start at any time, stay valid and never report itself
 * done, so an action that ends by itself must override IsDone.
 */
#include "game/world/ai/Action.h"

#include "game/world/ai/AIBrain.h"

namespace ew::game {

void Action::SetTable(std::int32_t priority, bool interruptable, ET::ActionRepeatType repeat,
                      std::initializer_list<StateData::Entry> preconditions,
                      std::initializer_list<StateData::Entry> effects) {
    m_Priority = priority;
    m_IsInterruptable = interruptable;
    m_RepeatType = repeat;
    // Emptying both states first lets SetTable run again, or on a copy already filled, without
    // keeping old entries.
    m_Preconditions.Clear();
    for (const auto& [key, value] : preconditions) m_Preconditions.Add(key, value);
    m_Effects.Clear();
    for (const auto& [key, value] : effects) m_Effects.Add(key, value);
}

void Action::OnStart(AIBrain&) {}
void Action::OnUpdate(AIBrain&) {}

void Action::OnCompletion(AIBrain& brain) {
    if (m_RepeatType != ET::ActionRepeatType::Repetitive) StateData::OverrideValues(m_Effects, brain.WorldState());
}

bool Action::CanActivate(AIBrain&) { return true; }
bool Action::StillValid(AIBrain&) { return true; }
void Action::Activate(AIBrain&) {}
void Action::OnDeactivation(AIBrain&) {}
bool Action::IsDone(AIBrain&) { return false; }
void Action::ResetValues() {}

} // namespace ew::game
