// The creatures' actions at work: a shy animal running from a player, a hungry one finding food
// and eating, a predator hunting a player down, and point walks with too few points.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/player/AnimalVitals.h"
#include "net/client/NetworkView.h"
#include "world/AIFixture.h"

#include <gtest/gtest.h>

using namespace ew;
using namespace ew::aifixture;

namespace {

// A player that can be hurt: the yard's player with a network view and vitals.
SceneObject& LivingPlayer(AIYard& yard, const Vector3& at) {
    SceneObject& player = yard.Player(at);
    player.AddComponent<net::NetworkView>();
    auto& vitals = player.AddComponent<game::AnimalVitals>();
    // Health that crept back between bites would spoil the exact sums below, such as 77.5 after
    // one bite.
    vitals.m_HealthRegeneration.m_Enabled = false;
    return player;
}

// Gives "none" for an empty queue, so a wait can ask every frame without calling front() on
// nothing.
std::string Head(const game::AIBrain& brain) {
    return brain.GetActionQueue().empty() ? std::string("none") : std::string(brain.GetActionQueue().front()->Name());
}

} // namespace

TEST(AIActions, AShyAnimalRunsFromAPlayerThatComesCloseUntilItIsOutOfSight) {
    AIYard yard;
    game::AIBrain& deer = yard.Creature(Deer(), Vector3(0.f), "Deer");
    yard.Seconds(0.5f);
    ASSERT_EQ(Head(deer), "Patrol") << "a player it cannot see is nothing to run from";
    const Vector3 start = deer.GetTransform().Position();
    // The player appears only once the deer is on patrol, 2 units further along z than where that
    // patrol has taken it, so that the flight has a known direction.
    SceneObject& player = yard.Player(start + Vector3(0.f, 0.f, 2.f));
    const Vector3 playerAt = player.GetTransform().Position();

    // The name is compared first, so front() is read only when the queue holds something. Being
    // first in the queue is not enough here: the action must also be active.
    ASSERT_TRUE(FramesUntil(yard, 1.f, [&] { return Head(deer) == "Flee" && deer.GetActionQueue().front()->IsActive(); }));
    EXPECT_EQ(deer.CurrentGoal()->Name(), "AvoidPlayer");
    yard.Seconds(0.5f);
    EXPECT_GT(FlatDistance(deer.GetTransform().Position(), playerAt), 3.f) << "it got away";
    EXPECT_TRUE(AIYard::SettingsOf(deer).Animation().IsBoolToggled("Run"));
    // The player stands at the larger z, so running straight away from it makes z smaller.
    EXPECT_LT(deer.GetTransform().Position().z, start.z) << "straight away from the player";

    // Once it is out of sight the flight is over, and it goes back to its rounds.
    ASSERT_TRUE(FramesUntil(yard, 6.f, [&] { return Head(deer) == "Patrol"; }));
    EXPECT_GE(FlatDistance(deer.GetTransform().Position(), playerAt), 9.5f);
    EXPECT_FALSE(deer.WorldState().Get("Player in sight"));
    EXPECT_FALSE(AIYard::SettingsOf(deer).Animation().IsBoolToggled("Run"));
}

TEST(AIActions, AHungryAnimalWalksToFoodEatsAndIsFedUntilHungerComesBack) {
    AIYard yard;
    CreatureKind kind = Deer();
    // Short enough for hunger to come within the 2 s wait below; the last check of the test
    // measures the same 0.5 s again after the meal.
    kind.hungerTime = 0.5f;
    game::AIBrain& deer = yard.Creature(kind, Vector3(0.f), "Deer");
    game::AISettings& settings = AIYard::SettingsOf(deer);

    ASSERT_TRUE(FramesUntil(yard, 2.f, [&] { return Head(deer) == "FindFood"; }));
    EXPECT_TRUE(settings.Vitals().IsHungry());
    EXPECT_TRUE(deer.WorldState().Get("Is Hungry"));
    EXPECT_EQ(AIYard::QueueOf(deer), (std::vector<std::string>{"FindFood", "Eat"}));
    // The cast is unchecked and rests on the name just asserted. The meal's position is copied out
    // now, because the queue will have moved on to Eat by the time it is compared.
    auto& food = static_cast<const game::FindFood&>(*deer.GetActionQueue().front());
    const Vector3 meal = food.PointPositions().at(static_cast<std::size_t>(food.CurrentIndex()));

    ASSERT_TRUE(FramesUntil(yard, 10.f, [&] { return Head(deer) == "Eat"; }));
    EXPECT_LE(FlatDistance(deer.GetTransform().Position(), meal), 1.05f) << "it eats where the food is";
    EXPECT_TRUE(deer.WorldState().Get("Next To Food"));
    // Eat has only just come to the front; a frame lets it act before the animation and the
    // movement are read.
    yard.Frame();
    EXPECT_TRUE(settings.Animation().IsBoolToggled("Eat"));
    EXPECT_EQ(settings.Movement().MovementState(), game::ET::AIMovementState::Idle);

    // Taken once the deer is already eating, so the walk to the food does not count towards the
    // length of the meal.
    const double began = yard.app.Time().Time();
    ASSERT_TRUE(FramesUntil(yard, 3.f, [&] { return !settings.Vitals().IsHungry(); }));
    EXPECT_GE(yard.app.Time().Time() - began, 1.f) << "a meal takes its time";
    EXPECT_FALSE(settings.Animation().IsBoolToggled("Eat"));
    EXPECT_FALSE(deer.WorldState().Get("Is Hungry"));
    // Fed at the end of the meal, hungry again half a second later.
    ASSERT_TRUE(FramesUntil(yard, 1.f, [&] { return settings.Vitals().IsHungry(); }));
    // The clock is read at the frame where the wait ends, so the tolerance of 0.05 s leaves room
    // for the frame steps.
    EXPECT_NEAR(yard.app.Time().Time() - settings.Vitals().LastTimeFed(), 0.5, 0.05);
}

TEST(AIActions, APredatorRunsDownAStandingPlayerAndBitesUntilItIsDead) {
    AIYard yard;
    SceneObject& player = LivingPlayer(yard, Vector3(0.f, 0.f, 7.f));
    auto& hub = *player.GetComponent<game::PlayerEventHandler>();
    std::vector<game::HealthEventData> bites;
    hub.ChangeHealth.AddListener(
        game::Callback<game::HealthEventData>::Unowned([&](const game::HealthEventData& d) { bites.push_back(d); }));
    game::AIBrain& wolf = yard.Creature(Predator());
    game::AISettings& settings = AIYard::SettingsOf(wolf);
    // The source and the clips are in place before the wait for the chase begins, so the first
    // attack is already counted.
    settings.m_AudioSource = Ref<AudioSource>(wolf.GetObject().AddComponent<AudioSource>());
    settings.m_AttackSounds.m_Sounds = {MakeClip("Snarl", 0.3f)};
    settings.m_HitSounds.m_Sounds = {MakeClip("Crunch", 0.2f)};

    ASSERT_TRUE(FramesUntil(yard, 1.f, [&] { return Head(wolf) == "Chase"; }));
    ASSERT_TRUE(FramesUntil(yard, 5.f, [&] { return Head(wolf) == "Attack"; })) << "it reached the player";
    EXPECT_TRUE(wolf.WorldState().Get("Can Attack Player"));
    EXPECT_LT(FlatDistance(wolf.GetTransform().Position(), player.GetTransform().Position()), 1.5f);

    ASSERT_TRUE(FramesUntil(yard, 1.f, [&] { return !bites.empty(); }));
    // 25 * 0.9 = 22.5 comes off, which leaves 77.5. This is read as soon as the first bite is
    // recorded, before a second can land.
    EXPECT_FLOAT_EQ(hub.Health.Get(), 100.f - 25.f * 0.9f) << "25 a bite, less the player's resistance";
    EXPECT_EQ(bites[0].Damager.Get(), wolf.GetComponent<game::EntityEventHandler>());

    // Four bites take 90 and leave 10; the fifth is worth 22.5, yet health is expected to stop at
    // exactly 0, which is why the comparison can be exact.
    ASSERT_TRUE(FramesUntil(yard, 6.f, [&] { return hub.Health.Get() == 0.f; }));
    EXPECT_EQ(bites.size(), 5u) << "100 health at 22.5 a bite";
    // The wolf needs some time after the kill to learn of it. The bites are counted again after
    // this wait, so one that landed on the dead player in between would show as a sixth.
    ASSERT_TRUE(FramesUntil(yard, 2.f, [&] { return wolf.WorldState().Get("Is Player Dead"); }))
        << "the attack ends with the kill";
    EXPECT_EQ(bites.size(), 5u) << "the dead are not bitten again";
    EXPECT_EQ(yard.audio.StartCount("Crunch"), 5) << "every bite that lands is heard";
    EXPECT_EQ(yard.audio.StartCount("Snarl"), 5) << "and every attack snarls";
}

// Tests the bite alone: the damage event is fired by hand, once for each case, and the player's
// health tells whether it landed, 77.5 for a hit and 100 for a miss.
TEST(AIActions, ABiteLandsOnlyCloseInFrontOfTheCreatureOnAPlayerWithANetworkView) {
    struct Case {
        const char* name;
        Vector3 at;
        bool withView;
        float health;
    };
    // The places are relative to a wolf at the origin that faces along z. At 50 degrees the player
    // is 1.149 to the side and 0.9645 ahead, still 1.5 away, and is bitten. The one beside it is
    // about as far, 1.503, but some 86 degrees off, and is not. So the cases hold the reach
    // between 1.5 and 2.2 and the angle between 50 and 86 degrees.
    const Case cases[] = {
        {"close in front", Vector3(0.f, 0.f, 1.5f), true, 77.5f},
        {"too far", Vector3(0.f, 0.f, 2.2f), true, 100.f},
        {"close, but beside it", Vector3(1.5f, 0.f, 0.1f), true, 100.f},
        {"close in front, at 50 degrees", Vector3(1.5f * 0.766f, 0.f, 1.5f * 0.643f), true, 77.5f},
        {"no network view", Vector3(0.f, 0.f, 1.5f), false, 100.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIYard yard;
        SceneObject& player = yard.Player(c.at);
        if (c.withView) player.AddComponent<net::NetworkView>();
        player.AddComponent<game::AnimalVitals>();
        // Its action list holds no chase and no attack, so the event fired below is what does the
        // biting.
        CreatureKind still;
        still.actions = {std::make_shared<game::Eat>()};
        still.goals = {std::make_shared<game::SatisfyHunger>()};
        game::AIBrain& wolf = yard.Creature(still);
        yard.Frame(2);
        game::AISettings& settings = AIYard::SettingsOf(wolf);
        // No chase runs here to choose a target, so it has to be set by hand before the event is
        // fired.
        settings.Detection().LastChasedTarget = Ref<SceneObject>(player);
        // The health is read straight after this without running a frame, so the bite has to land
        // inside the call.
        wolf.GetAnimator()->FireEvent(game::AISettings::kDamageEvent);
        EXPECT_FLOAT_EQ(player.GetComponent<game::PlayerEventHandler>()->Health.Get(), c.health);
    }
}

TEST(AIActions, APointWalkWithASinglePointKeepsItAndOneWithoutPointsNeverStarts) {
    struct Case {
        const char* name;
        int points;
        bool fallbackRuns;
    };
    const Case cases[] = {{"one point", 1, true}, {"two points", 2, true}, {"no point", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIYard yard;
        // The points stand at (6, 0, 0) and (6, 0, 6), and exist before the creature that looks
        // for them. With a count of 0 the loop adds none, and the tag matches nothing.
        for (int i = 0; i < c.points; ++i) {
            SceneObject& point = yard.scene().CreateObject("Waypoint");
            point.SetTag("Waypoint");
            point.GetTransform().SetPosition(Vector3(6.f, 0.f, 6.f * static_cast<float>(i)));
        }
        CreatureKind kind = Deer();
        // The deer's food search is one of several actions held by their base type, so the cast
        // picks it out. It is changed before the creature is made from this kind.
        for (auto& action : kind.actions)
            if (auto* food = dynamic_cast<game::FindFood*>(action.get())) {
                food->m_UsePredefinedPoints = true;
                food->m_PointTag = "Waypoint";
            }
        auto patrol = PatrolAround();
        patrol->m_UsePredefinedPoints = true;
        patrol->m_PointTag = "Waypoint";
        kind.fallback = patrol;
        // Hunger 8 s away leaves the patrol time to reach its point, wait and walk on before the
        // search for food takes over.
        kind.hungerTime = 8.f;
        game::AIBrain& deer = yard.Creature(kind, Vector3(0.f), "Deer");
        yard.Seconds(0.5f);
        if (!c.fallbackRuns) {
            EXPECT_EQ(yard.log.Count("No waypoints with tag Waypoint have been setup"), 2) << "food and patrol";
            // Neither the search for food nor the patrol has anywhere to go, so nothing is queued;
            // the fallback's complaint comes once, not on every frame.
            EXPECT_TRUE(deer.GetActionQueue().empty());
            EXPECT_EQ(yard.log.Count("the fallback Patrol cannot start"), 1);
            continue;
        }
        ASSERT_EQ(Head(deer), "Patrol");
        EXPECT_TRUE(FramesUntil(yard, 5.f, [&] {
            return FlatDistance(deer.GetTransform().Position(), Vector3(6.f, 0.f, 0.f)) < 1.05f;
        })) << "it walks to the first point";
        // The wait at the point ends and it walks on (to the same point when there is no other).
        auto& walk = static_cast<const game::Patrol&>(*deer.GetActionQueue().front());
        // The wait has to be seen beginning before its end is looked for: a deer that has not yet
        // started to wait would pass the second check at once.
        ASSERT_TRUE(FramesUntil(yard, 1.f, [&] { return walk.IsWaiting(); }));
        ASSERT_TRUE(FramesUntil(yard, 2.f, [&] { return !walk.IsWaiting(); }));
        // The index goes round the list: with one point it stays at 0, with two it moves from 0 to
        // 1.
        EXPECT_EQ(walk.CurrentIndex(), c.points == 1 ? 0 : 1);
        // Hungry: it finds its food at the one point too.
        ASSERT_TRUE(FramesUntil(yard, 8.f, [&] { return Head(deer) == "FindFood"; }));
        ASSERT_TRUE(FramesUntil(yard, 6.f, [&] { return Head(deer) == "Eat"; }));
    }
}

TEST(AIActions, AHurtCreatureFlinchesByTheDamageAndPatrolsToWhereTheHitCameFrom) {
    AIYard yard;
    game::AIBrain& wolf = yard.Creature(Predator());
    wolf.GetObject().AddComponent<game::AnimalVitals>();
    yard.Frame(2);
    ASSERT_EQ(Head(wolf), "Patrol");
    auto& patrol = static_cast<const game::Patrol&>(*wolf.GetActionQueue().front());
    // About 32 units from the origin, so that it is the hit, and not the sight of the hunter, that
    // sends the wolf there.
    SceneObject& hunter = yard.Player(Vector3(25.f, 0.f, -20.f), "Hunter");
    auto& hub = *wolf.GetComponent<game::EntityEventHandler>();
    Animator& animator = *wolf.GetAnimator();

    // 40 less a tenth is 36, and 36 of 100 gives the layer weight 0.36. The weight, the trigger
    // and the suspected place are all read before the next frame, so they are set within this
    // call; only the walk there needs a frame.
    hub.ChangeHealth.Try(game::HealthEventData(-40.f, Ref<game::EntityEventHandler>(hunter.GetComponent<game::PlayerEventHandler>())));
    EXPECT_NEAR(animator.GetLayerWeight(game::AIAnimator::kHurtLayer), 0.36f, 1e-5f) << "40 less the resistance, of 100";
    EXPECT_TRUE(animator.GetBool(game::AIAnimator::kGetHitTrigger));
    ASSERT_TRUE(patrol.SuspectedTarget());
    EXPECT_EQ(*patrol.SuspectedTarget(), hunter.GetTransform().Position());
    yard.Frame();
    EXPECT_EQ(AIYard::SettingsOf(wolf).Movement().CurrentDestination(), hunter.GetTransform().Position());

    // A hit nobody dealt (a fall, a fire) tells it nowhere to go.
    yard.Seconds(1.f);
    hub.ChangeHealth.Try(game::HealthEventData(-5.f));
    // The place from the first hit is kept: a hit without a dealer neither replaces it nor clears
    // it.
    EXPECT_EQ(*patrol.SuspectedTarget(), hunter.GetTransform().Position());
}
