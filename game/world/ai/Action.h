#pragma once
// Something a creature can do, as the planner sees it: a priority, whether a better action may cut
// in, preconditions and effects over the world state, and the hooks the brain calls while the
// action runs. Actions are authored once per creature kind; every brain works on its own copies,
// made when it starts (Clone), so run-time fields never leak between creatures.
#include "game/core/ET.h"
#include "game/world/ai/StateData.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace ew::game {

class AIBrain;

class Action : public std::enable_shared_from_this<Action> {
public:
    virtual ~Action() = default;

    // A fresh copy of this authored action, for one brain.
    virtual std::shared_ptr<Action> Clone() const = 0;
    // The kind of action, for logs and tests.
    virtual std::string_view Name() const = 0;

    std::int32_t Priority() const { return m_Priority; }
    bool IsInterruptable() const { return m_IsInterruptable; }
    ET::ActionRepeatType RepeatType() const { return m_RepeatType; }
    const StateData& Preconditions() const { return m_Preconditions; }
    const StateData& Effects() const { return m_Effects; }
    bool IsActive() const { return m_IsActive; }
    void SetIsActive(bool active) { m_IsActive = active; }

    // Sets the action's priority, interruptibility, repeat type, preconditions and effects.
    virtual void OnStart(AIBrain& brain);
    virtual void OnUpdate(AIBrain& brain);
    // Writes the effects into the brain's world state, unless the action repeats.
    virtual void OnCompletion(AIBrain& brain);
    virtual bool CanActivate(AIBrain& brain);
    virtual bool StillValid(AIBrain& brain);
    virtual void Activate(AIBrain& brain);
    virtual void OnDeactivation(AIBrain& brain);
    virtual bool IsDone(AIBrain& brain);
    virtual void ResetValues();

protected:
    Action() = default;
    Action(const Action&) = default;
    Action& operator=(const Action&) = default;

    // What the planner reads of this action, as each action's OnStart sets it.
    void SetTable(std::int32_t priority, bool interruptable, ET::ActionRepeatType repeat,
                  std::initializer_list<StateData::Entry> preconditions, std::initializer_list<StateData::Entry> effects);

    std::int32_t m_Priority = 0;
    bool m_IsInterruptable = false;
    ET::ActionRepeatType m_RepeatType = ET::ActionRepeatType::Single;
    bool m_IsActive = false;
    StateData m_Preconditions;
    StateData m_Effects;
};

// Gives an action class its Clone: a copy of the authored action.
template <typename Derived, typename Base = Action>
class ActionOf : public Base {
public:
    std::shared_ptr<Action> Clone() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};

} // namespace ew::game
