#include "game/world/ai/Action.h"

#include "game/world/ai/AIBrain.h"

namespace ew::game {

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
