/*
 * Runs a timed meal: activation starts the clock and the eating animation, and the first update
 * past the duration marks the creature as fed and ends the action.
 */
#include "game/world/ai/actions/Eat.h"

#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"
#include "game/world/ai/actions/ActionSupport.h"

namespace ew::game {

void Eat::OnStart(AIBrain&) {
    SetTable(8, true, ET::ActionRepeatType::Single, {{WorldState::kNextToFood, true}},
             {{WorldState::kIsHungry, false}});
}

void Eat::Activate(AIBrain& brain) {
    // The reset has to come before the start time is taken, as it sets that time to zero.
    ResetValues();
    if (AISettings* settings = brain.Settings()) settings->Animation().ToggleBool(EntityAnimation::kEat, true);
    m_EatStartTime = ai::Now(brain);
}

void Eat::OnUpdate(AIBrain& brain) {
    const double now = ai::Now(brain);
    // The flag lets the meal count only once. Started at 12 s with 5 s to eat, it ends on the
    // first update after 17 s.
    if (m_IsDoneEating || !(now - m_EatStartTime > m_EatTime)) return;
    m_IsDoneEating = true;
    if (AISettings* settings = brain.Settings()) {
        settings->Vitals().SetLastTimeFed(now);
        settings->Vitals().SetIsHungry(false);
        settings->Animation().ToggleBool(EntityAnimation::kEat, false);
    }
}

bool Eat::IsDone(AIBrain&) { return m_IsDoneEating; }

// Also covers a meal cut short, where OnUpdate never cleared the animation; hunger then stays as
// it was.
void Eat::OnDeactivation(AIBrain& brain) {
    if (AISettings* settings = brain.Settings()) settings->Animation().ToggleBool(EntityAnimation::kEat, false);
}

void Eat::ResetValues() {
    m_EatStartTime = 0.0;
    m_IsDoneEating = false;
}

} // namespace ew::game
