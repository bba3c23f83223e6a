// The first-person look: smoothing of the drag samples, pitch limits, roll, and when the view may turn.
#include "player/InputFixture.h"
#include "testkit/MathExpect.h"

#include <cmath>

namespace ew::game::inputtest {
namespace {

// The loop reads yaw by dragX's index, so both lists must have the same length in each case.
struct SmoothCase {
    const char* name;
    int steps;
    float weight;
    std::vector<float> dragX;  // one horizontal drag per frame
    std::vector<float> yaw;    // the yaw after each of those frames
};

// With the default settings, frame 1 leaves the yaw at 0 because its single sample is also the
// oldest. Frame 2 counts just the 6 and turns 5 x 6 = 30. Frame 3 counts 9 and 6 at weights 1 and
// 1/3: 11 / (4/3) = 8.25, times 5 is 41.25, giving 71.25. Dividing by the summed weights keeps a
// steady drag at the same speed whatever the smoothing.
TEST(MouseLookTest, YawFollowsTheWeightedRecentSamples) {
    // At 50 frames a second each older sample weighs 0.4 / (0.02 * 60) = 1/3 of the next newer one;
    // the oldest sample kept never counts, and the look speed factor is 5.
    const SmoothCase cases[] = {
        {"one step still turns, one frame late", 1, 0.4f, {2.f, 2.f, 2.f}, {0.f, 10.f, 20.f}},
        {"no steps is one step", 0, 0.4f, {2.f, 2.f, 2.f}, {0.f, 10.f, 20.f}},
        {"default smoothing", 10, 0.4f, {3.f, 6.f, 9.f}, {0.f, 30.f, 30.f + 5.f * (9.f + 6.f / 3.f) / (4.f / 3.f)}},
        {"no weight uses the newest only", 10, 0.f, {3.f, 6.f, 9.f}, {0.f, 30.f, 75.f}},
        {"two steps drop the oldest", 2, 0.4f, {3.f, 6.f, 9.f, 0.f},
         {0.f, 30.f, 71.25f, 71.25f + 5.f * (9.f / 3.f) / (4.f / 3.f)}},
    };
    // A new rig per case starts with yaw 0 and no samples left from the case before.
    for (const SmoothCase& c : cases) {
        SCOPED_TRACE(c.name);
        InputRig rig;
        rig.mouseLook->m_SmoothSteps = c.steps;
        rig.mouseLook->m_SmoothWeight = c.weight;
        for (size_t i = 0; i < c.dragX.size(); ++i) {
            rig.LookFrame(c.dragX[i], 0.f);
            // Checked after every frame, since a wrong weight on one frame could be hidden by the
            // running total at the end. The tolerance covers the rounding of the thirds.
            EXPECT_NEAR(rig.mouseLook->LookAngles().y, c.yaw[i], 1e-3f) << "after frame " << i + 1;
        }
        EXPECT_FLOAT_EQ(rig.mouseLook->LookAngles().x, 0.f);
    }
}

// The limits are 60 degrees up and 90 degrees down, so a sign mistake shows in the size of the
// result as well as in its sign.
TEST(MouseLookTest, PitchStopsAtTheLimitsAndInvertFlipsIt) {
    struct Case {
        bool invert;
        float dragY;
        float pitch;
    };
    // Dragging up looks up (negative pitch) unless inverted.
    const Case cases[] = {{false, 10.f, -60.f}, {false, -10.f, 90.f}, {true, 10.f, 90.f}, {true, -10.f, -60.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "invert " << c.invert << ", drag " << c.dragY);
        InputRig rig;
        rig.mouseLook->m_Invert = c.invert;
        // A steady drag of 10 turns 50 degrees a frame, starting with the second. Ten frames go
        // far past either limit, so the result is the limit itself.
        for (int i = 0; i < 10; ++i) rig.LookFrame(0.f, c.dragY);
        EXPECT_FLOAT_EQ(rig.mouseLook->LookAngles().x, c.pitch);
    }
}

// One turn is taken off or added once, and the clamp follows. So 400 becomes 40, while 725 becomes
// 365 and is then clamped to 90; a full modulo would give 5 instead.
TEST(MouseLookTest, PitchIsBroughtIntoOneTurnOnceThenClamped) {
    struct Case {
        float set;
        float pitch;
    };
    const Case cases[] = {{400.f, 40.f}, {-400.f, -40.f}, {30.f, 30.f}, {100.f, 90.f}, {-70.f, -60.f}, {725.f, 90.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        InputRig rig;
        rig.mouseLook->SetLookAngles({c.set, 0.f});
        // A frame without any drag, so the result comes from the wrapping and the clamp alone.
        rig.Frame();
        EXPECT_FLOAT_EQ(rig.mouseLook->LookAngles().x, c.pitch);
    }
}

TEST(MouseLookTest, PitchTurnsThePivotYawTurnsTheBodyAndTheLookDirectionFollows) {
    InputRig rig;
    rig.mouseLook->SetLookAngles({30.f, 90.f});
    rig.Frame();
    // Local angles are read on purpose: the pivot's own yaw has to stay 0 while the body carries
    // the 90 degrees. If both turned, the view would turn twice as far.
    Vector3 pivot = rig.lookRootObject->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(pivot.x, 30.f, 1e-3f);
    EXPECT_NEAR(pivot.y, 0.f, 1e-3f);
    EXPECT_NEAR(rig.playerObject->GetTransform().LocalEulerAngles().y, 90.f, 1e-3f);
    // Facing +X, looking 30 degrees down.
    EXPECT_TRUE(testkit::VecNear(rig.player->LookDirection.Get(), {std::cos(glm::radians(30.f)), -0.5f, 0.f}));
}

// Each frame closes 6 percent of the remaining gap: 0 + 10 x 0.06 = 0.6, then 0.6 + 9.4 x 0.06 =
// 1.164. The second frame tells easing apart from a constant step, which would give 1.2.
TEST(MouseLookTest, RollEasesTowardTheHorizontalLookInput) {
    InputRig rig;
    rig.handler->SetEnabled(false); // the look input is set by hand here
    rig.player->LookInput.Set({1.f, 0.f});
    // Target 10 degrees, a factor of 0.02 s x 3 per frame.
    rig.Frame();
    EXPECT_NEAR(rig.mouseLook->CurrentRollAngle(), 0.6f, 1e-4f);
    rig.Frame();
    EXPECT_NEAR(rig.mouseLook->CurrentRollAngle(), 0.6f + 9.4f * 0.06f, 1e-4f);
    EXPECT_NEAR(rig.lookRootObject->GetTransform().LocalEulerAngles().z, 0.6f + 9.4f * 0.06f, 1e-3f);

    // 0.02 s x 100 is a factor of 2. Unlimited, it would carry the roll from 1.164 past the new
    // target of -5 to about -11.2.
    rig.mouseLook->m_RollSpeed = 100.f; // a factor above 1 arrives at once, no overshoot
    // The target scales with the input, so half the input to the other side means half of the 10
    // degrees with the sign turned.
    rig.player->LookInput.Set({-0.5f, 0.f});
    rig.Frame();
    EXPECT_NEAR(rig.mouseLook->CurrentRollAngle(), -5.f, 1e-4f);
}

TEST(MouseLookTest, OnlyALivingWakefulPlayerTurnsTheView) {
    struct Case {
        const char* name;
        float health;
        bool asleep;
        bool turns;
    };
    // Life is judged by health above zero, not by a rounded value: 0.1 still turns the view.
    const Case cases[] = {
        {"dead", 0.f, false, false},
        {"asleep", 100.f, true, false},
        {"barely alive", 0.1f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputRig rig;
        rig.player->Health.Set(c.health);
        if (c.asleep) rig.player->Sleep.ForceStart();
        // The first frame turns nothing even for a healthy player, so a single one could not tell
        // the cases apart.
        for (int i = 0; i < 3; ++i) rig.LookFrame(4.f, 4.f);
        // The stored angles and the pivot's rotation are checked separately: a blocked player must
        // neither gather angles to be applied later nor see the pivot move.
        EXPECT_EQ(rig.mouseLook->LookAngles() != Vector2(0.f), c.turns);
        EXPECT_EQ(rig.lookRootObject->GetTransform().LocalRotation() != Quaternion(1.f, 0.f, 0.f, 0.f), c.turns);
    }
}

TEST(MouseLookTest, AnAbsentSensitivityReadsZeroAndTheViewDoesNotTurn) {
    InputRig rig({.sensitivity = std::nullopt});
    for (int i = 0; i < 3; ++i) rig.LookFrame(4.f, 4.f);
    // The missing setting becomes a plain 0, so the drags of 4 come to nothing in both axes.
    EXPECT_FLOAT_EQ(rig.mouseLook->sensitivity, 0.f);
    EXPECT_EQ(rig.mouseLook->LookAngles(), Vector2(0.f));
}

TEST(MouseLookTest, TheInventoryStateLocksAndUnlocksTheView) {
    InputRig rig({.inventory = true});
    rig.Frame(); // the look starts listening
    rig.inventory->SetState.Try(ET::InventoryState::Loot);
    // No frame runs between the state change and these checks, so the look reacts inside the Try
    // call. ViewLocked on the hub is checked further down, after frames have run.
    EXPECT_TRUE(rig.mouseLook->InventoryIsOpen());
    EXPECT_TRUE(rig.mouseLook->lockState);
    rig.LookFrame(4.f, 0.f);
    // Two dragged frames, because the first would not turn the view even when unlocked.
    rig.LookFrame(4.f, 0.f);
    EXPECT_TRUE(rig.player->ViewLocked.Get());
    EXPECT_EQ(rig.mouseLook->LookAngles(), Vector2(0.f));

    rig.inventory->SetState.Try(ET::InventoryState::Closed);
    // Closing clears the look's own flag at once, but the hub's ViewLocked follows with the next
    // frame.
    EXPECT_FALSE(rig.mouseLook->lockState);
    rig.Frame(); // unlocked at the end of this frame
    EXPECT_FALSE(rig.player->ViewLocked.Get());
    rig.LookFrame(4.f, 0.f);
    rig.LookFrame(4.f, 0.f);
    EXPECT_GT(rig.mouseLook->LookAngles().y, 0.f);
}

TEST(MouseLookTest, AnInventoryAlreadyOpenWhenTheLookStartsLocksIt) {
    InputRig rig({.inventory = true});
    // No frame has run yet, so the look has not begun to listen and misses this change. It has to
    // read the current state when it starts.
    rig.inventory->SetState.Try(ET::InventoryState::Normal);
    rig.LookFrame(4.f, 0.f);
    rig.LookFrame(4.f, 0.f);
    EXPECT_TRUE(rig.mouseLook->lockState);
    EXPECT_EQ(rig.mouseLook->LookAngles(), Vector2(0.f));
}

TEST(MouseLookTest, BuildingSelectionLocksTheViewWhileActive) {
    InputRig rig;
    rig.player->SelectBuildable.ForceStart();
    // The lock is read after a frame on both the start and the stop of the activity.
    rig.Frame();
    EXPECT_TRUE(rig.player->ViewLocked.Get());
    rig.player->SelectBuildable.ForceStop();
    rig.Frame();
    EXPECT_FALSE(rig.player->ViewLocked.Get());
}

TEST(MouseLookTest, WithoutALookRootItSaysSoAndStops) {
    InputRig rig({.lookRoot = false});
    rig.LookFrame(4.f, 4.f);
    EXPECT_TRUE(rig.log.Contains(LogLevel::Error, "Assign the look root in the inspector!"));
    // The look disables itself after the error, so the second dragged frame below finds it off and
    // the angles stay at zero.
    EXPECT_FALSE(rig.mouseLook->Enabled());
    rig.LookFrame(4.f, 4.f);
    EXPECT_EQ(rig.mouseLook->LookAngles(), Vector2(0.f));
}

TEST(MouseLookTest, APausedClockStillGivesAFiniteView) {
    InputRig rig;
    // With a frame time of 0 the weight 0.4 / (0 x 60) has no finite value, and one bad number
    // would stay in the accumulated angles for good.
    rig.app.Time().SetTimeScale(0.f);
    rig.LookFrame(3.f, 1.f);
    rig.LookFrame(6.f, 2.f);
    Vector2 angles = rig.mouseLook->LookAngles();
    // Asserted first, because a comparison with NaN fails without saying why.
    ASSERT_TRUE(std::isfinite(angles.x) && std::isfinite(angles.y));
    // Without frame time only the newest sample counts.
    EXPECT_FLOAT_EQ(angles.y, 30.f);
    // The newest sample is (6, 2): 5 x 6 = 30 to the right and 5 x 2 = 10 up, which is negative
    // pitch.
    EXPECT_FLOAT_EQ(angles.x, -10.f);
    EXPECT_TRUE(std::isfinite(rig.player->LookDirection.Get().x));
}

} // namespace
} // namespace ew::game::inputtest
