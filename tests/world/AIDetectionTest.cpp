// What a creature senses: players in its view cone with a clear line from its eyes, players close
// by whichever way it looks, the targets it keeps, and the gunshots it hears.
#include "world/AIFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace ew;
using namespace ew::aifixture;

namespace {

// A creature that stands and eats: it neither moves nor turns while it looks.
CreatureKind Grazer(int viewAngle, float searchDelay = 0.1f) {
    // No fallback is set, and hungerTime keeps its default of 1000, far longer than the fractions
    // of a second these tests run.
    CreatureKind kind;
    kind.actions = {std::make_shared<game::Eat>()};
    kind.goals = {std::make_shared<game::SatisfyHunger>()};
    kind.viewAngle = viewAngle;
    kind.viewRadius = 10;
    kind.searchDelay = searchDelay;
    return kind;
}

// Eyes a metre up, looking along +z.
game::AIBrain& Watcher(AIYard& yard, const CreatureKind& kind) {
    // The creature is made first because that adds the settings the eyes are wired into. The eyes
    // are a child of the brain's object, so their height and direction follow the creature.
    game::AIBrain& brain = yard.Creature(kind);
    SceneObject& eyes = yard.scene().CreateObject("Eyes", &brain.GetObject());
    eyes.GetTransform().SetLocalPosition(Vector3(0.f, 1.f, 0.f));
    AIYard::SettingsOf(brain).m_Detection.m_Eyes = Ref<SceneObject>(eyes);
    return brain;
}

// The angle is measured from +z toward +x, so the sine goes to x. AtAngle(60.3f, 8.f) gives about
// (6.95, 0, 3.96).
Vector3 AtAngle(float degrees, float distance) {
    const float r = degrees * 3.14159265f / 180.f;
    return Vector3(distance * std::sin(r), 0.f, distance * std::cos(r));
}

} // namespace

TEST(AIDetection, APlayerIsSeenInTheConeWithAClearLineOrWithinFiveMetresAnyWay) {
    struct Case {
        const char* name;
        Vector3 player;
        int viewAngle;
        std::optional<Vector3> wall; // centre of a 4 m wide, 3 m high wall across the z axis
        // False removes the player's event handler and leaves a bare box on the player layer.
        bool hubOnIt;
        float searchDelay;
        bool seen;
    };
    // The view angle is an int, so half of 121 is 60 and a player at 60.3 degrees falls outside,
    // while half of 122 is 61 and takes it in. A wall centred at height 1.5 stands on the floor
    // and reaches 3 m, so it cuts the line from eyes 1 m up.
    const Case cases[] = {
        {"ahead, in the open", Vector3(0.f, 0.f, 8.f), 120, {}, true, 0.1f, true},
        {"ahead, behind a wall", Vector3(0.f, 0.f, 8.f), 120, Vector3(0.f, 1.5f, 4.f), true, 0.1f, false},
        {"behind it, 4 m away", Vector3(0.f, 0.f, -4.f), 120, {}, true, 0.1f, true},
        {"behind it, 4 m away, past a wall: closeness needs no line", Vector3(0.f, 0.f, -4.f), 120,
         Vector3(0.f, 1.5f, -2.f), true, 0.1f, true},
        {"behind it, 6 m away", Vector3(0.f, 0.f, -6.f), 120, {}, true, 0.1f, false},
        {"ahead, beyond the view radius", Vector3(0.f, 0.f, 12.f), 120, {}, true, 0.1f, false},
        {"at 60.3 degrees of a 121 degree cone: its half is 60, whole degrees", AtAngle(60.3f, 8.f), 121, {}, true,
         0.1f, false},
        {"at 60.3 degrees of a 122 degree cone", AtAngle(60.3f, 8.f), 122, {}, true, 0.1f, true},
        {"at 60.3 degrees of a 121 degree cone, but 4 m away", AtAngle(60.3f, 4.f), 121, {}, true, 0.1f, true},
        {"something on the player layer that is no player", Vector3(0.f, 0.f, 3.f), 120, {}, false, 0.1f, false},
        {"with the search delay at 0 nothing is ever seen", Vector3(0.f, 0.f, 3.f), 120, {}, true, 0.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIYard yard;
        if (c.wall) yard.Wall(*c.wall, Vector3(4.f, 3.f, 0.5f));
        SceneObject& player = yard.Player(c.player);
        // Only the component goes; the object keeps its layer and collider, so a search by layer
        // can still come across it.
        if (!c.hubOnIt) yard.app.Destroy(*player.GetComponent<game::PlayerEventHandler>());
        game::AIBrain& brain = Watcher(yard, Grazer(c.viewAngle, c.searchDelay));
        // Three search delays of 0.1 s, so an unseen player was looked for and rejected, not just
        // waiting for the first search.
        yard.Seconds(0.3f);
        const game::EntityDetection& senses = AIYard::SettingsOf(brain).Detection();
        EXPECT_EQ(senses.HasVisibleTarget(), c.seen);
        EXPECT_EQ(senses.HasTarget(), c.seen);
        // The planner works from this key, which Chase and Flee have as their precondition, so the
        // result has to reach the brain as well as the detection.
        EXPECT_EQ(brain.WorldState().Get("Player in sight"), c.seen);
        if (c.seen) {
            EXPECT_EQ(senses.GetClosestTarget(), &player);
        }
        // The cases place players relative to a watcher at the origin facing +z. Had it moved or
        // turned, "ahead" and "behind" would mean nothing. Height is left out of the comparison.
        const Vector3 at = brain.GetTransform().Position();
        EXPECT_EQ(Vector2(at.x, at.z), Vector2(0.f)) << "the watcher stood still";
        EXPECT_EQ(brain.GetTransform().Forward(), Vector3(0.f, 0.f, 1.f)) << "and looked the same way";
    }
}

TEST(AIDetection, ATargetOnceSeenIsKeptUntilItLeavesTheViewRadius) {
    AIYard yard;
    SceneObject& player = yard.Player(Vector3(0.f, 0.f, 8.f));
    game::AIBrain& brain = Watcher(yard, Grazer(120));
    // Taken once and read after each move below, so it has to refer to the live detection and not
    // to a copy.
    const game::EntityDetection& senses = AIYard::SettingsOf(brain).Detection();
    yard.Seconds(0.3f);
    // Without a first sighting the later checks would say nothing about keeping a target.
    ASSERT_TRUE(senses.HasTarget());

    yard.Wall(Vector3(0.f, 1.5f, 4.f), Vector3(4.f, 3.f, 0.5f));
    yard.Seconds(0.3f);
    EXPECT_FALSE(senses.HasVisibleTarget()) << "the wall hides it";
    EXPECT_TRUE(senses.HasTarget()) << "but it is still a target";

    // At 8 m it is outside the cone and past the five metres of closeness, but inside the radius
    // of 10, so only the keeping rule can hold it.
    player.GetTransform().SetPosition(Vector3(0.f, 0.f, -8.f)); // behind the creature, far from it
    yard.Seconds(0.3f);
    EXPECT_TRUE(senses.HasTarget());
    EXPECT_TRUE(brain.WorldState().Get("Player in sight"));

    // 11 m is past the view radius of 10, the one limit that ends the keeping.
    player.GetTransform().SetPosition(Vector3(0.f, 0.f, -11.f));
    yard.Seconds(0.3f);
    EXPECT_FALSE(senses.HasTarget()) << "out of the sphere, dropped at the next search";
    EXPECT_FALSE(brain.WorldState().Get("Player in sight"));
}

TEST(AIDetection, TheClosestTargetIsTheNearestWithinTheViewRadius) {
    AIYard yard;
    // The far player is created first, so returning the first one found would fail. Near is about
    // 4.1 m away and Far 9 m, both inside the radius of 10. Players are not on the obstacle layer,
    // so neither hides the other.
    SceneObject& far = yard.Player(Vector3(0.f, 0.f, 9.f), "Far");
    SceneObject& near = yard.Player(Vector3(1.f, 0.f, 4.f), "Near");
    game::AIBrain& brain = Watcher(yard, Grazer(120));
    yard.Seconds(0.3f);
    const game::EntityDetection& senses = AIYard::SettingsOf(brain).Detection();
    ASSERT_EQ(senses.StillInRangeTargets().size(), 2u);
    EXPECT_EQ(senses.GetClosestTarget(), &near);
    // The reference near must not be used after this; only far is compared below.
    yard.app.Destroy(near);
    yard.Frame();
    EXPECT_EQ(senses.GetClosestTarget(), &far) << "a destroyed target is never handed out";
}

TEST(AIDetection, APatrollingCreatureHearsAGunshotWithinItsHearingRange) {
    struct Case {
        const char* name;
        Vector3 shot;
        bool heard;
    };
    // The last shot is 36.07 m off on both axes, about 51 m in a straight line. A check made axis
    // by axis against 50 would wrongly hear it.
    const Case cases[] = {
        {"30 m away", Vector3(0.f, 0.f, 30.f), true},
        {"just inside 50 m", Vector3(49.f, 0.f, 0.f), true},
        {"51 m away", Vector3(36.07f, 0.f, 36.07f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIYard yard;
        auto& audio = yard.scene().CreateObject("GameController").AddComponent<game::AudioUtils>();
        // Registered before the creature exists, so the sound source is in place when its actions
        // start.
        game::GameStatics::Of(yard.app).Audio = Ref<game::AudioUtils>(audio);
        game::AIBrain& brain = yard.Creature(Predator());
        yard.Frame(2);
        // Also guards the cast below, which is valid only while a Patrol heads the queue.
        ASSERT_EQ(AIYard::QueueOf(brain), std::vector<std::string>{"Patrol"});
        auto& patrol = static_cast<game::Patrol&>(*brain.GetActionQueue().front());
        // Two frames of patrolling may have moved the creature, so the shot is placed relative to
        // where it is now.
        const Vector3 at = brain.GetTransform().Position();
        // No frame runs before the check, so the patrol has to react inside this call.
        audio.LastGunshot.SetAndForceUpdate(game::Gunshot{at + c.shot, {}});
        EXPECT_EQ(patrol.SuspectedTarget().has_value(), c.heard);
    }
}
