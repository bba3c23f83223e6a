// Damage between devices: the owner applies it and everybody learns the result; death and the
// way back; what a peer may not do to someone else's health.
#include "player/DamageFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace ew;
using namespace ew::gamefixture;

namespace {
// One entry per device, to compare with Healths, which also returns one value per device.
std::vector<float> Same(std::size_t n, float value) { return std::vector<float>(n, value); }
} // namespace

TEST(DamageNet, AHitOnAnotherPlayerReachesItsOwnerAndTheNewHealthReachesEverybody) {
    LivingRoom g(3);
    g.EnterMap();
    std::vector<game::HealthEventData> seenByOwner;
    g.Hub(0).ChangeHealth.AddListener(game::Callback<game::HealthEventData>::Unowned(
        [&](const game::HealthEventData& d) { seenByOwner.push_back(d); }));

    // Device 2 hits its copy of device 0's player in the chest.
    game::HitBox& chest = g.HitBoxOf(*g.CopyOf(2, 0));
    // The multiplier is set on device 2's copy alone and still counts, so the hitter scales the
    // blow before it is sent and the owner takes off the resistance: -10 x 2 = -20, less a tenth =
    // -18, which leaves 82.
    chest.m_DamageMultiplier = 2.f;
    chest.ReceiveDamage(game::HealthEventData(-10.f, {}, Vector3(1.f, 1.f, 1.f), Vector3(0.f, 0.f, 1.f), 3.f));
    // This must be checked before Settle: a change seen here could only come from the copy
    // altering its own health.
    EXPECT_FLOAT_EQ(g.CopyHub(2, 0).Health.Get(), 100.f) << "the hitter's copy waits for the owner";
    g.room.Settle();
    EXPECT_EQ(g.Healths(0), Same(3, 82.f)) << "-10 x 2, less the resistance of 0.1, on every device";
    ASSERT_EQ(seenByOwner.size(), 1u);
    EXPECT_EQ(seenByOwner[0].HitPoint, Vector3(0.f)) << "a hit from the network carries only its delta";

    // Only the owner regenerates; the copies follow it.
    g.room.StepSeconds(1.f);
    // Regeneration pauses after a hit: the first second changes nothing, and the next three are
    // enough to win back all 18 points.
    EXPECT_EQ(g.Healths(0), Same(3, 82.f));
    g.room.StepSeconds(3.f);
    g.room.Settle();
    EXPECT_EQ(g.Healths(0), Same(3, 100.f));

    // A copy that sees its player starving does not starve it: only the owner runs the stats.
    g.CopyHub(1, 0).Thirst.Set(0.f);
    g.CopyHub(1, 0).Hunger.Set(0.f);
    g.room.StepSeconds(8.f);
    EXPECT_EQ(g.Healths(0), Same(3, 100.f));
    // Shows that the owner's stats did run meanwhile, so the full health above is not merely the
    // result of stats that stood still.
    EXPECT_LT(g.Hub(0).Thirst.Get(), 95.f);

    // The owner's own hit reaches everybody too.
    g.HitBoxOf(g.LocalManager(0)).ReceiveDamage(game::HealthEventData(-30.f));
    g.room.Settle();
    // -30 less a tenth is -27, which leaves 73. The multiplier of 2 was set on device 2's hit box
    // and plays no part in the owner's own hit.
    EXPECT_EQ(g.Healths(0), Same(3, 73.f));
}

TEST(DamageNet, ADamageZoneHurtsAPlayerOnlyWhereItIsOwnedAndEverybodySeesTheSameHealth) {
    LivingRoom g(2);
    g.EnterMap();
    for (std::size_t i = 0; i < 2; ++i) g.LocalManager(i).playerVitals->m_HealthRegeneration.m_Enabled = false;
    // Player 1 has to move away: the zones are boxes 3 units wide around player 0, and one on
    // device 1 would hurt the player that device owns.
    g.LocalPlayer(1)->GetTransform().SetPosition(Vector3(30.f, 0.f, 30.f));
    g.room.StepSeconds(1.f);
    std::vector<float> losses;
    g.Hub(0).ChangeHealth.AddListener(game::Callback<game::HealthEventData>::Unowned(
        [&](const game::HealthEventData& d) { losses.push_back(d.Delta); }));
    // A zone only one copy stands in hurts nobody.
    g.ZoneAround(0, Vector2(40.f, 40.f), {1});
    // At 40 a second, less a tenth, two seconds would cost about 72 points if the copy counted
    // them, far too much to pass for rounding.
    g.room.StepSeconds(2.f);
    EXPECT_EQ(g.Healths(0), Same(2, 100.f)) << "a copy never takes damage alone";
    EXPECT_TRUE(losses.empty());

    // The strong zone must be off before the weak ones start, or device 1 would run both at once.
    for (auto* zone : g.Device(1).Scenes().ActiveScene().FindComponents<game::DamageArea>()) zone->Active = false;

    g.ZoneAround(0, Vector2(4.f, 4.f), {0, 1});
    g.room.StepSeconds(2.f);
    // The zones stop before the healths are compared, because copies hear of a steady loss only at
    // intervals and lag behind the owner while it goes on.
    for (std::size_t i = 0; i < 2; ++i)
        for (auto* zone : g.Device(i).Scenes().ActiveScene().FindComponents<game::DamageArea>()) zone->Active = false;
    // A trickle reaches the copies a few times a second.
    g.room.StepSeconds(game::GenericVitals::kHealthShareInterval);
    g.room.Settle();

    // 4 a second, less the resistance, every physics step: counted once, by the owner.
    ASSERT_GT(losses.size(), 90u);
    for (float delta : losses) EXPECT_NEAR(delta, -4.f * 0.9f * testkit::TestRoom::kFrame, 1e-5f);
    // The losses heard must explain the whole drop from 100, so no health may vanish without a
    // ChangeHealth event.
    EXPECT_NEAR(g.Hub(0).Health.Get(), 100.f + static_cast<float>(losses.size()) * losses[0], 1e-3f);
    const std::vector<float> healths = g.Healths(0);
    EXPECT_FLOAT_EQ(healths[1], healths[0]) << "the copy shows the owner's health";
    EXPECT_FLOAT_EQ(g.Hub(1).Health.Get(), 100.f) << "the other player stands outside";
}

TEST(DamageNet, BadHealthFromPeersIsDroppedOrKeptWithinTheBar) {
    LivingRoom g(3);
    g.EnterMap();
    g.LocalManager(0).playerVitals->m_HealthRegeneration.m_Enabled = false; // it would only blur the numbers
    // Half a bar leaves room in both directions, so a wrongful heal shows as clearly as a wrongful
    // hurt.
    g.Hub(0).Health.Set(50.f);
    g.room.Settle();
    ASSERT_EQ(g.Healths(0), Same(3, 50.f));
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // One message sent straight through a view, past the hit box. `logged` is the text expected on
    // device `loggedOn`; null means the message is valid and device 0 must drop nothing. The actor
    // numbers in the texts are one higher than the device indices: device 1 is actor 2.
    struct Case {
        const char* name;
        std::function<void()> send;
        std::size_t loggedOn;
        const char* logged;
        std::vector<float> healths; // device 0's player on devices 0, 1, 2
    };
    const Case cases[] = {
        {"a peer may not heal someone else's player",
         [&] { g.ViewOn(1, 0).RPC("GiveDamageRPC", g.Actor(1, 0), 40.f); }, 0,
         "Dropped GiveDamageRPC from actor 2 on 'TestPlayer': 40 is no damage", Same(3, 50.f)},
        {"nor hurt it by a number that is none", [&] { g.ViewOn(1, 0).RPC("GiveDamageRPC", g.Actor(1, 0), nan); }, 0,
         "Dropped RPC \"GiveDamageRPC\"", Same(3, 50.f)},
        {"damage sent to a copy instead of the owner",
         [&] { g.ViewOn(1, 0).RPC("GiveDamageRPC", g.Actor(1, 2), -10.f); }, 2,
         "Dropped GiveDamageRPC from actor 2 on 'TestPlayer': this copy does not own it", Same(3, 50.f)},
        {"a peer telling everybody someone else's health",
         [&] { g.ViewOn(1, 0).RPC("ChangeHealthRPC", net::RpcTargets::Others, 5.f); }, 2,
         "Dropped ChangeHealthRPC from actor 2 on 'TestPlayer': only its owner (actor 1) sets its health",
         {50.f, 50.f, 50.f}},
        {"the owner's health above the bar", [&] { g.ViewOn(0, 0).RPC("ChangeHealthRPC", net::RpcTargets::Others, 250.f); },
         1, "ChangeHealthRPC on 'TestPlayer': the health 250 is outside 0..100; took 100", {50.f, 100.f, 100.f}},
        {"an answer to a new copy above the bar",
         [&] {
             // Sent to device 2 alone, so only its copy moves, to the capped 100. In the case
             // before, the message went to all others, and both copies took 100 while the owner
             // kept its 50.
             g.ViewOn(0, 0).RPC("InfoAcceptRPC", g.Actor(0, 2), 300.f, OnlyUnderwear(), std::int32_t{-1}, false);
         },
         2, "the health 300 is outside 0..100; took 100", {50.f, 50.f, 100.f}},
        {"real damage from a peer", [&] { g.ViewOn(1, 0).RPC("GiveDamageRPC", g.Actor(1, 0), -10.f); }, 0, nullptr,
         Same(3, 41.f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that a line logged by an earlier one cannot satisfy this one's
        // check.
        for (std::size_t i = 0; i < 3; ++i) g.room[i].log.Clear();
        c.send();
        g.room.Settle();
        if (c.logged) EXPECT_GE(g.room[c.loggedOn].log.Count(c.logged), 1);
        else EXPECT_EQ(g.room[0].log.Count("Dropped"), 0);
        // In the last case the owner takes off its resistance: -10 less a tenth is -9, so 50
        // becomes 41 on all three devices.
        EXPECT_EQ(g.Healths(0), c.healths);
        // Back to one health everywhere for the next case.
        g.Hub(0).Health.Set(c.healths[0]);
        // Needed where only a copy was changed: the owner still holds 50 then, and the copies have
        // to be told that value again before the next case.
        g.LocalManager(0).playerVitals->ShareHealth();
        g.room.Settle();
    }
}

TEST(DamageNet, ADeadPlayerFallsForEverybodyAndComesBackAtItsOwnSleepingBag) {
    LivingRoom g(2);
    // Far from both bags, so the position after the respawn tells which of the three places was
    // used.
    g.setup->spawnPoints = {{Vector3(-20.f, 0.f, -20.f), 0.f}};
    g.EnterMap();
    const Vector3 bagAt(6.f, 0.f, 4.f);
    // Each bag carries the user id of the device that places it. With two bags lying there, the
    // respawn has to pick by owner and not just take any bag.
    g.room[0].net.Instantiate(kBagTemplate, bagAt, IdentityRotation(), 0, {net::Value(g.room[0].net.UserId())});
    g.room[1].net.Instantiate(kBagTemplate, Vector3(-6.f, 0.f, 9.f), IdentityRotation(), 0,
                              {net::Value(g.room[1].net.UserId())});
    g.room.Settle();
    int deaths = 0, respawns = 0;
    // Both listeners sit on the hub of the player about to die. The reborn player is a new object
    // with its own hub, so these counts belong to the old one.
    g.Hub(0).Death.AddListener(game::Callback<>::Unowned([&] { ++deaths; }));
    g.Hub(0).Respawn.AddListener(game::Callback<>::Unowned([&] { ++respawns; }));
    const std::int32_t oldView = g.LocalView(0).ViewId();
    // This reference and the ragdoll below hold only until the respawn removes the old body; after
    // that the copy has to be looked up again with CopyOf.
    PlayerManager& copy = *g.CopyOf(1, 0);
    auto& copyRagdoll = *copy.characterModel->GetComponent<game::Ragdoll>();

    // Device 1 deals a deadly blow through its copy.
    g.HitBoxOf(copy).ReceiveDamage(game::HealthEventData(-500.f));
    g.room.Settle();
    EXPECT_EQ(g.Healths(0), Same(2, 0.f));
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(g.LocalManager(0).playerDeathHandler->IsDead());
    EXPECT_TRUE(copy.playerDeathHandler->IsDead());
    EXPECT_TRUE(copyRagdoll.IsEnabled()) << "the copy falls limp";
    // Only the copy goes limp; on the owner's own device the ragdoll stays off.
    EXPECT_FALSE(g.LocalManager(0).characterModel->GetComponent<game::Ragdoll>()->IsEnabled());
    EXPECT_FALSE(g.HitBoxOf(copy).m_Collider->Enabled()) << "the dead are no longer in anyone's way";

    // Nothing brings the dead back but the respawn.
    g.HitBoxOf(copy).ReceiveDamage(game::HealthEventData(-5.f));
    g.Hub(0).ChangeHealth.Try(game::HealthEventData(50.f));
    g.room.StepSeconds(5.f);
    EXPECT_EQ(g.Healths(0), Same(2, 0.f));
    EXPECT_EQ(g.LocalView(0).ViewId(), oldView);

    // With the 5 seconds above this makes 10.5 since the blow, just past the respawn delay of ten.
    g.room.StepSeconds(5.5f);
    g.room.Settle();
    EXPECT_EQ(respawns, 1);
    ASSERT_NE(g.LocalView(0).ViewId(), oldView) << "a new player object";
    EXPECT_EQ(g.room[1].net.FindView(oldView), nullptr) << "the old body is gone for everybody";
    EXPECT_EQ(g.LocalPlayer(0)->GetTransform().Position(), bagAt) << "at its own bag, never the other's or a spawn point";
    ASSERT_NE(g.CopyOf(1, 0), nullptr);
    EXPECT_EQ(g.Healths(0), Same(2, 100.f));
    EXPECT_FALSE(g.CopyOf(1, 0)->playerDeathHandler->IsDead());
}

TEST(DamageNet, ACreatureKilledByAnotherPlayerGoesForEverybodyWhenItsOwnersTimerRunsOut) {
    LivingRoom g(2);
    g.EnterMap();
    // Device 0 creates the boar and thereby owns it; device 1 gets a copy under the same view id.
    SceneObject* boar = g.room[0].net.Instantiate(kCreatureTemplate, Vector3(3.f, 0.f, 3.f), IdentityRotation(), 0, {});
    ASSERT_TRUE(boar);
    const std::int32_t viewId = boar->GetComponent<net::NetworkView>()->ViewId();
    g.room.Settle();
    net::NetworkView* copy = g.room[1].net.FindView(viewId);
    ASSERT_TRUE(copy);
    int deaths = 0;
    // One counter serves both bodies, so a single death on each device adds up to 2.
    for (SceneObject* body : {boar, &copy->GetObject()})
        body->GetComponent<game::EntityEventHandler>()->Death.AddListener(game::Callback<>::Unowned([&] { ++deaths; }));

    copy->GetComponent<game::HitBox>()->ReceiveDamage(game::HealthEventData(-200.f));
    g.room.Settle();
    EXPECT_EQ(deaths, 2) << "dead on both devices";
    EXPECT_FALSE(copy->GetComponent<BoxCollider>()->Enabled());

    // Half a second short of the body's 3 seconds, so both bodies must still be there; the step
    // after it completes the time.
    g.room.StepSeconds(kCreatureBodyStays - 0.5f);
    EXPECT_TRUE(g.room[0].net.FindView(viewId));
    EXPECT_TRUE(g.room[1].net.FindView(viewId)) << "the killer's copy waits for the owner";
    g.room.StepSeconds(0.5f);
    g.room.Settle();
    EXPECT_FALSE(g.room[0].net.FindView(viewId));
    EXPECT_FALSE(g.room[1].net.FindView(viewId));

    // A creature of this device alone removes itself.
    SceneObject& local = g.Device(1).Scenes().ActiveScene().CreateObject("Local Boar");
    BuildCreature(local);
    // The Ref turns false once the object is destroyed; the plain reference `local` must not be
    // used after that.
    Ref<SceneObject> alive(local);
    local.GetComponent<game::EntityEventHandler>()->ChangeHealth.Try(game::HealthEventData(-200.f));
    g.room.StepSeconds(kCreatureBodyStays + 0.1f);
    EXPECT_FALSE(alive);
}
