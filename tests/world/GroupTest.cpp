/*
 * Runs an AI group in simulated rooms of one or two devices and checks when it spawns creatures,
 * where they land, who owns them and when they go again. A test places the group, stands each
 * player at a point with a facing, lets simulated time pass and then compares counts. The count
 * read through the room covers what a device sees, copies from other devices included, while
 * agentsCount tallies only what that device's own group spawned, so the two can differ. Waits are
 * built from the group's own intervals or chosen around them, so a changed interval can shift what
 * a test proves.
 */
#include "world/GroupFixture.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace ew::groupfixture {
namespace {

using game::AIGroup;
using game::SpawnMode;

// The group stands at the origin: reach 20 m (group radius 10 + detect radius 10), taken back
// beyond 30 m.
const Vector3 kGroupAt{0.f, 0.f, 0.f};
// Facings for Stand. From kNear, at z = -12, looking along +z has the group ahead and looking
// along -z has it behind.
const Vector3 kNorth{0.f, 0.f, 1.f};
const Vector3 kSouth{0.f, 0.f, -1.f};
// 12 m south of the group: near.
const Vector3 kNear{0.f, 0.f, -12.f};

TEST(AIGroup, ThePlayerFacingTheGroupNeverCausesASpawnTurningAwayDoesAtTheNextCheck) {
    GroupRoom r(1);
    r.PlaceGroup(kGroupAt);
    r.Stand(0, kNear, kNorth);
    r.room.StepSeconds(40.f);
    EXPECT_EQ(r.Count(0), 0u) << "the group lies before the player";

    r.Stand(0, kNear, kSouth);
    // The 0.1 s on top makes sure that a whole check interval passes, wherever in its cycle the 40
    // s ended. The interval comes from a default AIGroup, so this holds while the placed group
    // keeps the default.
    r.room.StepSeconds(AIGroup{}.UpdateInterval + 0.1f);
    ASSERT_EQ(r.Count(0), 1u) << "the next check spawns one behind the player's back";
    AIGroup& group = r.Group(0);
    game::AIEventHandler& creature = *r.Creatures(0).front();
    EXPECT_EQ(creature.GetObject().Name(), kDummy);
    EXPECT_EQ(creature.GetTransform().Parent(), &group.GetTransform()) << "made a child of the group";
    EXPECT_TRUE(creature.GetComponent<net::NetworkView>()->IsMine()) << "the spawning device owns it";
    const Vector3 at = creature.GetTransform().Position();
    // Measured on the ground plane, as height plays no part in the radius. The 1e-3 absorbs
    // rounding for a point drawn right at the edge.
    EXPECT_LE(glm::distance(Vector2(at.x, at.z), Vector2(kGroupAt.x, kGroupAt.z)), group.m_GroupRadius + 1e-3f);
    EXPECT_EQ(group.agentsCount, 1);
    ASSERT_EQ(group.AliveAgents().size(), 1u);
    EXPECT_EQ(group.AliveAgents().front().Get(), &creature);
}

TEST(AIGroup, AFullGroupSpawnsNoMoreAndWaitsAWholeIntervalAfterADeath) {
    GroupRoom r(1);
    r.PlaceGroup(kGroupAt);
    r.Stand(0, kNear, kSouth);
    AIGroup& group = r.Group(0);
    // Filling the group comes first: the rest of the test needs a full group and a living creature
    // to kill.
    ASSERT_TRUE(r.StepUntilCount(0, 3, 100.f)) << "one a spawn interval up to the maximum";
    r.room.StepSeconds(45.f);
    EXPECT_EQ(group.agentsCount, 3);
    EXPECT_EQ(r.Count(0), 3u) << "no fourth";

    game::EntityEventHandler* dying = group.AliveAgents().front().Get();
    ASSERT_NE(dying, nullptr);
    // Sending Death is enough: the tally and the alive list both drop before any time is stepped.
    dying->Death.Send();
    EXPECT_EQ(group.agentsCount, 2);
    EXPECT_EQ(group.AliveAgents().size(), 2u);
    // While full, every check pushed the next spawn a whole interval on; the last one came at most
    // one check interval before the death.
    r.room.StepSeconds(group.m_SpawnInterval - group.UpdateInterval - 1.f);
    // At worst the last push came one check interval before the death, so at least m_SpawnInterval
    // - UpdateInterval was still to run. The step above stops 1 s short of that.
    EXPECT_EQ(group.agentsCount, 2) << "not before the interval has run out";
    // Both steps together make m_SpawnInterval + 2 * UpdateInterval - 1 s since the death, which
    // covers the rest of the wait and a check after it.
    r.room.StepSeconds(group.UpdateInterval + 2.f * group.UpdateInterval);
    EXPECT_EQ(group.agentsCount, 3) << "then at the next check";
}

TEST(AIGroup, SpawnsOnlyAtTheHoursItsModeAllows) {
    struct Case { SpawnMode mode; bool night; bool spawns; };
    const Case cases[] = {
        {SpawnMode::AtNight, false, false}, {SpawnMode::AtNight, true, true},
        {SpawnMode::AtDaytime, false, true}, {SpawnMode::AtDaytime, true, false},
        {SpawnMode::AllDay, false, true}, {SpawnMode::AllDay, true, true},
    };
    for (const Case& c : cases) {
        // A fresh room for each case, so that no creature, hour or running interval carries over.
        GroupRoom r(1);
        // The hour is set before the group is placed, so that its first check already sees the
        // right one.
        r.SetNight(0, c.night);
        r.PlaceGroup(kGroupAt, c.mode);
        r.Stand(0, kNear, kSouth);
        r.room.StepSeconds(12.f);
        // The count is exact: an allowed mode gets one spawn into the 12 s, not two.
        EXPECT_EQ(r.Count(0), c.spawns ? 1u : 0u)
            << "mode " << static_cast<int>(c.mode) << (c.night ? " at night" : " by day");
    }
}

TEST(AIGroup, ARefusedAttemptDoesNotDelayTheNextOne) {
    GroupRoom r(1);
    r.PlaceGroup(kGroupAt, SpawnMode::AtNight);
    r.Stand(0, kNear, kSouth);
    r.room.StepSeconds(20.f);
    ASSERT_EQ(r.Count(0), 0u) << "day";
    r.SetNight(0, true);
    // Only one check interval passes here. Had the refusals of the day pushed the next spawn on,
    // as checks of a full group do, the count would still be 0.
    r.room.StepSeconds(r.Group(0).UpdateInterval + 0.1f);
    EXPECT_EQ(r.Count(0), 1u) << "the first check of the night spawns, no interval after the refusals";
}

TEST(AIGroup, SpawnsOnTheNavigationMeshWhenItIsNearElseWhereTheDrawFell) {
    // The second group, at 400 m on both axes, stands 300 m beyond the floor's edge, so no mesh
    // point lies within its radius.
    struct Case { Vector3 group; bool overMesh; };
    // Floor at height 0 within 100 m of the origin; the groups stand 3 m above the ground.
    for (const Case c : {Case{{0.f, 3.f, 0.f}, true}, Case{{400.f, 3.f, 400.f}, false}}) {
        GroupRoom r(1);
        // The mesh has to exist before the group's first spawn, or the first case would fall back
        // to the drawn point too.
        ASSERT_TRUE(NavMeshService::Of(r.Device(0)).Build(Floor()));
        r.PlaceGroup(c.group);
        // Taking the 3 m off again puts the player on the ground: for the first group (0, 3, 0) +
        // (0, 0, -12) - (0, 3, 0) = (0, 0, -12).
        r.Stand(0, c.group + kNear - Vector3(0.f, 3.f, 0.f), kSouth);
        r.room.StepSeconds(6.f);
        ASSERT_EQ(r.Count(0), 1u);
        const Vector3 at = r.Creatures(0).front()->GetTransform().Position();
        if (c.overMesh) EXPECT_NEAR(at.y, 0.f, 0.3f) << "the nearest mesh point";
        else EXPECT_FLOAT_EQ(at.y, 3.f) << "no mesh within the radius: the drawn point itself";
        // Only x and z count, since the first creature ends up about 3 m below its group. The 10
        // is the group radius.
        EXPECT_LE(glm::distance(Vector2(at.x, at.z), Vector2(c.group.x, c.group.z)), 10.f + 1e-3f);
    }
}

TEST(AIGroup, EachDeviceSpawnsForItsOwnPlayerAndTheOthersHoldCopies) {
    GroupRoom r(2);
    r.PlaceGroup(kGroupAt);
    r.Stand(0, kNear, kSouth);
    r.Stand(1, {0.f, 0.f, -80.f}, kSouth); // far off: its device spawns nothing here
    r.room.StepSeconds(6.f);
    ASSERT_EQ(r.Count(0), 1u);
    ASSERT_EQ(r.Count(1), 1u) << "the other device holds a copy";
    game::AIEventHandler& copy = *r.Creatures(1).front();
    const net::NetworkView& view = *copy.GetComponent<net::NetworkView>();
    EXPECT_FALSE(view.IsMine());
    // Ownership is compared by actor, since the copy and the original are different objects on
    // different devices.
    EXPECT_EQ(view.OwnerActor(), r.room[0].net.LocalActor());
    EXPECT_NE(copy.GetTransform().Parent(), &r.Group(1).GetTransform()) << "only the spawning device makes it a child";
    EXPECT_EQ(r.Group(1).agentsCount, 0) << "a copy is not the other group's";
    EXPECT_EQ(r.Group(0).agentsCount, 1);
}

TEST(AIGroup, TakesItsCreaturesBackForEverybodyOnlyOnceThePlayerIsFarBeyondItsReach) {
    struct Case { float distance; bool kept; const char* why; };
    const Case cases[] = {
        {25.f, true, "beyond the reach but within 10 m more: neither spawns nor takes back"},
        {35.f, false, "farther: taken back"},
    };
    // The creature is spawned with the player near, who then moves off. At 25 m he is between the
    // reach of 20 m and the limit of 30 m, at 35 m past both.
    for (const Case& c : cases) {
        GroupRoom r(2);
        r.PlaceGroup(kGroupAt);
        // At 200 m this player gives device 1's group no cause to spawn, so the one creature
        // counted there can only be device 0's copy.
        r.Stand(1, {0.f, 0.f, -200.f}, kSouth); // the other device's player stays out of it
        r.Stand(0, kNear, kSouth);
        r.room.StepSeconds(6.f);
        ASSERT_EQ(r.Count(0), 1u);
        ASSERT_EQ(r.Count(1), 1u);
        r.Stand(0, {0.f, 0.f, -c.distance}, kSouth);
        r.room.StepSeconds(40.f);
        EXPECT_EQ(r.Count(0), c.kept ? 1u : 0u) << c.why;
        EXPECT_EQ(r.Count(1), c.kept ? 1u : 0u) << c.why << " (the other device's copy too)";
        EXPECT_EQ(r.Group(0).agentsCount, c.kept ? 1 : 0) << c.why;
    }
}

TEST(AIGroup, ACreatureThatSeesAPlayerIsNotTakenBack) {
    GroupRoom r(1);
    r.PlaceGroup(kGroupAt);
    r.Stand(0, kNear, kSouth);
    r.room.StepSeconds(6.f);
    ASSERT_EQ(r.Count(0), 1u);
    game::AIEventHandler& creature = *r.Creatures(0).front();
    // Someone stands right in front of it.
    SceneObject& watcher = r.Watcher(0, creature.GetTransform().Position() + creature.GetTransform().Forward() * 1.5f);
    // At 60 m the player is far past the 30 m limit, so only the watcher, 1.5 m ahead of the
    // creature, can be what keeps it.
    r.Stand(0, {0.f, 0.f, -60.f}, kSouth);
    r.room.StepSeconds(12.f);
    EXPECT_EQ(r.Count(0), 1u) << "it sees a player";
    // Nothing else changes here, so a removal after this must come from the creature losing sight
    // of the watcher.
    r.Device(0).Destroy(watcher);
    r.room.StepSeconds(12.f);
    EXPECT_EQ(r.Count(0), 0u) << "once it sees nobody, the next pass takes it";
}

TEST(AIGroup, OnlyTheDeviceThatOwnsTheGroupsViewTakesCreaturesBack) {
    GroupRoom r(2);
    r.PlaceGroup(kGroupAt);
    r.Stand(0, {0.f, 0.f, -200.f}, kSouth);
    r.Stand(1, kNear, kSouth);
    r.room.StepSeconds(6.f);
    ASSERT_EQ(r.Count(1), 1u) << "the second device spawned for its player";
    // Device 1's player is now past the limit, but its group does not own the view. Device 0's
    // group does, yet a copy is not in its tally, so the creature stays on both.
    r.Stand(1, {0.f, 0.f, -60.f}, kSouth);
    r.room.StepSeconds(20.f);
    EXPECT_EQ(r.Count(1), 1u) << "the scene's groups belong to the master client";
    EXPECT_EQ(r.Count(0), 1u);
}

TEST(AIGroup, ACreatureTakenAwayByAnotherDeviceFreesItsPlaceInTheGroup) {
    GroupRoom r(2);
    r.PlaceGroup(kGroupAt);
    // With a maximum of 1 the group is full after one spawn, so a second creature can only come if
    // the lost one's place was given back.
    for (std::size_t i = 0; i < 2; ++i) r.Group(i).m_MaxCount = 1;
    r.Stand(0, {0.f, 0.f, -200.f}, kSouth);
    r.Stand(1, kNear, kSouth);
    r.room.StepSeconds(6.f);
    ASSERT_EQ(r.Group(1).agentsCount, 1);
    // The master takes the second device's creature away for everybody; it never died.
    ASSERT_EQ(r.Creatures(0).size(), 1u);
    ASSERT_TRUE(r.room[0].net.Destroy(r.Creatures(0).front()->GetObject()));
    // The removal has to travel to device 1 before its count can be read.
    r.room.Settle();
    ASSERT_EQ(r.Count(1), 0u);
    // A whole spawn interval may still be running from the last check that found the group full;
    // the two check intervals on top leave time for the check that spawns.
    r.room.StepSeconds(r.Group(1).m_SpawnInterval + 2.f * r.Group(1).UpdateInterval);
    EXPECT_EQ(r.Count(1), 1u) << "the group spawns again rather than stay full of nothing";
    EXPECT_EQ(r.Group(1).agentsCount, 1);
}

TEST(AIGroup, StaysIdleUntilTheGameControllerHandsItThePlayer) {
    GroupRoom r(1);
    SceneObject& o = r.Device(0).Scenes().ActiveScene().CreateObject("Group");
    // The group is put together by hand here and kept out of the controller's AIGroups until
    // later, so that nobody hands it a player.
    o.AddComponent<net::NetworkView>().SetSceneViewId(kGroupViewId);
    AIGroup& group = o.AddComponent<AIGroup>();
    group.m_Prefabs = {kDummy};
    r.Stand(0, kNear, kSouth);
    r.room.StepSeconds(12.f);
    // The player stands near with his back to the group, which is enough for a spawn in the tests
    // above; only Player() is missing.
    EXPECT_EQ(group.Player(), nullptr);
    EXPECT_EQ(r.Count(0), 0u);

    // The group must be on the list before Respawn, which is what hands the new player to the
    // listed groups.
    r.Controller(0).AIGroups.emplace_back(group);
    r.Controller(0).Respawn();
    r.room.Settle();
    EXPECT_EQ(group.Player(), r.LocalPlayer(0)) << "the controller's new player object";
    // Respawn made a new player object, so it has to be put in place again.
    r.Stand(0, kNear, kSouth);
    r.room.StepSeconds(6.f);
    EXPECT_EQ(r.Count(0), 1u);
}

} // namespace
} // namespace ew::groupfixture
