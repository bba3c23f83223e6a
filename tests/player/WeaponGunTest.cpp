// Guns: how fast each fire mode shoots, how far the rays spread, how the damage falls off with the
// distance, the magazine, and the view while aiming.
#include "player/WeaponFixture.h"

#include "engine/render/Camera.h"
#include "game/core/AudioUtils.h"
#include "game/items/ItemProperty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ew;
using namespace ew::gamefixture;

namespace {

// A pistol in device 0's hands with a magazine that does not run out in a test.
game::FPHitscan& ArmedWithPistol(WeaponRoom& g, int rounds = 100) {
    auto item = g.Item(0, "Pistol");
    item->GetPropertyValue(game::FPHitscan::kMagazine)
        ->SetValue(game::ItemProperty::Type::IntRange, game::ItemProperty::IntRange(rounds, 0, rounds), false);
    g.Hub(0).ChangeEquippedItem.Try(item, true);
    g.room.StepSeconds(g.Hands(0).m_DrawTime + 0.1f);
    return g.Held<game::FPHitscan>(0, "Pistol");
}

std::vector<double> ShotTimes(WeaponRoom& g, game::FPHitscan& gun, float holdFor) {
    std::vector<double> times;
    gun.m_Attack.AddListener(game::Callback<>::Unowned([&] { times.push_back(g.Device(0).Time().Time()); }));
    // Pressed, then held: the input handler tries the one-shot attack once and the held one every frame.
    g.Hub(0).AttackOnce.Try();
    for (int frame = 0; frame < static_cast<int>(holdFor / testkit::TestRoom::kFrame); ++frame) {
        g.room.Step();
        g.Hub(0).AttackContinuously.Try();
    }
    g.room.Step(); // a burst in progress ends
    return times;
}

} // namespace

TEST(WeaponGun, EachFireModeShootsAtItsOwnPace) {
    struct Case {
        game::ET::FireMode mode;
        int shots;          // in 1 s of holding the trigger
        double minimumGap;  // between two shots
    };
    const Case cases[] = {
        {game::ET::FireMode::SemiAuto, 1, 0.0},      // holding fires once
        {game::ET::FireMode::FullAuto, 8, 0.1333},   // 450 rounds a minute
        {game::ET::FireMode::Burst, 6, 0.0999},      // two bursts of three, 0.1 s apart inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        WeaponRoom g(1);
        g.Enter();
        game::FPHitscan& gun = ArmedWithPistol(g);
        gun.m_FireMode = c.mode;
        const std::vector<double> times = ShotTimes(g, gun, 1.f);
        ASSERT_EQ(static_cast<int>(times.size()), c.shots);
        for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], c.minimumGap);
        if (c.mode == game::ET::FireMode::Burst) {
            // A burst takes 0.3 s (three shots a tenth apart) and the next starts 0.65 s after it began.
            EXPECT_NEAR(times[2] - times[0], 0.2, 0.021);
            EXPECT_GE(times[3] - times[0], 0.65);
            EXPECT_LT(times[3] - times[0], 0.65 + 0.021);
        }
    }
}

TEST(WeaponGun, RaysSpreadWithinTheirAngleAndTighterWhileAimed) {
    WeaponRoom g(1);
    g.Enter();
    game::FPHitscan& gun = ArmedWithPistol(g);
    const Camera& camera = *game::GameController::WorldCamera(g.Device(0));
    const Vector3 forward = camera.GetTransform().Forward();
    for (float spread : {0.f, gun.m_NormalSpread, 3.f}) {
        SCOPED_TRACE(spread);
        float widest = 0.f;
        for (int i = 0; i < 300; ++i) {
            const Vector3 d = gun.SpreadDirection(camera, spread);
            const float degrees = std::acos(std::clamp(glm::dot(d, forward), -1.f, 1.f)) * 57.29578f;
            widest = std::max(widest, degrees);
        }
        // Each axis turns by at most the spread.
        EXPECT_LE(widest, spread * std::sqrt(2.f) + 0.01f);
        if (spread > 0.f) EXPECT_GT(widest, spread * 0.7f);
        else EXPECT_LT(widest, 0.01f);
    }
}

TEST(WeaponGun, TheDamageFallsOffAlongTheCurveWithTheDistance) {
    struct Case {
        float distance; // from the ray's start to the target
        float curve;    // the damage curve there, or none past the gun's reach
    };
    const Case cases[] = {{1.f, 1.f}, {60.f, 0.75f}, {120.f, 0.5f}, {149.f, 0.0016f}, {160.f, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        WeaponRoom g(1);
        g.Enter();
        game::FPHitscan& gun = ArmedWithPistol(g);
        gun.m_NormalSpread = 0.f;
        const float nearPlane = game::GameController::WorldCamera(g.Device(0))->NearClipPlane();
        SceneObject& creature = g.CreatureAhead(0, nearPlane + c.distance);
        ASSERT_TRUE(g.Hub(0).AttackOnce.Try());
        const float lost = 100.f - creature.GetComponent<game::EntityEventHandler>()->Health.Get();
        // Less the creature's resistance of 0.1.
        EXPECT_NEAR(lost, gun.m_RayImpact.m_MaxDamage * c.curve * 0.9f, 0.02f);
        EXPECT_NEAR(gun.m_RayImpact.GetDamageAtDistance(c.distance, gun.m_MaxDistance),
                    c.distance <= gun.m_MaxDistance ? gun.m_RayImpact.m_MaxDamage * c.curve : 0.f, 0.02f);
    }
}

TEST(WeaponGun, EveryShotTakesARoundIsHeardAndAnEmptyMagazineCannotFire) {
    WeaponRoom g(1);
    g.Enter();
    auto& audio = g.Device(0).Scenes().ActiveScene().CreateObject("Audio").AddComponent<game::AudioUtils>();
    game::GameStatics::Of(g.Device(0)).Audio = Ref<game::AudioUtils>(audio);
    game::FPHitscan& gun = ArmedWithPistol(g, 2);
    const std::vector<double> times = ShotTimes(g, gun, 0.f);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(gun.RoundsLeft(), 1);
    // Creatures that listen for gunfire hear where it came from and who fired.
    const game::Gunshot& shot = audio.LastGunshot.Get();
    EXPECT_EQ(shot.Position, gun.GetTransform().Position());
    EXPECT_EQ(shot.Player.Get(), &g.Hub(0));
    g.room.StepSeconds(0.3f);
    EXPECT_TRUE(g.Hub(0).AttackOnce.Try());
    EXPECT_EQ(gun.RoundsLeft(), 0);
    g.room.StepSeconds(0.3f);
    EXPECT_FALSE(gun.CanBeUsed());
    EXPECT_FALSE(g.Hub(0).AttackOnce.Try());
}

TEST(WeaponGun, AimingNarrowsTheViewSlowsThePlayerAndTheOthersSeeIt) {
    WeaponRoom g(2);
    g.Enter();
    game::FPHitscan& gun = ArmedWithPistol(g);
    (void)gun;
    Camera& camera = *game::GameController::WorldCamera(g.Device(0));
    camera.SetFieldOfView(content::kNormalFieldOfView);
    game::WeaponManager& seen = g.Weapons(*g.CopyOf(1, 0));
    g.room.Settle();
    ASSERT_EQ(seen.WeaponID, g.Held<game::FPHitscan>(0, "Pistol").m_ObjectID);

    ASSERT_TRUE(g.Hub(0).Aim.TryStart());
    g.room.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(camera.FieldOfView(), g.Hands(0).m_AimFOV);
    EXPECT_FLOAT_EQ(g.Hub(0).MovementSpeedFactor.Get(), g.Hands(0).m_AimSpeedMultiplier);
    EXPECT_TRUE(seen.Aim);

    g.Hub(0).Aim.ForceStop();
    g.room.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(camera.FieldOfView(), content::kNormalFieldOfView);
    EXPECT_FLOAT_EQ(g.Hub(0).MovementSpeedFactor.Get(), 1.f);
    EXPECT_FALSE(seen.Aim);
}

TEST(WeaponGun, AimIsRefusedWhereTheHandsAreBusy) {
    struct Case {
        const char* name;
        std::function<void(WeaponRoom&)> setup;
        bool starts;
    };
    const Case cases[] = {
        {"ready", [](WeaponRoom&) {}, true},
        {"running", [](WeaponRoom& g) { g.Hub(0).Run.ForceStart(); }, false},
        {"on a ladder", [](WeaponRoom& g) { g.Hub(0).NearLadders.emplace_back(g.LocalPlayer(0)); }, false},
        {"just drawn",
         [](WeaponRoom& g) {
             g.Hub(0).ChangeEquippedItem.Try(g.Item(0, "Hunting Rifle"), true);
             g.room.Step(2);
         },
         false},
        {"empty hands",
         [](WeaponRoom& g) {
             g.Hub(0).ChangeEquippedItem.Try(std::shared_ptr<game::SavableItem>(), true);
             g.room.StepSeconds(1.f);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponRoom g(1);
        g.Enter();
        ArmedWithPistol(g);
        c.setup(g);
        EXPECT_EQ(g.Hub(0).Aim.TryStart(), c.starts);
        EXPECT_FLOAT_EQ(g.Hub(0).MovementSpeedFactor.Get(), c.starts ? g.Hands(0).m_AimSpeedMultiplier : 1.f);
    }
}
