// What the other players see of a weapon: the weapon in the body's hand, the shot, the aim and the
// impact effects at the points the owner reports; what a peer may not send; arrows and spears that
// fly and hurt on the shooter's device only.
#include "player/WeaponFixture.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleEffect.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ew;
using namespace ew::gamefixture;

namespace {

// Counts in the whole active scene by exact object name. Objects without a ParticleEffect are
// passed over, and an object carrying two of them would count twice.
int CountObjects(App& app, std::string_view name) {
    int n = 0;
    for (ParticleEffect* effect : app.Scenes().ActiveScene().FindComponents<ParticleEffect>())
        if (effect->GetObject().Name() == name) ++n;
    return n;
}

} // namespace

// Each case plays on device 0 and is read on device 1, through that device's copy of player 0. The
// procedure's name serves only the trace; what proves it arrived is the state or effect it leaves
// behind.
TEST(WeaponNet, EveryWeaponProcedureIsSeenOnTheOtherDevice) {
    struct Case {
        const char* name;
        const char* item;
        // Runs after the item is equipped and device 1's log is cleared. It stays empty for the
        // equip case, because Equip has already done what is to be seen.
        std::function<void(WeaponRoom&)> act;
        std::function<void(WeaponRoom&)> check; // on device 1
    };
    const Case cases[] = {
        {"EquipWeaponRPC", "Stone Axe", [](WeaponRoom&) {},
         [](WeaponRoom& g) {
             game::WeaponManager& seen = g.Weapons(*g.CopyOf(1, 0));
             EXPECT_EQ(seen.WeaponID, g.Held<game::FPObject>(0, "Stone Axe").m_ObjectID);
             // The weapon id is there as soon as the room settles, but the model in the hand
             // follows later, so the id is checked before this wait and the shown weapon after it.
             g.room.StepSeconds(0.5f); // the body's swap hands it over
             ASSERT_NE(seen.ShownWeapon(), nullptr);
             EXPECT_EQ(seen.ShownWeapon()->GetObject().Name(), "Stone Axe");
         }},
        {"FireAnimRPC", "Pistol",
         [](WeaponRoom& g) {
             // A flash that lasts long enough to be looked at.
             const int pistol = g.Held<game::FPObject>(0, "Pistol").m_ObjectID;
             // Set on device 1's copy and before the shot, since the room settles between the shot
             // and the check and a short flash could be over by then. The weapon's object id
             // doubles as its index in the list.
             g.Weapons(*g.CopyOf(1, 0)).weapons[static_cast<std::size_t>(pistol)]->m_MuzzleFlash->SetDuration(5.f);
             g.Hub(0).AttackOnce.Try();
         },
         [](WeaponRoom& g) {
             game::WeaponBase* shown = g.Weapons(*g.CopyOf(1, 0)).ShownWeapon();
             // A failed ASSERT leaves only this lambda; the case loop goes on with its log check
             // and the next case.
             ASSERT_NE(shown, nullptr);
             ASSERT_NE(shown->m_MuzzleFlash.Get(), nullptr);
             EXPECT_TRUE(shown->m_MuzzleFlash->IsPlaying());
         }},
        {"SetAimRPC", "Pistol", [](WeaponRoom& g) { g.Hub(0).Aim.TryStart(); },
         [](WeaponRoom& g) { EXPECT_TRUE(g.Weapons(*g.CopyOf(1, 0)).Aim); }},
        {"ChopFxRPC", "Stone Axe",
         [](WeaponRoom& g) {
             g.CreatureAhead(0, 1.f);
             g.room.Step();
             g.Hub(0).AttackOnce.Try();
             // The blow lands some time after the swing starts, so the effect's message is not
             // sent until the swing has had this time to play.
             g.room.StepSeconds(0.3f);
         },
         [](WeaponRoom& g) { EXPECT_EQ(CountObjects(g.room[1].app, "Chop"), 1); }},
        {"HitFxRPC", "Wooden Club",
         [](WeaponRoom& g) {
             g.CreatureAhead(0, 1.f);
             g.room.Step();
             g.Hub(0).AttackOnce.Try();
             g.room.StepSeconds(0.3f);
         },
         [](WeaponRoom& g) { EXPECT_EQ(CountObjects(g.room[1].app, "Hit"), 1); }},
        {"BulletFxRPC", "Pistol",
         [](WeaponRoom& g) {
             // Without spread the shot goes straight ahead to the creature 5 m away, so exactly
             // one impact can be expected.
             g.Held<game::FPHitscan>(0, "Pistol").m_NormalSpread = 0.f;
             g.CreatureAhead(0, 5.f);
             g.Hub(0).AttackOnce.Try();
         },
         [](WeaponRoom& g) { EXPECT_EQ(CountObjects(g.room[1].app, "Bullet Impact"), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new room for each case keeps effects of earlier cases out of the scene; the counts of
        // exactly 1 depend on it.
        WeaponRoom g(2);
        g.Enter();
        g.Equip(0, c.item);
        g.room[1].log.Clear();
        c.act(g);
        g.room.Settle();
        c.check(g);
        EXPECT_EQ(g.room[1].log.Count("Dropped"), 0);
    }
}

// Sends the procedures by hand from the owner's view, past the weapon code that would pick good
// values, and watches what device 1 does with them. Every case shares one room, so each is judged
// by what changed.
TEST(WeaponNet, WeaponIdsAndSurfacesOutsideTheirRangeAreDroppedWithALogLine) {
    WeaponRoom g(2);
    g.Enter();
    g.Equip(0, "Stone Axe");
    g.room.Settle();
    net::NetworkView& view = g.LocalView(0);
    game::WeaponManager& seen = g.Weapons(*g.CopyOf(1, 0));
    // No case may change the held weapon: the bad ids must be dropped and the effects do not touch
    // it.
    const std::int32_t held = seen.WeaponID;
    // Weapon ids run from -1, empty hands, to the count less one. The count itself and -2 are
    // therefore the nearest values outside, and a limit that is off by one on either side shows
    // up.
    const int weapons = static_cast<int>(seen.weapons.size());
    // Taken from device 1, as the receiver is the one that checks the index. Surfaces also start
    // at -1, the default kind.
    const int surfaces = static_cast<int>(game::GameController::SurfaceDatabase(g.Device(1))->m_Surfaces.size());
    // A good point and rotation, so that in the surface cases the index alone can be the reason
    // for a drop. The zero quaternion case turns this round: its surface, -1, is valid.
    const Vector3 at(0.f, 1.f, 3.f);
    const Quaternion upright = IdentityRotation();

    struct Case {
        const char* name;
        std::function<void()> send;
        // An empty text marks a case that must be applied. Such a case has to name an effect,
        // because that branch hands it to CountObjects unchecked; the weapon cases may leave it
        // null since they are all dropped.
        std::string logged; // none: applied
        const char* effect;  // the effect it makes when applied
    };
    const Case cases[] = {
        {"weapon past the end", [&] { view.RPC("EquipWeaponRPC", net::RpcTargets::Others, std::int32_t{weapons}); },
         fmt::format("Dropped EquipWeaponRPC: weapon id {} is outside the {} weapons of '{}'", weapons, weapons, kPlayerTemplate), nullptr},
        {"weapon below none", [&] { view.RPC("EquipWeaponRPC", net::RpcTargets::Others, std::int32_t{-2}); },
         fmt::format("Dropped EquipWeaponRPC: weapon id -2 is outside the {} weapons of '{}'", weapons, kPlayerTemplate), nullptr},
        {"surface past the end",
         [&] { view.RPC("ChopFxRPC", net::RpcTargets::Others, at, upright, std::int32_t{surfaces}); },
         fmt::format("Dropped ChopFxRPC: surface index {} is outside the {} surface kinds", surfaces, surfaces), "Chop"},
        {"surface below the default",
         [&] { view.RPC("HitFxRPC", net::RpcTargets::Others, at, upright, std::int32_t{-5}); },
         fmt::format("Dropped HitFxRPC: surface index -5 is outside the {} surface kinds", surfaces), "Hit"},
        {"a rotation of nothing",
         [&] { view.RPC("BulletFxRPC", net::RpcTargets::Others, at, Quaternion(0.f, 0.f, 0.f, 0.f), std::int32_t{-1}); },
         "Dropped BulletFxRPC: the point or rotation is not a finite pose", "Bullet Impact"},
        {"the default surface",
         [&] { view.RPC("BulletFxRPC", net::RpcTargets::Others, at, upright, std::int32_t{-1}); }, "", "Bullet Impact"},
        {"the last surface",
         [&] { view.RPC("ChopFxRPC", net::RpcTargets::Others, at, upright, std::int32_t{surfaces - 1}); }, "", "Chop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.room[1].log.Clear();
        // Counted before sending, because effects of earlier cases may still be in the shared
        // scene. The two applied cases use different effect names, so one fading away cannot upset
        // the other's count.
        const int before = c.effect ? CountObjects(g.room[1].app, c.effect) : 0;
        c.send();
        g.room.Settle();
        if (!c.logged.empty()) {
            EXPECT_TRUE(g.room[1].log.Contains(LogLevel::Warning, c.logged));
            if (c.effect) {
                EXPECT_EQ(CountObjects(g.room[1].app, c.effect), before);
            }
        } else {
            EXPECT_EQ(g.room[1].log.Count("Dropped"), 0);
            EXPECT_EQ(CountObjects(g.room[1].app, c.effect), before + 1);
        }
        EXPECT_EQ(seen.WeaponID, held);
    }
}

// Follows one arrow from the draw to its rest on both devices. Damage of 100 less a tenth takes
// 90, leaving 10; a second hurt, from the copy or a repeated contact, would take the health lower
// than that.
TEST(WeaponNet, ABowShootsOnlyWhenDrawnAndItsArrowHurtsOnceByItsSpeed) {
    WeaponRoom g(2);
    g.Enter();
    PhysicsWorld::Of(g.Device(0)).SetGravity(Vector3(0.f)); // the arrow keeps its launch speed
    g.Equip(0, "Wooden Bow");
    auto& bow = g.Held<game::FPBow>(0, "Wooden Bow");
    SceneObject& creature = g.CreatureAhead(0, 12.f, 1.f);
    // The creature reference belongs to device 0, so its view id is used to find the same creature
    // on either device. Both copies must still exist when this is called, as the view is not
    // checked for null.
    auto health = [&](std::size_t device) {
        return g.room[device].net.FindView(creature.GetComponent<net::NetworkView>()->ViewId())
            ->GetComponent<game::EntityEventHandler>()->Health.Get();
    };

    // The refused attempt comes first and must not start the pause, or the drawn shot just below
    // would fail.
    EXPECT_FALSE(g.Hub(0).AttackOnce.Try()) << "a bow not drawn does not shoot";
    ASSERT_TRUE(g.Hub(0).Aim.TryStart());
    ASSERT_TRUE(g.Hub(0).AttackOnce.Try());
    EXPECT_FALSE(g.Hub(0).Aim.Active()) << "the shot ends the draw";
    // No step lies between the shot and this line, so the device's clock still shows the moment of
    // the shot and the sum can be compared exactly.
    EXPECT_DOUBLE_EQ(bow.NextTimeCanShoot(), g.Device(0).Time().Time() + bow.m_MinTimeBetweenShots);
    EXPECT_FALSE(g.Hub(0).Aim.TryStart()) << "the next arrow is not ready yet";

    g.room.StepSeconds(1.f);
    g.room.Settle();
    game::ShaftedProjectile* arrow = g.Device(0).Scenes().ActiveScene().FindFirstComponent<game::ShaftedProjectile>();
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->Launched());
    EXPECT_TRUE(arrow->Done());
    EXPECT_TRUE(arrow->GetTransform().IsChildOf(creature.GetTransform())) << "it sticks in what it hit";
    // At the launch speed the whole of the curve: -100, less the creature's resistance of 0.1, once.
    EXPECT_NEAR(health(0), 10.f, 0.01f);
    EXPECT_NEAR(health(1), 10.f, 0.01f);

    // The other device's copy flies nothing itself and comes to rest where the arrow did.
    auto* copy = g.room[1].net.FindView(arrow->GetComponent<net::NetworkView>()->ViewId());
    // Both devices know the arrow by the same view id, which makes this the shooter's arrow and
    // not merely some arrow in the scene.
    ASSERT_NE(copy, nullptr);
    auto* copyFlight = copy->GetComponent<game::ShaftedProjectile>();
    EXPECT_FALSE(copyFlight->Launched());
    EXPECT_TRUE(copyFlight->Done());
    EXPECT_LT(glm::length(copy->GetTransform().Position() - arrow->GetTransform().Position()), 0.05f);
}

// Leaves out the bow and sets the speed directly. For a maximum damage of 100, the speeds 50, 25
// and 10 cost 90, about 59.24 and 45 health after the creature's resistance of 0.1.
TEST(WeaponNet, ASlowerProjectileHurtsLessAlongTheCurve) {
    struct Case {
        float speed;
        float curve; // of 1 - speed / launch speed
    };
    const Case cases[] = {{50.f, 1.f}, {25.f, 0.658203f}, {10.f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        WeaponRoom g(1);
        g.Enter();
        PhysicsWorld::Of(g.Device(0)).SetGravity(Vector3(0.f));
        SceneObject& creature = g.CreatureAhead(0, 3.f, 1.f);
        SceneObject* arrow = g.room[0].net.Instantiate("Pickups/Arrow", g.Eye(0) + Vector3(0.f, 0.f, 1.f), IdentityRotation());
        ASSERT_NE(arrow, nullptr);
        auto& flight = *arrow->GetComponent<game::ShaftedProjectile>();
        // Kept below the slowest case, 10, so that the threshold does not decide any of them and
        // the curve alone sets the damage.
        flight.m_PenetrationThreeshold = 5.f;
        flight.Launch(&g.Hub(0));
        // Set after Launch, so the case's speed is the one the arrow flies with. It starts 1 m
        // ahead of the eye and the creature stands at 3 m; at 10 m/s that gap takes about 0.2 s,
        // well within the half second stepped.
        arrow->GetComponent<RigidBody>()->SetVelocity(Vector3(0.f, 0.f, c.speed));
        g.room.StepSeconds(0.5f);
        EXPECT_TRUE(flight.Done());
        EXPECT_NEAR(100.f - creature.GetComponent<game::EntityEventHandler>()->Health.Get(),
                    flight.m_MaxDamage * c.curve * 0.9f, 0.05f);
        g.room[0].log.Clear();
        // The flight is over by now, yet a second launch is still refused with a warning: a
        // projectile is good for one launch, not one at a time.
        flight.Launch(&g.Hub(0));
        EXPECT_TRUE(g.room[0].log.Contains(LogLevel::Warning, "Already launched this projectile!"));
    }
}

// Unlike the bow's arrow, the spear appears some time after the attack is accepted. The scene is
// searched right after the attack and again just past the delay, which pins the spawn between the
// two.
TEST(WeaponNet, ASpearLeavesTheHandAfterItsDelayAndSticks) {
    WeaponRoom g(1);
    g.Enter();
    PhysicsWorld::Of(g.Device(0)).SetGravity(Vector3(0.f));
    g.Equip(0, "Stone Spear");
    auto& spear = g.Held<game::FPSpear>(0, "Stone Spear");
    SceneObject& creature = g.CreatureAhead(0, 6.f, 1.f);
    ASSERT_TRUE(g.Hub(0).Aim.TryStart());
    ASSERT_TRUE(g.Hub(0).AttackOnce.Try());
    EXPECT_EQ(g.Device(0).Scenes().ActiveScene().FindFirstComponent<game::ShaftedProjectile>(), nullptr)
        << "not before the throw's delay";
    g.room.StepSeconds(spear.m_SpawnDelay + 0.05f);
    auto* thrown = g.Device(0).Scenes().ActiveScene().FindFirstComponent<game::ShaftedProjectile>();
    ASSERT_NE(thrown, nullptr);
    g.room.StepSeconds(0.5f);
    EXPECT_TRUE(thrown->Done());
    // The speed at impact is not set here, so the test asks for some loss of health and not for an
    // amount.
    EXPECT_LT(creature.GetComponent<game::EntityEventHandler>()->Health.Get(), 100.f);
    EXPECT_LT(spear.Durability()->Float().m_Current, spear.Durability()->Float().m_Default) << "a throw wears it";
}
