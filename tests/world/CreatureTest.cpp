// The island's creatures between devices: the owner runs them, every device sees them in the same
// place, and a bite hurts a player whose device is another.
#include "content/creatures/CreatureTemplates.h"
#include "engine/animation/Animator.h"
#include "engine/math/Rotation.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshService.h"
#include "game/core/AIEventHandler.h"
#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"
#include "game/world/creatures/CreatureStream.h"
#include "game/world/groups/AIGroup.h"
#include "slice/SliceFixture.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>

namespace ew::slice {
namespace {

// Distance over the ground only: y is dropped, so a slope or a step between two points adds
// nothing. Points (0, 5, 0) and (3, 0, 4) are 5 apart here.
float Across(const Vector3& a, const Vector3& b) { return glm::distance(Vector2(a.x, a.z), Vector2(b.x, b.z)); }

class CreatureRoomTest : public ::testing::Test {
protected:
    // The order matters: both devices enter, then each must hold a copy of the other's player, and
    // only then do two seconds pass for things to settle. A failed ASSERT here keeps the test body
    // from running, so the tests may take both players for granted.
    void SetUp() override {
        ASSERT_TRUE(s.Enter(0));
        ASSERT_TRUE(s.Enter(1));
        ASSERT_TRUE(s.StepUntil([&] { return s.CopyOf(0, 1) && s.CopyOf(1, 0); }));
        s.room.StepSeconds(2.f);
    }
    // Device i's creatures: its own and the copies.
    std::vector<game::AIEventHandler*> Creatures(std::size_t i) {
        return s.Device(i).Scenes().ActiveScene().FindComponents<game::AIEventHandler>();
    }
    // On device `viewer`, the creature with that view id, or none.
    SceneObject* CreatureOn(std::size_t viewer, std::int32_t viewId) {
        // Looked up afresh on each call, because a creature can appear or go between steps. A null
        // result is the normal answer until the copy has arrived.
        net::NetworkView* view = s.room[viewer].net.FindView(viewId);
        return view ? &view->GetObject() : nullptr;
    }
    // A point of the island's navigation mesh near the point.
    Vector3 OnMesh(std::size_t i, const Vector3& near) {
        // The search reaches 6 m from the given point. A miss fails the test but does not stop it,
        // since EXPECT lets the function go on to return.
        NavMeshHit hit;
        EXPECT_TRUE(NavMeshService::Of(s.Device(i)).SamplePosition(near, 6.f, hit));
        return hit.position;
    }

    SliceRoom s{2};
};

TEST_F(CreatureRoomTest, BothDevicesSeeTheSameCreatureInTheSamePlace) {
    // The grazers beside the spawn point, a little behind it, come while the player looks inland.
    std::int32_t viewId = 0;
    // Zero stands for "none found yet". Copies are passed over by IsMine, and if device 0 owns
    // several creatures the last one listed is taken.
    ASSERT_TRUE(s.StepUntil(
        [&] {
            for (game::AIEventHandler* c : Creatures(0))
                if (auto* view = c->GetComponent<net::NetworkView>(); view && view->IsMine()) viewId = view->ViewId();
            return viewId != 0;
        },
        12.f))
        << "a creature spawned behind device 0's player";
    // The copy comes over the network, so it can appear some steps after the owner's creature.
    ASSERT_TRUE(s.StepUntil([&] { return CreatureOn(1, viewId) != nullptr; }));
    SceneObject* own = CreatureOn(0, viewId);
    SceneObject* copy = CreatureOn(1, viewId);
    ASSERT_TRUE(own && copy);
    EXPECT_TRUE(own->GetComponent<game::CreatureStream>()->IsOwner());
    EXPECT_FALSE(copy->GetComponent<game::CreatureStream>()->IsOwner());
    // Only one side may steer. An agent running on the copy would pull it away from the streamed
    // positions.
    EXPECT_TRUE(own->GetComponent<NavMeshAgent>()->IsActiveAndEnabled()) << "the owner's agent moves it";
    EXPECT_FALSE(copy->GetComponent<NavMeshAgent>()->IsActiveAndEnabled()) << "the copy only shows it";

    // It wanders; every copy follows it within a metre.
    const Vector3 start = own->GetTransform().Position();
    // Both are maxima over the whole run, so one bad step is enough to fail the metre limit, and a
    // creature that wanders out and comes back still counts as having moved.
    float worst = 0.f, travelled = 0.f;
    for (int f = 0; f < 50 * 20; ++f) {
        s.room.Step();
        if (!CreatureOn(0, viewId) || !CreatureOn(1, viewId)) break;
        if (f < 25) continue; // the copy's first stream
        worst = std::max(worst, glm::distance(own->GetTransform().Position(), copy->GetTransform().Position()));
        travelled = std::max(travelled, Across(start, own->GetTransform().Position()));
    }
    EXPECT_GT(travelled, 1.f) << "it moved about";
    EXPECT_LT(worst, 1.f);
    // Angles wrap at 360, so the shorter way round is compared: headings of 359 and 1 differ by
    // 358, and the smaller of 358 and 2 is 2.
    const float yaw = std::fabs(own->GetTransform().EulerAngles().y - copy->GetTransform().EulerAngles().y);
    EXPECT_LT(std::min(yaw, 360.f - yaw), 20.f) << "and faces the same way";
}

TEST_F(CreatureRoomTest, AWolfChasesAndBitesAPlayerOfAnotherDeviceWhoseHealthDropsThere) {
    // Device 0 makes a wolf a few metres from device 1's player, facing it.
    const Vector3 victim = s.Local(1)->GetTransform().Position();
    // The wolf stands 6 m along x from the victim and looks along minus x, straight at it. The
    // point is moved onto the mesh because its agent walks there.
    const Vector3 from = OnMesh(0, victim + Vector3(6.f, 0.f, 0.f));
    SceneObject* wolf = s.room[0].net.Instantiate(std::string("Animals/") + content::kWolfName, from,
                                                  LookRotation(glm::normalize(Vector3(-1.f, 0.f, 0.f))));
    ASSERT_NE(wolf, nullptr);
    // With device 0's own player more than 30 m away, the nearby prey is the copy of device 1's
    // player, which is the case under test.
    ASSERT_GT(Across(s.Local(0)->GetTransform().Position(), victim), 30.f) << "device 0's own player is far off";
    // Health is read from the victim's own device, so a drop shows that the bite crossed the
    // network and not merely that the wolf's device counted it.
    game::PlayerEventHandler* hub = game::GameStatics::Of(s.Device(1)).LocalPlayer.Get();
    ASSERT_NE(hub, nullptr);
    const float before = hub->Health.Get();

    const std::int32_t viewId = wolf->GetComponent<net::NetworkView>()->ViewId();
    bool chased = false, copyBit = false;
    // Chasing and biting are passing states, so they are sampled on each check and remembered once
    // seen. The copy is looked up by id and may not exist yet.
    auto watch = [&] {
        if (wolf->GetComponent<game::AISettings>()->Detection().LastChasedTarget.Get()) chased = true;
        if (SceneObject* copy = CreatureOn(1, viewId)) {
            const Animator& a = *copy->GetComponent<Animator>();
            copyBit = copyBit || a.IsInState("Attack", a.GetLayerIndex("Action"));
        }
    };
    ASSERT_TRUE(s.StepUntil(
        [&] {
            watch();
            return hub->Health.Get() < before;
        },
        15.f))
        << "bitten on its own device";
    EXPECT_TRUE(chased);
    EXPECT_LT(Across(wolf->GetTransform().Position(), s.Local(1)->GetTransform().Position()), 2.5f) << "it ran up";
    const float after = hub->Health.Get();
    // Health is read at the first check that finds it lower, before another bite can add to it. A
    // tenth is taken off the damage: a hit of 20 would have to cost 18, give or take 2.
    EXPECT_NEAR(before - after, wolf->GetComponent<game::AISettings>()->m_HitDamage * (1.f - 0.1f), 2.f)
        << "one bite, less the player's resistance";
    // The wolf's own device hears the new health from the bitten player's.
    ASSERT_TRUE(s.StepUntil([&] { return s.CopyOf(0, 1)->GetComponent<game::PlayerEventHandler>()->Health.Get() < before; }, 2.f));
    // The health change and the copy's animation travel separately, so the bite may show a little
    // after the wound. If it was already seen above, this passes at once.
    ASSERT_TRUE(s.StepUntil([&] { watch(); return copyBit; }, 2.f)) << "the bitten player's device sees the wolf bite";
}

TEST_F(CreatureRoomTest, ADeerRunsFromAPlayerAndTheOtherDeviceSeesItRun) {
    const Vector3 player = s.Local(1)->GetTransform().Position();
    SceneObject* deer = s.room[0].net.Instantiate(std::string("Animals/") + content::kDeerName,
                                                  OnMesh(0, player + Vector3(0.f, 0.f, 4.f)), IdentityRotation());
    ASSERT_NE(deer, nullptr);
    const std::int32_t viewId = deer->GetComponent<net::NetworkView>()->ViewId();
    bool copyRan = false;
    float farthest = 0.f;
    // The deer starts about 4 m from the player, so passing 9 m takes some 5 m of flight. The
    // largest distance is kept because it may stop or turn back before the 400 steps are over.
    for (int f = 0; f < 50 * 8; ++f) {
        s.room.Step();
        SceneObject* copy = CreatureOn(1, viewId);
        // The running flag is read from the copy's animator, which shows that the state arrived
        // and not just the position.
        if (copy && copy->GetComponent<Animator>()->GetBool("Run")) copyRan = true;
        farthest = std::max(farthest, Across(deer->GetTransform().Position(), s.Local(1)->GetTransform().Position()));
    }
    EXPECT_GT(farthest, 9.f) << "it ran off";
    EXPECT_TRUE(copyRan) << "the copy was shown running";
    EXPECT_EQ(s.Local(1)->GetComponent<game::PlayerEventHandler>()->Health.Get(), 100.f) << "a deer does not bite";
}

TEST_F(CreatureRoomTest, ACopyDropsAStreamedPoseThatIsNotOneAndKeepsItsOwn) {
    SceneObject* deer = s.room[0].net.Instantiate(std::string("Animals/") + content::kDeerName,
                                                  OnMesh(0, s.Local(0)->GetTransform().Position() + Vector3(0.f, 0.f, 20.f)),
                                                  IdentityRotation());
    ASSERT_NE(deer, nullptr);
    const std::int32_t viewId = deer->GetComponent<net::NetworkView>()->ViewId();
    ASSERT_TRUE(s.StepUntil([&] { return CreatureOn(1, viewId) != nullptr; }));
    // Gives the copy time to receive real poses, so the position kept below is a streamed one.
    s.room.StepSeconds(1.f);
    auto& copy = *CreatureOn(1, viewId)->GetComponent<game::CreatureStream>();
    // Taken by value: it must stay as it was while the cases try to change the copy.
    const Vector3 kept = copy.StreamedPosition();
    const float nan = std::nanf("");
    using net::Value;
    const Value rotation = Value(Quaternion(1.f, 0.f, 0.f, 0.f));
    // The flag says whether the component itself logs a dropped pose. Only the zero-length
    // rotation gets that far; the others are turned away earlier, while the values are read.
    struct Case { net::ValueArray values; bool logged; const char* why; };
    const Case cases[] = {
        {{Value(Vector3(nan, 0.f, 0.f)), rotation, Value(false), Value(false), Value(false), Value(0)}, false,
         "not a number (the stream refuses it)"},
        {{Value(Vector3(1.f)), Value(Quaternion(0.f, 0.f, 0.f, 0.f)), Value(false), Value(false), Value(false), Value(0)}, true,
         "a rotation of no length"},
        {{Value(Vector3(1.f)), rotation, Value(false)}, false, "too short (the service reports the stream's error)"},
        {{Value(Vector3(1.f)), Value(3)}, false, "a number where the rotation goes"},
    };
    for (const Case& c : cases) {
        s.room[1].log.Clear();
        // The values are handed straight to the component and the room is not stepped in between,
        // so no real pose from the owner can arrive and hide a wrong one.
        net::NetworkStream stream = net::NetworkStream::ForReading(c.values);
        copy.OnSerializeView(stream, net::MessageInfo{});
        // Three cases carry a good position, (1, 1, 1), ahead of the bad part. They would fail
        // here if the position were stored before the rest had been read and checked.
        EXPECT_EQ(copy.StreamedPosition(), kept) << c.why;
        EXPECT_EQ(s.room[1].log.Count("[CreatureStream] dropped a streamed pose"), c.logged ? 1 : 0) << c.why;
    }
}

} // namespace
} // namespace ew::slice
