// The arithmetic of health, defence, resistance, regeneration, falls, starvation and stamina.
#include "player/VitalsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ew;
using namespace ew::testkit;

// Defence takes its percentage off hits and heals alike, while resistance cuts only hits: -20
// through defence 50 and resistance 0.1 is 20 * 0.5 * 0.9 = 9 lost, but a heal of 20 gives 20 *
// 0.5 = 10.
TEST(Vitals, DefenceAndResistanceScaleEveryChange) {
    struct Case {
        const char* name;
        int defense;
        float resistance;
        float health; // before
        float delta;
        bool accepted;
        float after;
    };
    const Case cases[] = {
        {"a hit through defence 50 and resistance 0.1 costs 9", 50, 0.1f, 100.f, -20.f, true, 91.f},
        {"a heal through defence 50 gives 10", 50, 0.1f, 50.f, 20.f, true, 60.f},
        {"without defence only resistance counts", 0, 0.1f, 100.f, -20.f, true, 82.f},
        {"without either the hit is whole", 0, 0.f, 100.f, -20.f, true, 80.f},
        {"defence 100 stops everything", 100, 0.1f, 70.f, -50.f, true, 70.f},
        {"no heal at exactly 100", 0, 0.1f, 100.f, 5.f, false, 100.f},
        {"a heal at 99.5 stops at the maximum", 0, 0.1f, 99.5f, 5.f, true, 100.f},
        {"the dead are not hurt", 0, 0.1f, 0.f, -5.f, false, 0.f},
        {"the dead are not healed", 0, 0.1f, 0.f, 5.f, false, 0.f},
        {"a hit larger than the health leaves 0", 0, 0.f, 10.f, -50.f, true, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerScene s;
        s.vitals.m_Resistance = c.resistance;
        s.hub.Defense.Set(c.defense);
        s.hub.Health.SetAndDontUpdate(c.health);
        // Accepted does not mean the health moved: at defence 100 the hit is taken and costs
        // nothing, while a heal at full health or any change to the dead is refused.
        EXPECT_EQ(s.Hurt(c.delta), c.accepted);
        EXPECT_NEAR(s.Health(), c.after, 1e-4f);
    }
}

TEST(Vitals, HealthComesBackTwoSecondsAfterTheLastHitAtTenPerSecond) {
    PlayerScene s;
    s.Frame();
    ASSERT_TRUE(s.Hurt(-50.f)); // 45 lost
    const float hurt = s.Health();
    ASSERT_FLOAT_EQ(hurt, 55.f);
    // The cast rounds down, so this wait can only fall short of 1.9 s and stays inside the pause.
    s.Frame(static_cast<int>(1.9f / TestDevice::kFrame));
    EXPECT_FLOAT_EQ(s.Health(), hurt) << "paused for 2 s";
    // The extra frame makes up for the rounding, so both waits together pass the 2 s mark.
    s.Frame(static_cast<int>(0.2f / TestDevice::kFrame) + 1);
    EXPECT_GT(s.Health(), hurt) << "regenerating again";
    const float from = s.Health();
    s.Frame(50);
    EXPECT_NEAR(s.Health() - from, 10.f, 0.05f);
    s.Frame(500);
    EXPECT_FLOAT_EQ(s.Health(), 100.f);

    // A creature of 200 stops at 100: the bar's number, not its maximum.
    AnimalScene animal;
    animal.vitals.m_MaxHealth = 200.f;
    animal.hub.Health.SetAndDontUpdate(60.f);
    animal.Frame(500);
    // One frame restores 10 * 0.02 = 0.2, and the last step may carry the health past 100 by up to
    // that much. Without the stop, ten seconds from 60 would reach 160.
    EXPECT_NEAR(animal.Health(), 100.f, 0.21f);
    EXPECT_GE(animal.Health(), 100.f);
}

TEST(Vitals, FallsHurtFromFourToFifteenMetresASecond) {
    struct Case {
        float landSpeed;
        float cost; // after the resistance of 0.1
    };
    // The threshold of 4 is inclusive: 4 / 15 of 100 is 26.67, less a tenth is 24. At 25 the cost
    // would be 150, so the health bottoms out and only 100 is lost.
    const Case cases[] = {
        {3.9f, 0.f}, {4.f, 100.f * 4.f / 15.f * 0.9f}, {10.f, 100.f * 10.f / 15.f * 0.9f}, {15.f, 90.f}, {25.f, 100.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.landSpeed);
        AnimalScene s;
        // FallDamage gives the raw figure, before resistance and with no upper limit: 166.67 at a
        // speed of 25.
        EXPECT_NEAR(s.vitals.FallDamage(c.landSpeed), c.landSpeed < 4.f ? 0.f : 100.f * c.landSpeed / 15.f, 1e-4f);
        s.hub.Land.Send(c.landSpeed);
        EXPECT_NEAR(100.f - s.Health(), c.cost, 1e-3f);
    }
}

TEST(Vitals, ThirstAndHungerStarveOnTheirOwnClocksOnceEmpty) {
    PlayerScene s;
    // With no resistance and no regeneration, each loss of 3 shows whole and the final health is
    // just 100 minus their sum.
    s.vitals.m_Resistance = 0.f;
    s.vitals.m_HealthRegeneration.m_Enabled = false;
    s.hub.Thirst.Set(0.5f);
    s.hub.Hunger.Set(2.f);
    // A fourth tick of either clock would come at about 4 * 3.02 = 12.08 s, just after this run
    // ends.
    s.Frame(static_cast<int>(12.f / TestDevice::kFrame));

    std::vector<double> times;
    for (const auto& loss : s.Losses()) {
        EXPECT_FLOAT_EQ(loss.delta, -3.f);
        times.push_back(loss.time);
    }
    // Thirst empties at 0.5 s and hurts from just past 3 s on; hunger empties at 2 s and joins in.
    ASSERT_GE(times.size(), 5u);
    EXPECT_FLOAT_EQ(s.hub.Thirst.Get(), 0.f);
    EXPECT_FLOAT_EQ(s.hub.Hunger.Get(), 0.f);
    EXPECT_NEAR(s.Health(), 100.f - 3.f * static_cast<float>(times.size()), 1e-3f);
    // Over 12 s each clock ticks every 3 s and a frame: three times each.
    EXPECT_EQ(times.size(), 6u);
    // The two clocks tick equally often, so the loss two places back belongs to the same clock;
    // neighbouring losses may come from different ones and say nothing about the spacing.
    for (std::size_t i = 2; i < times.size(); ++i) {
        EXPECT_GT(times[i] - times[i - 2], 3.0) << "each clock keeps more than 3 s between its own hurts";
        EXPECT_LT(times[i] - times[i - 2], 3.0 + 2 * TestDevice::kFrame);
    }
}

TEST(Vitals, RunningAndJumpingCostStamina) {
    PlayerScene s;
    // Agrees to every jump, so the starts below need no movement code in the scene.
    s.hub.Jump.AddStartTryer(game::Tryer<>::Unowned([] { return true; }));

    // Running drains 30 a second and pauses the regeneration.
    ASSERT_TRUE(s.hub.Run.TryStart());
    s.Frame(50);
    EXPECT_NEAR(s.hub.Stamina.Get(), 70.f, 0.01f);
    // Four more seconds would cost 120, but only 70 is left, so the stamina must stop at 0.
    s.Frame(200);
    EXPECT_FLOAT_EQ(s.hub.Stamina.Get(), 0.f);
    s.hub.Run.ForceStop();
    EXPECT_FALSE(s.hub.Run.TryStart()) << "no running on empty";

    // Back at 10 a second, 2 s after running stopped.
    s.Frame(static_cast<int>(1.9f / TestDevice::kFrame));
    EXPECT_FLOAT_EQ(s.hub.Stamina.Get(), 0.f);
    s.Frame(static_cast<int>(0.6f / TestDevice::kFrame));
    EXPECT_GT(s.hub.Stamina.Get(), 0.f);
    s.Frame(50);
    // About 2.5 s had passed since the stop, 0.5 s of it regenerating (5), and this second adds
    // 10. The tolerance covers the frame rounding.
    EXPECT_NEAR(s.hub.Stamina.Get(), 15.f, 2.5f);

    struct Case {
        float stamina, after;
    };
    for (const Case c : {Case{5.f, 0.f}, Case{40.f, 25.f}, Case{100.f, 85.f}}) {
        SCOPED_TRACE(c.stamina);
        // Ends the previous pass's jump so that the next one can start.
        s.hub.Jump.ForceStop();
        s.hub.Stamina.Set(c.stamina);
        // A jump costs 15 but does not require 15: with 5 left it still starts and empties the
        // bar. No frame runs before the check, so regeneration cannot blur the result.
        ASSERT_TRUE(s.hub.Jump.TryStart());
        EXPECT_FLOAT_EQ(s.hub.Stamina.Get(), c.after);
    }
}

TEST(Vitals, AToldHealthIsKeptANumberWithinTheBar) {
    PlayerScene s;
    int notified = 0;
    s.hub.Health.AddChangeListener(game::Callback<>::Unowned([&] { ++notified; }));
    struct Case {
        float told;
        bool taken;
        float health;
    };
    const Case cases[] = {{42.f, true, 42.f},
                          {250.f, true, 100.f},
                          {-8.f, true, 0.f},
                          {std::numeric_limits<float>::quiet_NaN(), false, 0.f},
                          {std::numeric_limits<float>::infinity(), false, 0.f}};
    // One scene serves all cases, so their order matters: the refused values must leave the 0 set
    // by the case before them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        EXPECT_EQ(s.vitals.ChangeHealth(c.told), c.taken);
        EXPECT_FLOAT_EQ(s.Health(), c.health);
    }
    EXPECT_EQ(notified, 0) << "the direct setter tells nobody";
    // NaN and infinity are both refused under the same log message, one entry each; the values out
    // of range are clamped without one.
    EXPECT_EQ(s.log.Count("not a number"), 2);
}
