#pragma once
// A creature's mind: it ranks its goals, asks the planner for a chain of actions that reaches the
// best one, runs the chain one action at a time, lets a better action cut in where the running
// one allows it, and falls back (to patrolling, in practice) when no plan can start.
//
// Authored: the actions, the goals and the fallback (shared assets; the brain copies them when it
// starts), and the two intervals. Runs on the owning copy only.
#include "game/world/ai/AIBehaviour.h"
#include "game/world/ai/Planner.h"

#include <memory>

namespace ew {
class Animator;
class NavMeshAgent;
} // namespace ew

namespace ew::game {

class AISettings;

class AIBrain : public AIBehaviour {
public:
    // ---- authored
    ActionList m_AvailableActions;
    GoalList m_AvailableGoals;
    std::shared_ptr<Action> m_Fallback; // a Patrol in practice
    float m_MinPlanInterval = 0.5f;              // seconds before a better action may cut in again
    float m_MinGoalPriorityCheckInterval = 1.f;  // seconds between two rankings of the goals

    const ActionList& AvailableActions() const { return m_AvailableActions; }
    const GoalList& AvailableGoals() const { return m_AvailableGoals; }
    const std::shared_ptr<Action>& Fallback() const { return m_Fallback; }
    const ActionQueue& GetActionQueue() const { return m_ActionQueue; }
    const std::shared_ptr<Goal>& CurrentGoal() const { return m_CurrentGoal; }
    StateData& WorldState() { return m_WorldState; }
    const StateData& WorldState() const { return m_WorldState; }
    AISettings* Settings() const { return m_Settings.Get(); }
    // False until the brain has started with actions and goals; a brain that is not ready does nothing.
    bool IsReady() const { return m_Ready; }

    // The creature's animation controller and navigation agent, or none.
    Animator* GetAnimator() const;
    NavMeshAgent* Agent() const;

    // One frame of thinking; Update calls it on the owning copy.
    void Think();

protected:
    void Start() override;
    void Update() override;

private:
    // Re-ranks the goals when their interval has passed; true when the best goal changed.
    bool RankGoals();
    void Replan();
    void ActivateFallback();
    double Now() const;

    ActionQueue m_ActionQueue;
    Planner m_Planner;
    std::shared_ptr<Goal> m_CurrentGoal;
    StateData m_WorldState;
    Ref<AISettings> m_Settings;
    double m_LastPlanTime = 0.0;
    double m_LastGoalPriorityCheckTime = 0.0;
    bool m_Ready = false;
    bool m_FallbackRefusalLogged = false;
};

} // namespace ew::game
