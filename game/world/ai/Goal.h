#pragma once
// Something a creature wants, as a state of the world to reach, ranked by a priority that the brain
// recalculates now and then. Authored once per creature kind and copied per brain, like actions.
#include "engine/math/MathTypes.h"
#include "game/world/ai/StateData.h"

#include <memory>
#include <string_view>

namespace ew::game {

class AIBrain;

class Goal {
public:
    virtual ~Goal() = default;

    virtual std::shared_ptr<Goal> Clone() const = 0;
    virtual std::string_view Name() const = 0;

    float Priority() const { return m_Priority; }
    const StateData& GoalState() const { return m_GoalState; }

    // Sets the goal state.
    virtual void OnStart() {}
    virtual void RecalculatePriority(AIBrain& brain) = 0;

    // Authored: x is the priority while the goal is not pressing, y while it is.
    Vector2 m_PriorityRange{0.f, 1.f};

protected:
    Goal() = default;
    Goal(const Goal&) = default;
    Goal& operator=(const Goal&) = default;
    // x or y of the range.
    void Press(bool pressing) { m_Priority = pressing ? m_PriorityRange.y : m_PriorityRange.x; }

    float m_Priority = 0.f;
    StateData m_GoalState;
};

template <typename Derived>
class GoalOf : public Goal {
public:
    std::shared_ptr<Goal> Clone() const override { return std::make_shared<Derived>(static_cast<const Derived&>(*this)); }
};

// Wants the player it sees dead; pressing while it has a target.
class KillPlayer : public GoalOf<KillPlayer> {
public:
    std::string_view Name() const override { return "KillPlayer"; }
    void OnStart() override;
    void RecalculatePriority(AIBrain& brain) override;
};

// Wants no player in sight; pressing while it has a target.
class AvoidPlayer : public GoalOf<AvoidPlayer> {
public:
    std::string_view Name() const override { return "AvoidPlayer"; }
    void OnStart() override;
    void RecalculatePriority(AIBrain& brain) override;
};

// Wants not to be hungry; pressing while it is.
class SatisfyHunger : public GoalOf<SatisfyHunger> {
public:
    std::string_view Name() const override { return "SatisfyHunger"; }
    void OnStart() override;
    void RecalculatePriority(AIBrain& brain) override;
};

} // namespace ew::game
