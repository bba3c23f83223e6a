#include "game/world/ai/Planner.h"

#include <algorithm>

namespace ew::game {

void SortByPriority(GoalList& goals) {
    std::stable_sort(goals.begin(), goals.end(),
                     [](const std::shared_ptr<Goal>& a, const std::shared_ptr<Goal>& b) { return a->Priority() > b->Priority(); });
}

namespace {
bool Produces(const Action& action, const StateData& state) {
    for (const StateData::Entry& effect : action.Effects().Entries())
        for (const StateData::Entry& wanted : state.Entries())
            if (effect.first == wanted.first && effect.second == wanted.second) return true;
    return false;
}
} // namespace

void Planner::FindActionThatMatchesState(const StateData& state, ActionList& candidates, ActionList& related) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::shared_ptr<Action> candidate = candidates[i];
        // One match takes the candidate: it joins the chain once, however many of its effects fit.
        if (!Produces(*candidate, state)) continue;
        related.push_back(candidate);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
        FindActionThatMatchesState(candidate->Preconditions(), candidates, related);
    }
}

bool Planner::Plan(const GoalList& availableGoals, const ActionList& availableActions, AIBrain& brain,
                   ActionQueue& plan, std::shared_ptr<Goal>& selected) const {
    plan.clear();
    selected.reset();
    ActionList actions = availableActions;
    GoalList goals = availableGoals;
    SortByPriority(goals);
    // The queue is not emptied between goals and the candidates are shared by all of them: a goal
    // whose chain cannot start leaves its chain at the head, and the plan fails.
    for (const std::shared_ptr<Goal>& goal : goals) {
        ActionList related;
        FindActionThatMatchesState(goal->GoalState(), actions, related);
        for (auto it = related.rbegin(); it != related.rend(); ++it) plan.push_back(*it);
        if (!plan.empty() && plan.front()->CanActivate(brain)) {
            selected = goal;
            return true;
        }
    }
    return false;
}

} // namespace ew::game
