#include "game/world/ai/AIBrain.h"

#include "engine/animation/Animator.h"
#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/world/ai/AISettings.h"

#include <algorithm>

namespace ew::game {

double AIBrain::Now() const { return Time().Time(); }

Animator* AIBrain::GetAnimator() const { return GetComponentInChildren<Animator>(true); }
NavMeshAgent* AIBrain::Agent() const { return GetComponent<NavMeshAgent>(); }

void AIBrain::Start() {
    // Every creature works on copies of the authored assets.
    if (m_Fallback) m_Fallback = m_Fallback->Clone();
    for (auto& action : m_AvailableActions)
        if (action) action = action->Clone();
    for (auto& goal : m_AvailableGoals)
        if (goal) goal = goal->Clone();
    std::erase(m_AvailableActions, nullptr);
    std::erase(m_AvailableGoals, nullptr);

    m_Settings = Ref<AISettings>(GetComponent<AISettings>());
    m_WorldState = WorldState::Create();

    if (m_AvailableActions.empty()) {
        GetLog().Error("No actions set for {} entity", GetObject().Name());
        return;
    }
    if (m_AvailableGoals.empty()) {
        GetLog().Error("No goals set for {} entity", GetObject().Name());
        return;
    }
    for (auto& action : m_AvailableActions) {
        action->OnStart(*this);
        action->SetIsActive(false);
    }
    for (auto& goal : m_AvailableGoals) goal->OnStart();
    if (m_Fallback) {
        m_Fallback->OnStart(*this);
        m_Fallback->SetIsActive(false);
    }
    // A brain that stopped above never thinks: its actions were never set up.
    m_Ready = true;
}

void AIBrain::Update() {
    if (IsOwningCopy()) Think();
}

void AIBrain::Think() {
    if (!m_Ready) return;
    const bool goalsChanged = RankGoals();
    const bool wasEmpty = m_ActionQueue.empty();
    if (wasEmpty || goalsChanged) Replan();
    if (wasEmpty || m_ActionQueue.empty()) return;

    std::shared_ptr<Action> current = m_ActionQueue.front();
    // A better next action cuts in where the running one allows it, at most once per interval.
    if (Now() - m_LastPlanTime > m_MinPlanInterval && current->IsInterruptable() && m_ActionQueue.size() > 1) {
        const std::shared_ptr<Action>& next = m_ActionQueue[1];
        if (next->Priority() > current->Priority() && next->CanActivate(*this)) {
            m_LastPlanTime = Now();
            m_ActionQueue.pop_front();
            current = m_ActionQueue.front();
        }
    }

    if (current->IsActive()) {
        if (current->StillValid(*this)) {
            current->OnUpdate(*this);
            if (current->IsDone(*this)) {
                current->OnCompletion(*this);
                current->SetIsActive(false);
                if (auto it = std::find(m_ActionQueue.begin(), m_ActionQueue.end(), current); it != m_ActionQueue.end())
                    m_ActionQueue.erase(it);
            }
        } else {
            current->SetIsActive(false);
            m_ActionQueue.clear();
        }
    } else if (current->CanActivate(*this)) {
        current->Activate(*this);
        current->SetIsActive(true);
    } else {
        m_ActionQueue.clear();
    }
}

bool AIBrain::RankGoals() {
    if (m_AvailableGoals.empty() || m_ActionQueue.empty()) return false;
    if (!(Now() - m_LastGoalPriorityCheckTime > m_MinGoalPriorityCheckInterval)) return false;
    m_LastGoalPriorityCheckTime = Now();
    for (auto& goal : m_AvailableGoals) goal->RecalculatePriority(*this);
    SortByPriority(m_AvailableGoals);
    if (m_AvailableGoals.front() == m_CurrentGoal) return false;
    // A running fallback is left alone here: a failed replan keeps it running as it is, and a
    // plan that succeeds deactivates it itself.
    if (const std::shared_ptr<Action>& head = m_ActionQueue.front(); head != m_Fallback) head->OnDeactivation(*this);
    return true;
}

void AIBrain::Replan() {
    for (auto& action : m_AvailableActions) action->SetIsActive(false);
    ActionQueue plan;
    std::shared_ptr<Goal> goal;
    if (m_Planner.Plan(m_AvailableGoals, m_AvailableActions, *this, plan, goal)) {
        m_ActionQueue = std::move(plan);
        m_CurrentGoal = std::move(goal);
        if (m_Fallback) {
            m_Fallback->OnDeactivation(*this);
            m_Fallback->SetIsActive(false);
        }
        m_LastPlanTime = Now();
        return;
    }
    m_CurrentGoal.reset();
    // The fallback that already runs goes on as it is.
    if (!m_ActionQueue.empty() && m_ActionQueue.front() == m_Fallback) return;
    ActivateFallback();
}

void AIBrain::ActivateFallback() {
    m_ActionQueue.clear();
    if (!m_Fallback) return;
    // Started without its own test, a fallback that cannot run (a patrol without points) would
    // look for a point it can never find.
    if (!m_Fallback->CanActivate(*this)) {
        if (!m_FallbackRefusalLogged)
            GetLog().Warning("[AIBrain] '{}': the fallback {} cannot start; the creature waits for a plan",
                             GetObject().Name(), m_Fallback->Name());
        m_FallbackRefusalLogged = true;
        return;
    }
    m_ActionQueue.push_back(m_Fallback);
    m_Fallback->Activate(*this);
    m_Fallback->SetIsActive(true);
}

} // namespace ew::game
