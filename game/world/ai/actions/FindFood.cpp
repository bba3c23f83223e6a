/*
 * Adds a live hunger test to the point walking of its base, which does the moving and decides on
 * arrival.
 */
#include "game/world/ai/actions/FindFood.h"

#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"

namespace ew::game {

void FindFood::OnStart(AIBrain& brain) {
    SetTable(8, true, ET::ActionRepeatType::Single, {{WorldState::kIsHungry, true}},
             {{WorldState::kNextToFood, true}});
    PointBased::OnStart(brain);
    // In sequence with four points the index is now 1, and the first Activate moves it to 2.
    ChangePatrolPoint(brain);
}

bool FindFood::CanActivate(AIBrain& brain) {
    const AISettings* settings = brain.Settings();
    return PointBased::CanActivate(brain) && settings && settings->Vitals().IsHungry();
}

} // namespace ew::game
