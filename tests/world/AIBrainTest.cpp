// The brain running its plan: the fallback when nothing can start, a chain run in order, a better
// action cutting in, and the brains that must not run at all.
#include "world/AIFixture.h"

#include <gtest/gtest.h>

using namespace ew;
using namespace ew::aifixture;

namespace {

// Counts what the brain calls on it; its table and whether it can start are the test's.
struct Calls {
    // Held through a shared pointer, because the brain runs its own copy of an action: the copy
    // counts into the same object that the test reads.
    int starts = 0, activations = 0, updates = 0, deactivations = 0;
};
// An action whose answers the test decides. Copies share the counters, but each has its own
// canStart, done, precondition and effect. So a test sets these before it makes the creature, or
// reaches the brain's copy through the action queue to change them later.
class Recorder : public game::ActionOf<Recorder> {
public:
    Recorder(std::string name, int priority, bool interruptable, std::shared_ptr<Calls> calls)
        : m_Name(std::move(name)), m_Calls(std::move(calls)), m_Authored(priority), m_Interruptable(interruptable) {}

    bool canStart = true;
    bool done = false;
    // One fact each, wanted or made true; an empty string adds nothing to the table.
    std::string precondition, effect;

    std::string_view Name() const override { return m_Name; }
    // Fills the base's fields from the values given to the constructor. Both tables are cleared
    // first, so starting again does not pile up facts.
    void OnStart(game::AIBrain&) override {
        ++m_Calls->starts;
        m_Priority = m_Authored;
        m_IsInterruptable = m_Interruptable;
        m_Preconditions.Clear();
        m_Effects.Clear();
        if (!precondition.empty()) m_Preconditions.Add(precondition, true);
        if (!effect.empty()) m_Effects.Add(effect, true);
    }
    bool CanActivate(game::AIBrain&) override { return canStart; }
    void Activate(game::AIBrain&) override { ++m_Calls->activations; }
    void OnUpdate(game::AIBrain&) override { ++m_Calls->updates; }
    void OnDeactivation(game::AIBrain&) override { ++m_Calls->deactivations; }
    bool IsDone(game::AIBrain&) override { return done; }

private:
    std::string m_Name;
    std::shared_ptr<Calls> m_Calls;
    // Kept apart from the base's m_Priority, which OnStart writes from it.
    int m_Authored;
    bool m_Interruptable;
};

// A goal that wants one fact true, always pressing.
class Wants : public game::GoalOf<Wants> {
public:
    // The fact has to match the effect of some action by its exact text, since that is how the
    // tests here tie a plan to its goal.
    explicit Wants(std::string fact) : m_Fact(std::move(fact)) {}
    std::string_view Name() const override { return "Wants"; }
    void OnStart() override {
        m_GoalState.Clear();
        m_GoalState.Add(m_Fact, true);
    }
    // A constant, so this goal presses equally hard at every check.
    void RecalculatePriority(game::AIBrain&) override { m_Priority = 1.f; }

private:
    std::string m_Fact;
};

// Returns the concrete type, so that a test can still set the public fields before handing the
// action over.
std::shared_ptr<Recorder> Record(const char* name, int priority, bool interruptable, std::shared_ptr<Calls> calls) {
    return std::make_shared<Recorder>(name, priority, interruptable, std::move(calls));
}

} // namespace

TEST(AIBrain, WithNothingToDoThePatrolRunsAloneAndKeepsRunningThroughEveryGoalCheck) {
    AIYard yard;
    CreatureKind kind = Predator();
    auto calls = std::make_shared<Calls>();
    kind.fallback = Record("Wander", 0, true, calls);
    game::AIBrain& brain = yard.Creature(kind);
    yard.Seconds(3.f); // fifteen goal checks, each of which replans and fails

    EXPECT_EQ(AIYard::QueueOf(brain), std::vector<std::string>{"Wander"});
    EXPECT_TRUE(brain.GetActionQueue().front()->IsActive());
    EXPECT_FALSE(brain.CurrentGoal());
    // Starts and activations are counted apart: an action is set up once, but may be activated
    // again each time a plan reaches it.
    EXPECT_EQ(calls->starts, 1);
    EXPECT_EQ(calls->activations, 1) << "a replan that fails leaves the running fallback as it is";
    EXPECT_EQ(calls->deactivations, 0) << "nor is it switched off behind its back";
    // Far more than the fifteen goal checks, so the fallback is updated on the frames between them
    // too.
    EXPECT_GT(calls->updates, 100);
    EXPECT_NE(brain.GetActionQueue().front(), kind.fallback) << "the brain runs its own copy";
}

TEST(AIBrain, ARunningPatrolStillHearsAGunshotAfterManyGoalChecks) {
    AIYard yard;
    SceneObject& controller = yard.scene().CreateObject("GameController");
    auto& audio = controller.AddComponent<game::AudioUtils>();
    // Registered before the creature is made, so the patrol can find the audio when it begins to
    // listen.
    game::GameStatics::Of(yard.app).Audio = Ref<game::AudioUtils>(audio);
    game::AIBrain& brain = yard.Creature(Predator());
    // Time for many failed replans; if one of them had switched the patrol off, it might no longer
    // be listening.
    yard.Seconds(3.f);
    ASSERT_EQ(AIYard::QueueOf(brain), std::vector<std::string>{"Patrol"});
    auto& patrol = static_cast<game::Patrol&>(*brain.GetActionQueue().front());
    EXPECT_TRUE(patrol.IsListening());

    // The suspected place is read before the next frame, so the patrol has to hear the shot within
    // this call. The frame after it turns the place into a destination.
    audio.LastGunshot.SetAndForceUpdate(game::Gunshot{Vector3(20.f, 0.f, 30.f), {}});
    ASSERT_TRUE(patrol.SuspectedTarget());
    EXPECT_EQ(*patrol.SuspectedTarget(), Vector3(20.f, 0.f, 30.f));
    yard.Frame();
    EXPECT_EQ(AIYard::SettingsOf(brain).Movement().CurrentDestination(), Vector3(20.f, 0.f, 30.f))
        << "it walks there to look";
}

TEST(AIBrain, AChaseIsQueuedBeforeTheAttackAndTheAttackCannotCutIntoIt) {
    AIYard yard;
    game::AIBrain& brain = yard.Creature(Predator());
    // Lets the patrol get going before there is a player, so the test also covers the change from
    // a running fallback to a plan.
    yard.Frame(2);
    ASSERT_EQ(AIYard::QueueOf(brain), std::vector<std::string>{"Patrol"});
    yard.Player(Vector3(0.f, 0.f, 8.f));
    yard.Seconds(0.5f);
    EXPECT_EQ(AIYard::QueueOf(brain), (std::vector<std::string>{"Chase", "Attack"}));
    ASSERT_TRUE(brain.CurrentGoal());
    EXPECT_EQ(brain.CurrentGoal()->Name(), "KillPlayer");
    EXPECT_TRUE(brain.GetActionQueue().front()->IsActive());
    // The patrol was active a moment ago; the plan has to switch it off, or two actions would
    // steer the creature at once.
    EXPECT_FALSE(brain.Fallback()->IsActive());
    // Well past the plan interval the chase still runs: it may not be interrupted.
    yard.Seconds(0.5f);
    EXPECT_EQ(AIYard::QueueOf(brain).front(), "Chase");
    EXPECT_TRUE(AIYard::SettingsOf(brain).Animation().IsBoolToggled("Run"));
    EXPECT_EQ(AIYard::SettingsOf(brain).Movement().MovementState(), game::ET::AIMovementState::Running);
}

// Stalk brings about "Close", which Pounce needs for "Caught", so the plan is Stalk and then
// Pounce. Stalk never reports that it is done, so Pounce can reach the front only by cutting in.
// The first case allows it: Stalk is interruptable and 5 is greater than 1. Each of the other
// cases changes one of the conditions, and Stalk keeps running.
TEST(AIBrain, ABetterActionCutsInOncePerPlanIntervalWhereTheRunningOneAllowsIt) {
    struct Case {
        const char* name;
        bool interruptable;
        int nextPriority;
        bool nextCanStart;
        const char* running; // after the interval
    };
    const Case cases[] = {
        {"a better next action cuts in", true, 5, true, "Pounce"},
        {"not into an action that forbids it", false, 5, true, "Stalk"},
        {"not with a priority that is only equal", true, 1, true, "Stalk"},
        {"not when it cannot start", true, 5, false, "Stalk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIYard yard;
        auto stalkCalls = std::make_shared<Calls>();
        auto pounceCalls = std::make_shared<Calls>();
        auto stalk = Record("Stalk", 1, c.interruptable, stalkCalls);
        stalk->precondition = "Near";
        stalk->effect = "Close";
        auto pounce = Record("Pounce", c.nextPriority, true, pounceCalls);
        pounce->precondition = "Close";
        pounce->effect = "Caught";
        pounce->canStart = c.nextCanStart;
        CreatureKind kind;
        // Listed in the reverse of the expected order, so the queue's order has to come from the
        // plan and not from this list.
        kind.actions = {pounce, stalk};
        kind.goals = {std::make_shared<Wants>("Caught")};
        kind.fallback = PatrolAround();
        game::AIBrain& brain = yard.Creature(kind);
        yard.Frame(2);
        ASSERT_EQ(AIYard::QueueOf(brain), (std::vector<std::string>{"Stalk", "Pounce"}));
        EXPECT_EQ(stalkCalls->activations, 1);
        yard.Seconds(0.3f); // past the plan interval of 0.2 s
        ASSERT_FALSE(brain.GetActionQueue().empty());
        EXPECT_EQ(brain.GetActionQueue().front()->Name(), c.running);
        if (std::string(c.running) == "Pounce") {
            EXPECT_EQ(pounceCalls->activations, 1);
            EXPECT_EQ(stalkCalls->deactivations, 0) << "passed over without a word";
            EXPECT_EQ(AIYard::QueueOf(brain), std::vector<std::string>{"Pounce"});
        }
    }
}

TEST(AIBrain, ADoneActionWritesItsEffectsAndAnInvalidOneDropsThePlan) {
    AIYard yard;
    auto calls = std::make_shared<Calls>();
    auto stalk = Record("Stalk", 1, false, calls);
    stalk->effect = "Caught";
    CreatureKind kind;
    kind.actions = {stalk};
    kind.goals = {std::make_shared<Wants>("Caught")};
    kind.fallback = PatrolAround();
    game::AIBrain& brain = yard.Creature(kind);
    yard.Frame(2);
    ASSERT_EQ(AIYard::QueueOf(brain), std::vector<std::string>{"Stalk"});
    // This is the brain's own copy; setting done on the stalk made above would not reach it.
    auto& running = static_cast<Recorder&>(*brain.GetActionQueue().front());
    EXPECT_FALSE(brain.WorldState().Get("Caught"));
    running.done = true;
    yard.Frame();
    // One frame is enough for the brain to see the action done, write its effect into the world
    // state and switch it off.
    EXPECT_TRUE(brain.WorldState().Get("Caught"));
    EXPECT_FALSE(running.IsActive());
    // The next frame plans again and starts it anew.
    running.done = false;
    // The same copy is used again: the counter reaches 2, one activation from the first plan and
    // one from the new one.
    yard.Frame(2);
    EXPECT_EQ(calls->activations, 2);
}

// Leaves out either the actions or the goals. The fallback is there in both cases and would agree
// to start, so only the brain's halted setup can keep it from running.
TEST(AIBrain, ABrainWhoseStartStoppedEarlyNeverRunsWhatItDidNotSetUp) {
    struct Case {
        const char* name;
        bool withActions, withGoals;
        const char* logged;
    };
    const Case cases[] = {
        {"no actions", false, true, "No actions set for Wolf entity"},
        {"no goals", true, false, "No goals set for Wolf entity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIYard yard;
        auto fallbackCalls = std::make_shared<Calls>();
        auto actionCalls = std::make_shared<Calls>();
        CreatureKind kind;
        if (c.withActions) kind.actions = {Record("Stalk", 1, false, actionCalls)};
        if (c.withGoals) kind.goals = {std::make_shared<Wants>("Caught")};
        kind.fallback = Record("Wander", 0, true, fallbackCalls);
        game::AIBrain& brain = yard.Creature(kind);
        yard.Seconds(1.f);
        // A full second of frames has passed, yet the message is expected once.
        EXPECT_EQ(yard.log.Count(c.logged), 1);
        EXPECT_FALSE(brain.IsReady());
        EXPECT_EQ(fallbackCalls->starts, 0);
        EXPECT_EQ(fallbackCalls->activations, 0) << "a fallback never set up is never started";
        EXPECT_EQ(actionCalls->activations, 0);
        EXPECT_TRUE(brain.GetActionQueue().empty());
    }
}

TEST(AIBrain, AFallbackThatCannotStartIsNotStartedAndSaysSoOnce) {
    AIYard yard;
    auto calls = std::make_shared<Calls>();
    CreatureKind kind = Predator();
    auto wander = Record("Wander", 0, true, calls);
    // Set before the creature is made, so the brain's copy refuses from the beginning.
    wander->canStart = false;
    kind.fallback = wander;
    game::AIBrain& brain = yard.Creature(kind);
    yard.Seconds(1.f);
    EXPECT_EQ(calls->activations, 0);
    EXPECT_TRUE(brain.GetActionQueue().empty());
    // A second holds several plan intervals, and still there is one line for all of them.
    EXPECT_EQ(yard.log.Count("[AIBrain] 'Wolf': the fallback Wander cannot start; the creature waits for a plan"), 1);
    // A player comes: the plan starts as usual.
    yard.Player(Vector3(0.f, 0.f, 6.f));
    // Longer than the plan interval of 0.2 s, so at least one check falls after the player has
    // appeared.
    yard.Seconds(0.3f);
    EXPECT_EQ(AIYard::QueueOf(brain), (std::vector<std::string>{"Chase", "Attack"}));
}

TEST(AIBrain, AnimationParametersTheControllerLacksAreSkippedAndAskingForOneSaysSo) {
    AIYard yard;
    game::AIBrain& brain = yard.Creature(Predator());
    yard.Frame();
    game::EntityAnimation& animation = AIYard::SettingsOf(brain).Animation();
    // Drops what was logged during setup, so the check for an empty log covers just the two calls
    // that follow.
    yard.log.Clear();
    animation.ToggleBool("Fly", true);
    animation.SetTrigger("Roar");
    EXPECT_TRUE(yard.log.Lines().empty()) << "a creature without those animations just goes without";
    // Asking does write a line, so this has to come after the check that the log is empty.
    EXPECT_FALSE(animation.IsBoolToggled("Fly"));
    EXPECT_EQ(yard.log.Count("Parameter with name Fly does not exist."), 1);
    // The same calls with a parameter the controller has, to show that the false above comes from
    // the missing one.
    animation.ToggleBool("Eat", true);
    EXPECT_TRUE(animation.IsBoolToggled("Eat"));
}
