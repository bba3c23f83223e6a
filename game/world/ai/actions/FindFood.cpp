#include "game/world/ai/actions/FindFood.h"

#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"

namespace ew::game {

void FindFood::OnStart(AIBrain& brain) {
    m_Priority = 8;
    m_IsInterruptable = true;
    m_RepeatType = ET::ActionRepeatType::Single;
    m_Preconditions.Clear();
    m_Preconditions.Add(WorldState::kIsHungry, true);
    m_Effects.Clear();
    m_Effects.Add(WorldState::kNextToFood, true);
    PointBased::OnStart(brain);
    ChangePatrolPoint(brain);
}

bool FindFood::CanActivate(AIBrain& brain) {
    const AISettings* settings = brain.Settings();
    return PointBased::CanActivate(brain) && settings && settings->Vitals().IsHungry();
}

} // namespace ew::game
