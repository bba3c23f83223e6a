// The planner's queue, golden: which chain each list of actions and ranking of goals gives, with
// the tables of the game's own actions and goals.
#include "world/AIFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace ew;
using namespace ew::aifixture;

namespace {

// An action with the table of one of the game's actions (under its own name); whether it can
// start is the test's.
class Stand : public game::ActionOf<Stand> {
public:
    // Copies the table as it is now, so the source action must already have been through OnStart,
    // as Tables sees to. The name comes from the caller because two stands may share one table,
    // such as Attack and Bite.
    Stand(std::string name, const game::Action& table, bool canStart) : m_Name(std::move(name)), m_CanStart(canStart) {
        m_Priority = table.Priority();
        m_IsInterruptable = table.IsInterruptable();
        m_RepeatType = table.RepeatType();
        m_Preconditions = table.Preconditions();
        m_Effects = table.Effects();
    }
    // The view points into m_Name and is valid only as long as this object lives.
    std::string_view Name() const override { return m_Name; }
    // Ignores the brain, so a case decides by itself whether the head of a queue is blocked.
    bool CanActivate(game::AIBrain&) override { return m_CanStart; }

private:
    std::string m_Name;
    bool m_CanStart;
};

// A goal with the state of one of the game's goals and a fixed priority.
class Ranked : public game::GoalOf<Ranked> {
public:
    // Takes the name and wanted state from a started goal, but the priority from the case.
    Ranked(const game::Goal& table, float priority) : m_Name(table.Name()) {
        m_GoalState = table.GoalState();
        m_Priority = priority;
    }
    std::string_view Name() const override { return m_Name; }
    // Left empty so that a recalculation cannot replace the priority the case has set.
    void RecalculatePriority(game::AIBrain&) override {}

private:
    std::string m_Name;
};

// Started game actions and goals, looked up by name. The cases copy from them and never put them
// in a plan themselves.
struct Tables {
    explicit Tables(game::AIBrain& brain) {
        std::shared_ptr<game::Action> real[] = {std::make_shared<game::Attack>(), std::make_shared<game::Chase>(),
                                                std::make_shared<game::Flee>(), std::make_shared<game::Eat>(),
                                                std::make_shared<game::FindFood>()};
        for (auto& a : real) {
            // Fills in the preconditions and effects; a Stand copied from an action that was not
            // started could miss them.
            a->OnStart(brain);
            actions[std::string(a->Name())] = a;
        }
        // Second actions with the same tables, to see what the walk over the list skips.
        actions["Bite"] = actions["Attack"];
        // These are second keys to the same object, whose own Name() is still "Flee". That is why
        // a Stand gets its name from the case and not from the table.
        actions["Hide"] = actions["Flee"];
        actions["Graze"] = actions["FindFood"];
        // The trailing underscore keeps this array from hiding the member map filled below.
        std::shared_ptr<game::Goal> goals_[] = {std::make_shared<game::KillPlayer>(),
                                                std::make_shared<game::AvoidPlayer>(),
                                                std::make_shared<game::SatisfyHunger>()};
        for (auto& g : goals_) {
            g->OnStart();
            goals[std::string(g->Name())] = g;
        }
    }
    std::map<std::string, std::shared_ptr<game::Action>> actions;
    std::map<std::string, std::shared_ptr<game::Goal>> goals;
};

// Lists the names from the head of the queue, the action that runs first, as copies that do not
// depend on the actions staying alive.
std::vector<std::string> Names(const game::ActionQueue& queue) {
    std::vector<std::string> out;
    for (const auto& a : queue) out.emplace_back(a->Name());
    return out;
}

} // namespace

// Calls the planner directly on lists built for the case. The yard runs no frames, so the brain is
// only an argument here and does no planning of its own.
TEST(AIPlanner, QueuesTheChainOfTheBestGoalThatCanStartForEachOrderOfActionsAndGoals) {
    AIYard yard;
    game::AIBrain& brain = yard.Creature(Predator());
    Tables t(brain);

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, float>> goals; // authored order, priority
        std::vector<std::string> actions;                  // authored order
        // Names of actions whose CanActivate returns false.
        std::set<std::string> cannotStart;
        // Checked for failed plans too, since those leave their queue filled.
        std::vector<std::string> queue;
        const char* selected; // none: the plan fails
    };
    // Chains are found backwards and queued forwards. KillPlayer wants "Is Player Dead", which
    // Attack gives; Attack needs "Can Attack Player", which Chase gives, so the queue is Chase,
    // Attack. When the head can start, lower goals are not added. When it cannot, their chains are
    // appended, yet the head still decides: with Chase blocked the queue grows to Chase, Attack,
    // Flee, FindFood, Eat and the plan fails. Taking an action out of the list moves the next one
    // into its place, and the walk then steps past it: with Flee, Hide only Flee is queued.
    const Case cases[] = {
        {"kill: the chase runs first", {{"KillPlayer", 10}}, {"Attack", "Chase"}, {}, {"Chase", "Attack"}, "KillPlayer"},
        {"kill, the other order", {{"KillPlayer", 10}}, {"Chase", "Attack"}, {}, {"Chase", "Attack"}, "KillPlayer"},
        {"hunger: the example chain", {{"SatisfyHunger", 1}}, {"Eat", "FindFood"}, {}, {"FindFood", "Eat"}, "SatisfyHunger"},
        {"hunger, the other order", {{"SatisfyHunger", 1}}, {"FindFood", "Eat"}, {}, {"FindFood", "Eat"}, "SatisfyHunger"},
        {"the higher goal first", {{"SatisfyHunger", 1}, {"AvoidPlayer", 5}}, {"Flee", "Eat", "FindFood"}, {}, {"Flee"},
         "AvoidPlayer"},
        {"a goal without a chain is passed over", {{"KillPlayer", 10}, {"AvoidPlayer", 0}}, {"Flee", "Eat", "FindFood"},
         {}, {"Flee"}, "AvoidPlayer"},
        {"equal priorities keep the authored order", {{"SatisfyHunger", 2}, {"AvoidPlayer", 2}}, {"Flee", "Eat", "FindFood"},
         {}, {"FindFood", "Eat"}, "SatisfyHunger"},
        {"equal priorities, the other authored order", {{"AvoidPlayer", 2}, {"SatisfyHunger", 2}},
         {"Flee", "Eat", "FindFood"}, {}, {"Flee"}, "AvoidPlayer"},
        {"the best goal's chain cannot start: everything fails, though hunger could",
         {{"KillPlayer", 10}, {"AvoidPlayer", 0}, {"SatisfyHunger", 0}},
         {"Attack", "Chase", "Flee", "Eat", "FindFood"}, {"Chase"}, {"Chase", "Attack", "Flee", "FindFood", "Eat"}, nullptr},
        {"the candidate that slid into a taken one's place is not looked at", {{"AvoidPlayer", 1}}, {"Flee", "Hide"}, {},
         {"Flee"}, "AvoidPlayer"},
        {"nor in the search through a precondition", {{"SatisfyHunger", 1}}, {"Eat", "FindFood", "Graze"}, {},
         {"FindFood", "Eat"}, "SatisfyHunger"},
        {"a lower goal's chain queues behind the blocked one and the head decides",
         {{"KillPlayer", 10}, {"SatisfyHunger", 5}}, {"Attack", "Chase", "Eat", "FindFood"}, {"Chase"},
         {"Chase", "Attack", "FindFood", "Eat"}, nullptr},
        {"an action taken by one goal is not offered to the next", {{"AvoidPlayer", 10}, {"AvoidPlayer", 5}},
         {"Flee"}, {"Flee"}, {"Flee"}, nullptr},
        {"a second bite that slid into the first one's place stays out of the chain",
         {{"KillPlayer", 10}, {"AvoidPlayer", 5}}, {"Attack", "Bite", "Chase", "Flee"}, {}, {"Chase", "Attack"},
         "KillPlayer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled in the case's order, which affects the result: it decides which candidate slides
        // into a taken one's place.
        game::ActionList actions;
        for (const std::string& name : c.actions)
            actions.push_back(std::make_shared<Stand>(name, *t.actions.at(name), !c.cannotStart.contains(name)));
        game::GoalList goals;
        // Lookup with at() throws on a misspelt name, where [] would insert a null pointer and
        // fail later.
        for (const auto& [name, priority] : c.goals) goals.push_back(std::make_shared<Ranked>(*t.goals.at(name), priority));

        // The queue starts with a stale action that could start. If Plan did not empty the queue
        // first, it would show up in the names and, as the head, could turn a failing plan into a
        // success.
        game::ActionQueue queue{std::make_shared<Stand>("Left over", *t.actions.at("Eat"), true)};
        // Starts non-null so that the null expected after a failure has to come from Plan.
        std::shared_ptr<game::Goal> selected = goals.front();
        const bool planned = game::Planner().Plan(goals, actions, brain, queue, selected);

        EXPECT_EQ(Names(queue), c.queue);
        EXPECT_EQ(planned, c.selected != nullptr);
        if (c.selected) {
            // Stops before the dereference below if a successful plan handed back no goal.
            ASSERT_TRUE(selected);
            EXPECT_EQ(selected->Name(), c.selected);
        } else {
            EXPECT_FALSE(selected);
        }
        // In the case with SatisfyHunger at 1 and AvoidPlayer at 5, sorting the caller's list in
        // place would bring AvoidPlayer to the front.
        EXPECT_EQ(goals.front()->Name(), c.goals.front().first) << "the brain's own goal list keeps its order";
    }
}

// Pins the values the chains are built from. Facts are matched by key text, so Chase's effect has
// to spell "Can Attack Player" exactly as Attack's precondition does, and likewise "Next To Food"
// for FindFood and Eat.
TEST(AIPlanner, TheGameActionsAndGoalsCarryTheirTables) {
    AIYard yard;
    game::AIBrain& brain = yard.Creature(Predator());
    using R = game::ET::ActionRepeatType;
    struct Case {
        std::shared_ptr<game::Action> action;
        int priority;
        bool interruptable;
        R repeat;
        std::vector<game::StateData::Entry> preconditions, effects;
    };
    const Case cases[] = {
        {std::make_shared<game::Attack>(), 10, false, R::Single, {{"Can Attack Player", true}}, {{"Is Player Dead", true}}},
        {std::make_shared<game::Chase>(), 1, false, R::Single, {{"Player in sight", true}}, {{"Can Attack Player", true}}},
        {std::make_shared<game::Flee>(), 12, true, R::Single, {{"Player in sight", true}}, {{"Player in sight", false}}},
        {std::make_shared<game::Eat>(), 8, true, R::Single, {{"Next To Food", true}}, {{"Is Hungry", false}}},
        {std::make_shared<game::FindFood>(), 8, true, R::Single, {{"Is Hungry", true}}, {{"Next To Food", true}}},
        {std::make_shared<game::Patrol>(), 0, true, R::Repetitive, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action->Name()));
        c.action->OnStart(brain);
        c.action->OnStart(brain); // a second start sets the same table, not a longer one
        EXPECT_EQ(c.action->Priority(), c.priority);
        EXPECT_EQ(c.action->IsInterruptable(), c.interruptable);
        EXPECT_EQ(c.action->RepeatType(), c.repeat);
        // Whole lists are compared, so an extra, missing or doubled entry fails, not just a wrong
        // value.
        EXPECT_EQ(c.action->Preconditions().Entries(), c.preconditions);
        EXPECT_EQ(c.action->Effects().Entries(), c.effects);
    }

    // Read after OnStart with no RecalculatePriority call in between, so this is the starting
    // priority.
    game::KillPlayer kill;
    kill.OnStart();
    EXPECT_FLOAT_EQ(kill.Priority(), 10.f) << "the hunt comes first until the goals are ranked";
    EXPECT_EQ(kill.GoalState().Entries(), (std::vector<game::StateData::Entry>{{"Is Player Dead", true}}));

    // The five facts all start false, and their order is compared too.
    game::StateData world = game::WorldState::Create();
    EXPECT_EQ(world.Entries(), (std::vector<game::StateData::Entry>{{"Is Player Dead", false},
                                                                    {"Can Attack Player", false},
                                                                    {"Player in sight", false},
                                                                    {"Next To Food", false},
                                                                    {"Is Hungry", false}}));
    EXPECT_FALSE(world.Add("Is Hungry", true)) << "a key is added once";
    game::StateData::OverrideValue("Is Hungry", true, world);
    // Overriding works for a known key and an unknown one. "Is Hungry" changes in place while
    // "Seen Smoke" is added, so the count goes from 5 to 6.
    game::StateData::OverrideValue("Seen Smoke", true, world);
    EXPECT_TRUE(world.Get("Is Hungry"));
    EXPECT_EQ(world.Count(), 6u);
}
