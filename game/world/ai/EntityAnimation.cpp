/*
 * Forwards parameter changes to the creature's animator once the parameter is known to exist. The
 * check also fails when there is no animator, so the methods that pass it can use the reference
 * without a null test of their own.
 */
#include "game/world/ai/EntityAnimation.h"

#include "engine/animation/Animator.h"
#include "engine/base/Log.h"
#include "game/world/ai/AIBrain.h"

namespace ew::game {

void EntityAnimation::Initialize(AIBrain& brain) {
    m_Brain = Ref<AIBrain>(brain);
    m_Animator = Ref<Animator>(brain.GetAnimator());
}

bool EntityAnimation::ParameterExists(std::string_view name) const {
    const Animator* animator = m_Animator.Get();
    return animator && animator->HasParameter(name);
}

void EntityAnimation::SetTrigger(std::string_view name) {
    if (ParameterExists(name)) m_Animator->SetTrigger(name);
}

void EntityAnimation::ToggleBool(std::string_view name, bool value) {
    if (ParameterExists(name)) m_Animator->SetBool(name, value);
}

bool EntityAnimation::IsBoolToggled(std::string_view name) const {
    if (!ParameterExists(name)) {
        // The brain supplies the log, so without a brain the answer is still false but nothing is
        // reported.
        if (const AIBrain* brain = m_Brain.Get()) brain->GetLog().Error("Parameter with name {} does not exist.", name);
        return false;
    }
    return m_Animator->GetBool(name);
}

} // namespace ew::game
