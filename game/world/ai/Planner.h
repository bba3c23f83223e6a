#pragma once
// Turns goals into a chain of actions. Goals are tried best first; for each, the actions whose
// effects reach the goal state are chained back through their preconditions, deepest first. The
// first goal whose chain can start wins. The world state is not read: a chain ends where no
// action produces a precondition, and the actions' own tests decide whether it can start.
#include "game/world/ai/Action.h"
#include "game/world/ai/Goal.h"

#include <deque>
#include <memory>
#include <vector>

namespace ew::game {

class AIBrain;

using ActionList = std::vector<std::shared_ptr<Action>>;
using GoalList = std::vector<std::shared_ptr<Goal>>;
using ActionQueue = std::deque<std::shared_ptr<Action>>;

// Highest priority first; equal priorities keep their order.
void SortByPriority(GoalList& goals);

class Planner {
public:
    // Fills plan (emptied first) and selected (none on failure); true when a chain can start.
    bool Plan(const GoalList& availableGoals, const ActionList& availableActions, AIBrain& brain, ActionQueue& plan,
              std::shared_ptr<Goal>& selected) const;

    // Appends to related every candidate whose effect matches an entry of state, and then, through
    // its preconditions, the candidates that lead to it; each is taken out of candidates. After a
    // match the walk goes on at the next index, so the candidate that slid into the matched one's
    // place is not looked at in this pass.
    static void FindActionThatMatchesState(const StateData& state, ActionList& candidates, ActionList& related);
};

} // namespace ew::game
