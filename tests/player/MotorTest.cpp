/*
 * Drives the player's movement motor through small box worlds and checks speeds, slides, steps,
 * falls, jumps, crouches, ladders and pushes, then the remote copy of a player that follows a
 * stream of values. Input goes in through the hub (stick, look, stamina, activities), frames of a
 * fixed length are stepped, and results are read back from the hub, the capsule controller and the
 * motor. The usual order is to place the body, let it settle until it is grounded, set the stick
 * and then try an activity, because a try is judged on the state at that moment. Expected values
 * are worked out from the motor's default tuning, such as 4 m/s forward or a gravity of 20, so a
 * changed default means changed numbers here.
 */
#include "MotorFixture.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemDatabase.h"
#include "net/client/NetworkView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace ew::game {
namespace {

using testkit::MotorScene;
// Length of one simulated frame in seconds, 0.02. The expected per-frame changes of velocity below
// are computed from it, so they follow the fixture if its step changes.
constexpr float kDt = testkit::TestDevice::kFrame;

// A scene inventory, set up before it wakes so it stays enabled; it starts closed.
InventoryController& AddInventory(MotorScene& s) {
    SceneObject& o = s.Object("Inventory", Vector3(0.f));
    o.SetActive(false);
    auto& inventory = o.AddComponent<InventoryController>();
    inventory.m_ItemDatabase = std::make_shared<ItemDatabase>();
    o.SetActive(true);
    return inventory;
}

// ---- Flat ground ----------------------------------------------------------------------------------

TEST(Motor, SteadySpeedOnFlatGroundFollowsStickSpeedsAndMultipliers) {
    // The expected speeds combine a base by direction (4 forward, 3.5 with a sideways part, 3
    // backward) with the stick's length, the speed factor, 1.8 for running and 0.7 for crouching.
    // Running forward gives 4 * 1.8 = 7.2 and crouching 4 * 0.7 = 2.8. Slowed to 0.5, a straight
    // run stays at 4 * 0.5 = 2, while a run with a sideways part ignores the slowdown: 3.5 * 1.8 =
    // 6.3.
    struct Case {
        const char* name;
        Vector2 stick;
        float speedFactor;
        bool run;
        bool crouch;
        float yaw;
        float speed;     // m/s the body settles at
        Vector3 heading; // world direction of the motion
    } cases[] = {
        {"full forward", {0.f, 1.f}, 1.f, false, false, 0.f, 4.f, {0.f, 0.f, 1.f}},
        {"half forward", {0.f, 0.5f}, 1.f, false, false, 0.f, 2.f, {0.f, 0.f, 1.f}},
        {"sideways", {1.f, 0.f}, 1.f, false, false, 0.f, 3.5f, {1.f, 0.f, 0.f}},
        {"diagonal, clamped to length 1", {1.f, 1.f}, 1.f, false, false, 0.f, 3.5f, {0.7071f, 0.f, 0.7071f}},
        {"backward", {0.f, -1.f}, 1.f, false, false, 0.f, 3.f, {0.f, 0.f, -1.f}},
        {"backward and sideways", {-0.6f, -0.8f}, 1.f, false, false, 0.f, 3.f, {-0.6f, 0.f, -0.8f}},
        {"turned a quarter right", {0.f, 1.f}, 1.f, false, false, 90.f, 4.f, {1.f, 0.f, 0.f}},
        {"slowed by aiming", {0.f, 1.f}, 0.5f, false, false, 0.f, 2.f, {0.f, 0.f, 1.f}},
        {"running forward", {0.f, 1.f}, 1.f, true, false, 0.f, 7.2f, {0.f, 0.f, 1.f}},
        {"running while slowed: no multiplier", {0.f, 1.f}, 0.5f, true, false, 0.f, 2.f, {0.f, 0.f, 1.f}},
        {"running sideways while slowed: multiplied", {0.6f, 0.8f}, 0.5f, true, false, 0.f, 6.3f, {0.6f, 0.f, 0.8f}},
        {"crouched", {0.f, 1.f}, 1.f, false, true, 0.f, 2.8f, {0.f, 0.f, 1.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotorScene s;
        // Starts 5 cm above the floor and drops onto it while settling, so the motor is grounded
        // before crouch or run is tried.
        s.Place(Vector3(0.f, 0.05f, 0.f), c.yaw);
        s.Settle();
        s.hub.MovementSpeedFactor.Set(c.speedFactor);
        if (c.crouch) {
            ASSERT_TRUE(s.hub.Crouch.TryStart());
        }
        // The stick must be set before the run is tried, since a run without forward input is
        // refused. The crouch comes before both because it needs only a standing, grounded body.
        s.Stick(c.stick);
        if (c.run) {
            ASSERT_TRUE(s.hub.Run.TryStart());
        }
        // Three seconds give the acceleration time to level off, so the check sees the steady
        // speed and not the build-up.
        s.Seconds(3.f);
        const Vector3 v = s.cc.Velocity();
        EXPECT_NEAR(MotorScene::Flat(v), c.speed, 0.03f);
        EXPECT_NEAR(v.y, 0.f, 0.05f);
        // Compares directions alone, since both vectors have length 1. A dot product above 0.999
        // allows about 2.5 degrees of deviation.
        EXPECT_GT(glm::dot(Normalized(Vector3(v.x, 0.f, v.z)), c.heading), 0.999f);
        EXPECT_TRUE(s.hub.IsGrounded.Get());
        EXPECT_EQ(s.hub.Velocity.Get(), v) << "the hub carries the body's velocity";
        EXPECT_EQ(s.hub.Run.Active(), c.run);
        EXPECT_EQ(s.hub.Walk.Active(), !c.run) << "walking while moving, unless running";
    }
}

// Checks two separate effects of letting go of the stick: the walk activity ends on the next
// frame, while the body's speed fades over many frames.
TEST(Motor, StopsWithDampingAndLeavesWalk) {
    MotorScene s;
    s.Settle();
    s.Stick({0.f, 1.f});
    s.Seconds(2.f);
    ASSERT_TRUE(s.hub.Walk.Active());
    s.Stick({0.f, 0.f});
    // One frame is enough for the walk to end although the body still glides, so the activity
    // follows the stick and not the remaining speed.
    s.Frame();
    EXPECT_FALSE(s.hub.Walk.Active());
    // Damping (8/s) stops it faster than acceleration (5/s) started it.
    s.Seconds(0.5f);
    // Damping keeps 1 - 8 * 0.02 = 0.84 of the speed per frame. After 24 frames that leaves 4 *
    // 0.015 = 0.06 m/s, so the limit is about 0.07. A rate of 5/s would still leave 4 * 0.08 =
    // 0.32 and fail. The body has in fact had 26 frames by now, two more than the limit counts.
    EXPECT_LT(MotorScene::Flat(s.cc.Velocity()), 4.f * std::pow(1.f - 8.f * kDt, 24.f) + 0.01f);
    s.Seconds(1.5f);
    EXPECT_LT(MotorScene::Flat(s.cc.Velocity()), 0.01f);
}

// The first row is a run that is allowed, and each later row changes one condition of it, so a
// failing row points at the condition that broke. The row with 0.01 stamina pins the limit:
// anything above zero is enough to start.
TEST(Motor, RunStartsOnlyWhenEverythingAllowsIt) {
    struct Case {
        const char* name;
        Vector2 stick;
        float stamina;
        bool crouch, aim, inAir, disabled, inventoryOpen;
        bool allowed;
    } cases[] = {
        {"forward on the ground", {0.f, 1.f}, 100.f, false, false, false, false, false, true},
        {"forward with a sideways part", {0.5f, 0.5f}, 100.f, false, false, false, false, false, true},
        {"some stamina left", {0.f, 1.f}, 0.01f, false, false, false, false, false, true},
        {"no stick", {0.f, 0.f}, 100.f, false, false, false, false, false, false},
        {"only sideways", {1.f, 0.f}, 100.f, false, false, false, false, false, false},
        {"backward", {0.f, -1.f}, 100.f, false, false, false, false, false, false},
        {"no stamina", {0.f, 1.f}, 0.f, false, false, false, false, false, false},
        {"crouched", {0.f, 1.f}, 100.f, true, false, false, false, false, false},
        {"aiming", {0.f, 1.f}, 100.f, false, true, false, false, false, false},
        {"in the air", {0.f, 1.f}, 100.f, false, false, true, false, false, false},
        {"running disabled", {0.f, 1.f}, 100.f, false, false, false, true, false, false},
        {"inventory open", {0.f, 1.f}, 100.f, false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotorScene s;
        auto& inventory = AddInventory(s);
        s.Settle();
        if (c.crouch) {
            ASSERT_TRUE(s.hub.Crouch.TryStart());
        }
        if (c.aim) s.hub.Aim.ForceStart();
        if (c.inventoryOpen) {
            ASSERT_TRUE(inventory.SetState.Try(ET::InventoryState::Normal));
        }
        s.motor.m_EnableRunning = !c.disabled;
        s.hub.Stamina.Set(c.stamina);
        s.Stick(c.stick);
        // The hub's value is overwritten while the body stays on the floor. No frame may run
        // between this and the attempt, or the motor would update the grounded state again.
        if (c.inAir) s.hub.IsGrounded.Set(false);
        EXPECT_EQ(s.hub.Run.TryStart(), c.allowed);
        EXPECT_EQ(s.hub.Run.Active(), c.allowed);
    }
}

// Covers the conditions that are watched during a run, not just at its start. A run is started
// properly, kept up for 0.2 s, and then one condition is changed.
TEST(Motor, RunIsForcedOffWhenStaminaRunsOutOrTheStickGoesBack) {
    struct Case {
        const char* name;
        float stamina;
        Vector2 stick;
        bool stillRunning;
    } cases[] = {
        {"keeps running", 50.f, {0.f, 1.f}, true},
        {"stamina exactly 0", 0.f, {0.f, 1.f}, false},
        {"stick pulled back", 50.f, {0.f, -1.f}, false},
        {"stick let go", 50.f, {0.f, 0.f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotorScene s;
        s.Settle();
        s.Stick({0.f, 1.f});
        ASSERT_TRUE(s.hub.Run.TryStart());
        s.Seconds(0.2f);
        s.hub.Stamina.Set(c.stamina);
        s.Stick(c.stick);
        // A single frame has to be enough for the motor to notice and drop the run, so a delayed
        // stop fails here.
        s.Frame();
        EXPECT_EQ(s.hub.Run.Active(), c.stillRunning);
    }
}

// The stick stays forward from start to end. The body has to brake and speed up again purely
// because the inventory opens and closes.
TEST(Motor, OpenInventoryBrakesTheBody) {
    MotorScene s;
    auto& inventory = AddInventory(s);
    s.Settle();
    s.Stick({0.f, 1.f});
    s.Seconds(2.f);
    // Makes sure the body is close to its full 4 m/s first, otherwise the braking check below
    // could pass on a body that never moved.
    ASSERT_GT(MotorScene::Flat(s.cc.Velocity()), 3.9f);
    ASSERT_TRUE(inventory.SetState.Try(ET::InventoryState::Normal));
    s.Seconds(2.f);
    EXPECT_LT(MotorScene::Flat(s.cc.Velocity()), 0.01f) << "the stick is held, the inventory is open";
    ASSERT_TRUE(inventory.SetState.Try(ET::InventoryState::Closed));
    // No new stick input is given after closing: the held stick must take effect again by itself.
    s.Seconds(3.f);
    EXPECT_NEAR(MotorScene::Flat(s.cc.Velocity()), 4.f, 0.03f);
}

// ---- Slopes and steps -----------------------------------------------------------------------------

TEST(Motor, SlidesDownSlopesSteeperThanTheSlideLimitWithoutInput) {
    // The rows put the slide limit between 30 and 36 degrees. All four angles are below the
    // controller's 45 degree slope limit, so the steep ones slide although the capsule could stand
    // on them.
    struct Case {
        float degrees;
        bool slides;
    } cases[] = {{20.f, false}, {30.f, false}, {36.f, true}, {40.f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        MotorScene s;
        s.Ramp(c.degrees, -10.f, 30.f);
        const float a = glm::radians(c.degrees);
        // The ramp starts at x = -10, so at x = 0 its surface is 10 * tan(angle) high, about 5.8 m
        // at 30 degrees.
        s.Place(Vector3(0.f, 10.f * std::tan(a) + 0.05f, 0.f));
        // Waits for the first grounded frame, 20 frames at most, instead of settling for half a
        // second. On the steep ramps the slide would otherwise be well under way before the start
        // position is taken.
        for (int i = 0; i < 20 && !s.cc.IsGrounded(); ++i) s.Frame();
        ASSERT_TRUE(s.cc.IsGrounded());
        const Vector3 start = s.Feet();
        s.Seconds(1.f);
        // The ramp rises along +x, so downhill is -x and this is positive when the body has slid
        // down.
        const float downhill = start.x - s.Feet().x;
        if (c.slides) {
            // Faster than the ground's pull can follow, it leaves the ramp for a frame now and then,
            // and the slide only gathers speed on the frames it touches.
            EXPECT_GT(downhill, 1.f) << "slid down the ramp";
            EXPECT_LT(s.motor.SlideVelocity().x, -1.f);
            // A body that hugged the ramp would drop downhill * tan(angle). Half of that is
            // demanded, because the body may be briefly off the surface: 2 m downhill at 40
            // degrees would be a drop of 1.68 m, and 0.84 m is enough.
            EXPECT_LT(s.Feet().y, start.y - 0.5f * downhill * std::tan(a)) << "down the ramp";
            // (x + 10) * tan(angle) is the height of the ramp's surface under the feet, with 1 cm
            // of tolerance.
            EXPECT_GT(s.Feet().y, (s.Feet().x + 10.f) * std::tan(a) - 0.01f) << "never into it";
            // Down on the flat floor the slide dies away.
            s.Seconds(6.f);
            // Past x = -10 the body has left the ramp's foot and is on the floor, where the slide
            // velocity has to fade instead of carrying it on.
            EXPECT_LT(s.Feet().x, -10.f);
            EXPECT_LT(glm::length(s.motor.SlideVelocity()), 0.01f);
            EXPECT_LT(MotorScene::Flat(s.cc.Velocity()), 0.05f);
        } else {
            EXPECT_NEAR(downhill, 0.f, 0.05f) << "stands still";
            EXPECT_LT(glm::length(s.motor.SlideVelocity()), 1e-3f);
        }
    }
}

// The curve is read at the surface's angle divided by the slope limit, here 22.5 / 45 = 0.5. The
// falling curve gives 0.75 there, and 4 m/s * 0.75 = 3 m/s.
TEST(Motor, SlopeMultiplierScalesSpeedByAngleOverSlopeLimit) {
    struct Case {
        const char* name;
        Curve curve;
        float speed;
    } cases[] = {
        {"default: flat 1", Curve::Linear(0.f, 1.f, 1.f, 1.f), 4.f},
        // 22.5 degrees of a 45 degree limit is half way: 0.75.
        {"falling to 0.5 at the limit", Curve::Linear(0.f, 1.f, 1.f, 0.5f), 3.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotorScene s;
        s.motor.m_SlopeMultiplier = c.curve;
        auto& ramp = s.Ramp(22.5f, -10.f, 30.f);
        // Widens the ramp from 6 m to 60 m so that it spans z from -30 to 30. Starting at z = -20,
        // three seconds at 4 m/s cover at most 12 m and stay on the surface. Only the width
        // changes, so the tilt and the foot of the ramp stay where they were placed.
        ramp.SetSize({30.f, 1.f, 60.f});
        s.Place(Vector3(0.f, 10.f * std::tan(glm::radians(22.5f)) + 0.05f, -20.f));
        s.Settle();
        // Along the slope, level: only the surface's angle slows the body.
        s.Stick({0.f, 1.f});
        s.Seconds(3.f);
        EXPECT_NEAR(MotorScene::Flat(s.cc.Velocity()), c.speed, 0.05f);
        // The walk goes along z, so any drift in x would be the ramp pulling the body downhill.
        EXPECT_NEAR(s.Feet().x, 0.f, 0.1f) << "no sliding below the slide limit";
    }
}

// The fixture sets a step offset of 0.3 m. Heights of 0.15 and 0.25 are below it and are climbed,
// 0.5 and 1 are above it and stop the body like a wall.
TEST(Motor, ClimbsStepsWithinTheStepOffsetButNotWalls) {
    struct Case {
        float height;
        bool climbs;
    } cases[] = {{0.15f, true}, {0.25f, true}, {0.5f, false}, {1.f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        MotorScene s;
        s.Box("Step", {0.f, c.height / 2.f, 5.f}, {4.f, c.height, 4.f}); // front face at z = 3
        s.Settle();
        s.Stick({0.f, 1.f});
        s.Seconds(2.f);
        if (c.climbs) {
            EXPECT_GT(s.Feet().z, 3.5f);
            // A resting capsule hovers one skin width above its support, so the feet are at the
            // step's height plus the skin, not at the step itself.
            EXPECT_NEAR(s.Feet().y, c.height + s.cc.SkinWidth(), 0.01f);
        } else {
            // The body's centre stops short of the face at z = 3 by its radius and the skin, that
            // is at 2.5 m less the skin.
            EXPECT_NEAR(s.Feet().z, 3.f - s.cc.Radius() - s.cc.SkinWidth(), 0.03f) << "stopped at its face";
            EXPECT_NEAR(s.Feet().y, s.cc.SkinWidth(), 0.01f);
        }
        EXPECT_TRUE(s.hub.IsGrounded.Get());
    }
}

// ---- Ledges, landing, jumping ----------------------------------------------------------------------

TEST(Motor, WalkingOffALedgeStartsTheFallAtRestAndLandingReportsThePreviousFrameSpeed) {
    // Steps the fall frame by frame, comparing the state before and after each frame, because the
    // checks concern single transitions: leaving the ledge, drifting through the air and touching
    // down.
    MotorScene s;
    s.Box("Platform", {0.f, 1.f, 0.f}, {4.f, 2.f, 4.f}); // top at y = 2, edge at z = 2
    s.Place(Vector3(0.f, 2.05f, 0.f));
    s.Settle();
    ASSERT_TRUE(s.hub.IsGrounded.Get());
    // Drops whatever landing the settling reported, so that the count below covers the fall alone.
    s.landings.clear();
    s.Stick({0.f, 1.f});

    bool leftTheLedge = false;
    float velocityBefore = 0.f;
    for (int frame = 0; frame < 200 && s.landings.empty(); ++frame) {
        // Taken before the frame is stepped. On the landing frame the fall has already been
        // stopped, so the reported speed has to come from the frame before, and this variable then
        // holds exactly that one.
        velocityBefore = s.hub.Velocity.Get().y;
        const bool wasGrounded = s.hub.IsGrounded.Get();
        const float forwardBefore = s.motor.CurrentVelocity().z;
        s.Frame();
        // Airborne both before and after the frame, so neither take-off nor landing disturbs the
        // difference. The expected gain is 4 * 5 * 0.15 * 0.02 = 0.06 m/s per frame.
        if (!wasGrounded && !s.hub.IsGrounded.Get()) {
            // In the air the last ground wish keeps pushing, at the air control's share.
            EXPECT_NEAR(s.motor.CurrentVelocity().z - forwardBefore, 4.f * 5.f * 0.15f * kDt, 1e-3f);
        }
        if (wasGrounded && !s.hub.IsGrounded.Get()) {
            ASSERT_FALSE(leftTheLedge) << "one fall";
            leftTheLedge = true;
            // The ground's downward pull (-1) is dropped: only one frame of gravity.
            EXPECT_NEAR(s.motor.CurrentVelocity().y, -s.motor.m_Gravity * kDt, 1e-4f);
            // The stick is still held forward here, so it is the missing ground that ends the
            // walk.
            EXPECT_FALSE(s.hub.Walk.Active());
        }
    }
    ASSERT_TRUE(leftTheLedge);
    ASSERT_EQ(s.landings.size(), 1u);
    // The hub's velocity is negative while falling, but the landing is reported as a positive
    // speed.
    EXPECT_FLOAT_EQ(s.landings[0], std::abs(velocityBefore));
    EXPECT_GT(s.landings[0], 5.f) << "a 2 m fall";
    EXPECT_LT(s.Feet().y, 0.05f);
}

// The limit is strict: exactly 5 stamina is refused and 5.1 is accepted. A refusal must also leave
// the velocity untouched, which is why it is recorded before the attempt.
TEST(Motor, JumpNeedsMoreThanFiveStaminaAndGroundOrLadder) {
    struct Case {
        float stamina;
        bool allowed;
    } cases[] = {{0.f, false}, {5.f, false}, {5.1f, true}, {100.f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamina);
        MotorScene s;
        s.Settle();
        s.hub.Stamina.Set(c.stamina);
        const Vector3 before = s.motor.CurrentVelocity();
        EXPECT_EQ(s.hub.Jump.TryStart(), c.allowed);
        EXPECT_EQ(s.hub.Jump.Active(), c.allowed);
        if (c.allowed) {
            // The speed that just reaches 1 m against a gravity of 20 is sqrt(2 * 20 * 1) = 6.32
            // m/s. It is checked without stepping a frame, so accepting the jump sets the velocity
            // at once.
            EXPECT_NEAR(s.motor.CurrentVelocity().y, std::sqrt(2.f * 20.f * 1.f), 1e-4f);
            EXPECT_EQ(s.motor.LastJumpedFrom(), CCDrivenController::JumpedFrom::Ground);
        } else {
            EXPECT_EQ(s.motor.CurrentVelocity(), before) << "a refused jump changes nothing";
        }
    }
    MotorScene air;
    air.Place(Vector3(0.f, 5.f, 0.f));
    // One frame lets the motor find out that there is no ground under a body placed 5 m up.
    air.Frame();
    EXPECT_FALSE(air.hub.Jump.TryStart()) << "in the air";
    MotorScene disabled;
    disabled.motor.m_EnableJumping = false;
    disabled.Settle();
    EXPECT_FALSE(disabled.hub.Jump.TryStart());
}

// Follows a whole jump, recording the highest position of the feet until the jump activity ends by
// itself.
TEST(Motor, JumpReachesTheJumpHeightAndEndsOnLanding) {
    MotorScene s;
    s.Settle();
    s.landings.clear();
    ASSERT_TRUE(s.hub.Jump.TryStart());
    float top = 0.f;
    int frames = 0;
    // The frame counter keeps a jump that never ends from hanging the test. In that case the loop
    // gives up after 200 frames and the check below fails.
    while (s.hub.Jump.Active() && frames++ < 200) {
        s.Frame();
        top = std::max(top, s.Feet().y);
    }
    EXPECT_FALSE(s.hub.Jump.Active()) << "landing ended it";
    // The tolerance is about one frame of travel at take-off, 6.32 * 0.02 = 0.13 m, since motion
    // in steps does not hit the exact peak.
    EXPECT_NEAR(top, 1.f, 0.15f);
    ASSERT_EQ(s.landings.size(), 1u);
    // The fall ends at the height where the jump began, so the landing speed is close to the
    // take-off speed. One frame of gravity is 0.4 m/s, so the tolerance allows about two frames of
    // difference.
    EXPECT_NEAR(s.landings[0], std::sqrt(40.f), 0.8f);
    // Twice the height needs sqrt(2) times the speed, not double: sqrt(2 * 20 * 2) = 8.94 m/s. The
    // activity itself is not involved.
    EXPECT_NEAR(s.motor.CalculateJumpSpeed(2.f), std::sqrt(80.f), 1e-5f);
}

// ---- Crouching ------------------------------------------------------------------------------------

TEST(Motor, CrouchChangesTheHeightOverTheCrouchDuration) {
    MotorScene s;
    s.Settle();
    const float standingFeet = s.Feet().y;
    ASSERT_TRUE(s.hub.Crouch.TryStart());
    // The crouched state flips as soon as the attempt is accepted, while the capsule shrinks over
    // the following frames.
    EXPECT_TRUE(s.motor.Crouched());
    s.Seconds(0.1f);
    // After 0.1 s the height must lie strictly between crouched and standing, which rules out a
    // change in one jump.
    EXPECT_GT(s.cc.Height(), 1.f);
    EXPECT_LT(s.cc.Height(), 2.f);
    s.Seconds(0.3f);
    EXPECT_FLOAT_EQ(s.cc.Height(), 1.f);
    // The centre has to stay at half the height. A 1 m capsule centred at 0.5 m keeps its bottom
    // at the object's origin; left at 1 m, it would hang half a metre above the floor.
    EXPECT_FLOAT_EQ(s.cc.Center().y, 0.5f) << "feet stay on the ground";
    EXPECT_NEAR(s.Feet().y, standingFeet, 2e-3f);
    EXPECT_TRUE(s.cc.IsGrounded());
    ASSERT_TRUE(s.hub.Crouch.TryStop());
    EXPECT_FALSE(s.motor.Crouched());
    s.Seconds(0.4f);
    EXPECT_FLOAT_EQ(s.cc.Height(), 2.f);
    EXPECT_FLOAT_EQ(s.cc.Center().y, 1.f);
}

// The waiting time applies in both directions, after crouching and after standing up. It counts
// from the last accepted change: the refused attempt at 0.2 s does not restart it, or the one at
// 0.32 s would come just 0.12 s later and be refused too.
TEST(Motor, CrouchTogglesWithinTheCrouchDurationAreRefused) {
    MotorScene s;
    s.Settle();
    ASSERT_TRUE(s.hub.Crouch.TryStart());
    s.Seconds(0.2f);
    EXPECT_FALSE(s.hub.Crouch.TryStop()) << "0.2 s after crouching";
    EXPECT_TRUE(s.motor.Crouched());
    s.Seconds(0.12f);
    EXPECT_TRUE(s.hub.Crouch.TryStop()) << "0.32 s after crouching";
    s.Seconds(0.2f);
    EXPECT_FALSE(s.hub.Crouch.TryStart()) << "0.2 s after standing up";
    EXPECT_FALSE(s.motor.Crouched());
    s.Seconds(0.12f);
    EXPECT_TRUE(s.hub.Crouch.TryStart());
}

// Uses a separate scene for each reason, so that one refusal cannot hide another.
TEST(Motor, CrouchStartIsRefusedWhileRunningInTheAirOrDisabled) {
    MotorScene running;
    running.Settle();
    running.Stick({0.f, 1.f});
    ASSERT_TRUE(running.hub.Run.TryStart());
    EXPECT_FALSE(running.hub.Crouch.TryStart());

    MotorScene air;
    air.Place(Vector3(0.f, 5.f, 0.f));
    air.Frame();
    EXPECT_FALSE(air.hub.Crouch.TryStart());

    MotorScene disabled;
    disabled.motor.m_EnableCrouching = false;
    disabled.Settle();
    EXPECT_FALSE(disabled.hub.Crouch.TryStart());
    EXPECT_FLOAT_EQ(disabled.cc.Height(), 2.f);
}

TEST(Motor, StandingUpUnderALowCeilingWaitsUntilThereIsRoom) {
    // Ceilings a crouched player (1 m) fits under; the lower one already touches the checking sphere
    // where its cast starts.
    for (float ceiling : {1.6f, 1.4f}) {
        SCOPED_TRACE(ceiling);
        MotorScene s;
        s.Box("Ceiling", {0.f, ceiling + 0.25f, 5.f}, {4.f, 0.5f, 4.f}); // z from 3 to 7
        s.Settle();
        ASSERT_TRUE(s.hub.Crouch.TryStart());
        s.Seconds(0.4f);
        s.Stick({0.f, 1.f});
        // At the crouched speed of 2.8 m/s this covers at most about 5 m, so the player ends up
        // under the ceiling and does not come out at its far edge, z = 7.
        s.Seconds(1.8f);
        s.Stick({0.f, 0.f});
        s.Seconds(0.5f);
        ASSERT_GT(s.Feet().z, 3.8f) << "under the ceiling";
        // Standing up adds 1 m to the 1 m capsule, so that is the room asked for above the head.
        EXPECT_TRUE(s.motor.CheckForObstacles(true, 1.f));
        EXPECT_FALSE(s.hub.Crouch.TryStop());
        // A refused stop must leave everything as it was: the activity still running and the
        // capsule still low.
        EXPECT_TRUE(s.hub.Crouch.Active());
        EXPECT_FLOAT_EQ(s.cc.Height(), 1.f);
        EXPECT_FALSE(s.hub.Jump.TryStart()) << "a jump must stand up first";

        s.Stick({0.f, -1.f});
        s.Seconds(2.5f);
        s.Stick({0.f, 0.f});
        // The ceiling begins at z = 3 and the capsule's radius is 0.5 m, so it is clear of the
        // ceiling from z = 2.5. Asking for less than 2 leaves half a metre to spare.
        ASSERT_LT(s.Feet().z, 2.f) << "out in the open";
        EXPECT_FALSE(s.motor.CheckForObstacles(true, 1.f));
        EXPECT_TRUE(s.hub.Crouch.TryStop());
        s.Seconds(0.4f);
        EXPECT_FLOAT_EQ(s.cc.Height(), 2.f);
    }
}

// Calls the check directly, upward with true and downward with false. The distance counts from the
// top or the bottom of the capsule, not from its centre.
TEST(Motor, ObstacleCheckLooksAboveTheHeadOrBelowTheFeet) {
    MotorScene s;
    s.Box("Beam", {0.f, 3.05f, 0.f}, {2.f, 0.5f, 2.f}); // 0.8 m above the head
    // The zone fills the space from 2.55 to 2.75 m, between the head and the beam's underside at
    // 2.8 m. The 1 m check has to pass through it and still report the beam.
    auto& trigger = s.Box("Zone", {0.f, 2.65f, 0.f}, {2.f, 0.2f, 2.f});
    trigger.SetTrigger(true);
    s.Settle();
    RaycastHit hit;
    EXPECT_FALSE(s.motor.CheckForObstacles(true, 0.2f)) << "triggers do not count; the beam is further";
    ASSERT_TRUE(s.motor.CheckForObstacles(true, 1.f, hit));
    EXPECT_EQ(hit.object->Name(), "Beam");

    MotorScene air;
    // No frame is stepped after this, so the player still hangs exactly 3 m above the floor when
    // the checks run.
    air.Place(Vector3(0.f, 3.f, 0.f));
    EXPECT_FALSE(air.motor.CheckForObstacles(false, 1.f));
    ASSERT_TRUE(air.motor.CheckForObstacles(false, 3.f, hit)) << "the floor 3 m below the feet";
    EXPECT_EQ(hit.object->Name(), "Floor");
}

// ---- Ladders --------------------------------------------------------------------------------------

TEST(Motor, LadderClimbsLookingUpAndDescendsLookingDown) {
    MotorScene s;
    s.Ladder(2.f, 8.f); // trigger z from 1.7 to 2, wall behind
    s.Place(Vector3(0.f, 0.005f, 1.4f)); // no gravity on a ladder: on the floor
    s.Settle();
    // At z = 1.4 the capsule's radius of 0.5 m reaches to 1.9, into the trigger but not into the
    // wall at 2. That contact is what enters the ladder in the hub's list.
    ASSERT_EQ(s.hub.NearLadders.size(), 1u);
    EXPECT_FALSE(s.hub.Crouch.TryStart()) << "no crouching on a ladder";

    // The stick stays forward for climbing and descending alike; the vertical part of the look
    // direction decides which of the two it is.
    s.Look({0.f, 1.f, 1.f});
    s.Stick({0.f, 1.f});
    s.Seconds(2.f);
    const float climbed = s.Feet().y;
    EXPECT_GT(climbed, 1.2f);
    EXPECT_NEAR(s.motor.CurrentVelocity().y, 1.f, 0.05f) << "the ladder speed";
    EXPECT_NEAR(s.Feet().z, 2.f - s.cc.Radius() - s.cc.SkinWidth(), 0.01f) << "pressed against the wall";
    EXPECT_FALSE(s.hub.Walk.Active());

    // Let go: damping (8/s) brings it to rest.
    const Vector3 climbing = s.motor.CurrentVelocity();
    s.Stick({0.f, 0.f});
    s.Frame(5);
    // The whole velocity fades, the press against the wall included, so its length is compared.
    // Five frames at 0.84 each leave about 42% of it.
    EXPECT_NEAR(glm::length(s.motor.CurrentVelocity()), glm::length(climbing) * std::pow(1.f - 8.f * kDt, 5.f), 1e-3f);
    s.Seconds(1.f);
    // Measured after a second of rest, so that the comparison one second later shows sinking and
    // not the last of the glide.
    const float held = s.Feet().y;
    s.Seconds(1.f);
    EXPECT_NEAR(s.Feet().y, held, 0.01f) << "no gravity on a ladder";

    s.Look({0.f, -1.f, 1.f});
    s.Stick({0.f, 1.f});
    s.Seconds(1.f);
    // The player hangs more than 1 m up, so one second at the ladder speed of 1 m/s does not bring
    // it down to the floor and the speed can still be read.
    EXPECT_LT(s.Feet().y, held - 0.5f);
    EXPECT_LT(s.motor.CurrentVelocity().y, -0.9f);

    // With the inventory open the stick does nothing on a ladder either.
    auto& inventory = AddInventory(s);
    // This inventory joins the scene long after the motor has started, and the motor must still
    // respect it.
    ASSERT_TRUE(inventory.SetState.Try(ET::InventoryState::Normal));
    s.Seconds(1.f);
    EXPECT_LT(glm::length(s.motor.CurrentVelocity()), 0.01f);
}

// Sideways motion is judged by where the player looks, not by the ladder alone: turning around
// with the same stick reverses the direction.
TEST(Motor, LadderSidewaysAndSteppingAway) {
    MotorScene s;
    s.Ladder(2.f, 8.f);
    s.Place(Vector3(0.f, 0.005f, 1.4f)); // no gravity on a ladder: on the floor
    s.Settle();
    s.Look({0.f, 0.f, 1.f});
    s.Stick({1.f, 0.f});
    s.Seconds(1.f);
    // Half the ladder speed along the ladder's right, plus the press against it.
    EXPECT_NEAR(s.motor.CurrentVelocity().x, 0.5f, 0.02f);
    // With a level look and no forward stick there is no vertical motion, so the feet remain at
    // their resting height.
    EXPECT_NEAR(s.Feet().y, s.cc.SkinWidth(), 0.002f);
    // With its back to the ladder, the player's right is the ladder's left.
    s.Look({0.f, 0.f, -1.f});
    s.Seconds(1.f);
    EXPECT_NEAR(s.motor.CurrentVelocity().x, -0.5f, 0.02f);
    s.Look({0.f, 0.f, 1.f});

    // Back on the floor (the body touches it only while moving down), pulling back walks off.
    s.Look({0.f, -1.f, 1.f});
    s.Stick({0.f, 1.f});
    // Looking down with the stick forward presses the body onto the floor. It has to be grounded
    // before the stick is pulled back to walk off.
    s.Seconds(0.5f);
    ASSERT_TRUE(s.cc.IsGrounded());
    EXPECT_FALSE(s.hub.Crouch.TryStart()) << "no crouching at a ladder, even on the floor";
    s.Stick({0.f, -1.f});
    s.Seconds(1.5f);
    EXPECT_TRUE(s.hub.NearLadders.empty()) << "walked off the ladder backward";
    EXPECT_LT(s.Feet().z, 0.f);
}

TEST(Motor, JumpOffALadderPushesAwayFromIt) {
    MotorScene s;
    s.Ladder(2.f, 8.f);
    s.Place(Vector3(0.f, 0.005f, 1.4f)); // no gravity on a ladder: on the floor
    s.Settle();
    s.Look({0.f, 1.f, 1.f});
    s.Stick({0.f, 1.f});
    s.Seconds(2.f);
    s.Stick({0.f, 0.f});
    // A second without input lets the climbing speed fade, so that the velocity checked after the
    // jump is the push alone.
    s.Seconds(1.f);
    ASSERT_GT(s.Feet().y, 1.f);
    s.landings.clear();

    const float z = s.Feet().z;
    ASSERT_TRUE(s.hub.Jump.TryStart());
    EXPECT_EQ(s.motor.LastJumpedFrom(), CCDrivenController::JumpedFrom::Ladder);
    // The ladder's forward points at the wall, along +z, so the push goes along -z. It is 5 m/s
    // and purely horizontal: unlike a jump from the ground it adds no upward speed.
    EXPECT_NEAR(s.motor.CurrentVelocity().z, -5.f, 0.05f);
    EXPECT_NEAR(s.motor.CurrentVelocity().y, 0.f, 1e-6f);
    s.Seconds(0.5f);
    // A jump that began on the ground ends when it meets a ladder. One that began on a ladder must
    // not, or it would be over while the body still overlaps the trigger.
    EXPECT_TRUE(s.hub.Jump.Active()) << "a ladder jump is not ended by the ladder";
    EXPECT_LT(s.Feet().z, z - 0.3f);
    s.Seconds(2.f);
    EXPECT_TRUE(s.hub.NearLadders.empty());
    EXPECT_FALSE(s.hub.Jump.Active()) << "ended by the landing";
    EXPECT_EQ(s.landings.size(), 1u);
}

// Here the player stands at floor height, not high on the ladder. The jump still has to finish and
// give normal control back instead of staying active.
TEST(Motor, JumpOffALadderFootEndsOnceOffTheLadder) {
    MotorScene s;
    s.Ladder(2.f, 8.f);
    s.Place(Vector3(0.f, 0.005f, 1.4f)); // no gravity on a ladder: on the floor
    s.Settle();
    ASSERT_TRUE(s.hub.Jump.TryStart());
    s.Seconds(1.f);
    EXPECT_TRUE(s.hub.NearLadders.empty());
    EXPECT_FALSE(s.hub.Jump.Active());
    // The stick drives the body again.
    s.Look({0.f, 0.f, 1.f});
    s.Stick({1.f, 0.f});
    s.Seconds(3.f);
    // 3.5 m/s is the sideways walking speed. Ladder movement would give 0.5, so this also shows
    // that the motor is back to walking.
    EXPECT_NEAR(s.cc.Velocity().x, 3.5f, 0.05f);
}

TEST(Motor, OnlyLadderTriggersCountAndAtALadderTheCrouchEnds) {
    MotorScene s;
    // This trigger spans z from -1.5 to -0.5 and the player starts inside it, so it would be
    // listed if triggers were accepted without looking at their tag.
    auto& zone = s.Box("Zone", {0.f, 1.f, -1.f}, {2.f, 2.f, 1.f});
    zone.SetTrigger(true);
    s.Ladder(2.f, 8.f);
    s.Place(Vector3(0.f, 0.005f, -1.f));
    s.Settle();
    EXPECT_TRUE(s.hub.NearLadders.empty()) << "inside a trigger that is no ladder";
    ASSERT_TRUE(s.hub.Crouch.TryStart());
    s.Seconds(0.5f);
    s.Stick({0.f, 1.f});
    // Walks crouched until the frame in which the ladder is first listed, giving up after 150
    // frames, so the next checks start right at that contact.
    for (int i = 0; i < 150 && s.hub.NearLadders.empty(); ++i) s.Frame();
    ASSERT_EQ(s.hub.NearLadders.size(), 1u);
    EXPECT_EQ(s.hub.NearLadders.front().Get(), s.scene().FindObject("Ladder"));
    // The crouch is given one more frame to end after the contact. No stop is requested here: the
    // motor does it.
    s.Frame();
    EXPECT_FALSE(s.hub.Crouch.Active());
    EXPECT_FALSE(s.motor.Crouched());
}

TEST(Motor, AGroundJumpEndsWhenItMeetsALadder) {
    MotorScene s;
    s.Ladder(2.f, 8.f);
    // About 1 m short of where the capsule meets the trigger. A short run-up and a jump then carry
    // the body into it before the jump, roughly 0.6 s long, comes down.
    s.Place(Vector3(0.f, 0.05f, 0.2f));
    s.Settle();
    s.Stick({0.f, 1.f});
    s.Seconds(0.3f);
    s.landings.clear();
    ASSERT_TRUE(s.hub.Jump.TryStart());
    for (int i = 0; i < 100 && s.hub.NearLadders.empty(); ++i) s.Frame();
    ASSERT_FALSE(s.hub.NearLadders.empty());
    EXPECT_FALSE(s.hub.IsGrounded.Get()) << "met the ladder in the air";
    // Together with the grounded check this shows that no landing has taken place, so it must be
    // the ladder that ended the jump.
    EXPECT_TRUE(s.landings.empty());
    EXPECT_FALSE(s.hub.Jump.Active());
}

// ---- Contacts and the hub -------------------------------------------------------------------------

TEST(Motor, PushesLooseBodiesItWalksInto) {
    // A kinematic body has the same shape and mass as the loose one but is not moved by contacts,
    // so it should stand in the way like a wall.
    struct Case {
        bool kinematic;
        bool moves;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinematic);
        MotorScene s;
        auto& crate = s.Box("Crate", {0.f, 0.5f, 2.f}, {1.f, 1.f, 1.f});
        auto& body = crate.GetObject().AddComponent<RigidBody>();
        body.SetMass(2.f);
        body.SetKinematic(c.kinematic);
        s.Settle();
        const Vector3 start = crate.GetTransform().Position();
        s.Stick({0.f, 1.f});
        s.Seconds(1.5f);
        const float moved = crate.GetTransform().Position().z - start.z;
        if (c.moves) EXPECT_GT(moved, 1.f);
        else EXPECT_NEAR(moved, 0.f, 1e-4f);
    }
}

// No frame is stepped between releasing the stick and the end of the sleep. Damping therefore has
// no chance to act, and the velocity can only be cleared by waking up, not by falling asleep.
TEST(Motor, WakingUpStopsTheBody) {
    MotorScene s;
    s.Settle();
    s.Stick({0.f, 1.f});
    s.Seconds(1.f);
    s.Stick({0.f, 0.f});
    s.hub.Sleep.ForceStart();
    EXPECT_NE(s.motor.CurrentVelocity(), Vector3(0.f));
    s.hub.Sleep.ForceStop();
    EXPECT_EQ(s.motor.CurrentVelocity(), Vector3(0.f));
}

// ---- Remote copies --------------------------------------------------------------------------------

std::shared_ptr<AnimatorController> BodyController() {
    // Declares the parameters that the remote tests read back from the body's animator. One state
    // is enough, since the tests look at parameter values and not at poses.
    auto c = std::make_shared<AnimatorController>("Body");
    c->AddFloat("Z");
    c->AddFloat("X");
    c->AddBool("Crouch");
    c->AddBool("Jump");
    c->AddState("Idle", 1.f, 0, true);
    return c;
}

// The copy: a player whose network view is not this device's.
struct RemoteCopy : MotorScene {
    Animator& body;
    // The fixture's player has no rigid body of its own. This one is here to check that the motor
    // of a copy makes it kinematic.
    RigidBody& rigidBody;
    static constexpr Vector3 kStart{2.f, 0.f, -3.f};
    RemoteCopy()
        : MotorScene(kStart, true), body(AddBody()), rigidBody(player.AddComponent<RigidBody>()) {
        // The view is added before any frame has run. The motor decides on its first frame whether
        // it is the owner or a copy, so each test steps one frame before relying on it.
        player.AddComponent<net::NetworkView>();
        motor.animator = Ref<Animator>(body);
    }
    // Hands the values straight to the motor's own serialization, as if they had just been
    // received, so no connection is needed.
    void Read(const net::ValueArray& values) {
        auto stream = net::NetworkStream::ForReading(values);
        motor.SerializeState(stream, net::MessageInfo{});
    }

private:
    Animator& AddBody() {
        SceneObject& model = scene().CreateObject("Body", &player);
        return model.AddComponent<Animator>(BodyController());
    }
};

// Pins the order and types of the five streamed values: position, rotation, local velocity,
// grounded, crouched. The reading side depends on the same order.
TEST(Motor, StateStreamWritesPoseLocalVelocityGroundAndCrouch) {
    MotorScene owner;
    // Turned by 90 degrees so that world and local axes differ. Without the turn, a velocity sent
    // in world space would pass unnoticed.
    owner.Place(Vector3(3.f, 0.05f, -2.f), 90.f);
    owner.Settle();
    owner.Stick({0.f, 1.f});
    owner.Seconds(3.f);
    ASSERT_TRUE(owner.hub.Crouch.TryStart());
    owner.Frame();

    auto stream = net::NetworkStream::ForWriting();
    owner.motor.SerializeState(stream, net::MessageInfo{});
    const net::ValueArray& v = stream.Written();
    ASSERT_EQ(v.size(), 5u);
    Vector3 position, local;
    Quaternion rotation;
    bool grounded = false, crouched = false;
    ASSERT_TRUE(net::FromValue(v[0], position));
    ASSERT_TRUE(net::FromValue(v[1], rotation));
    ASSERT_TRUE(net::FromValue(v[2], local));
    ASSERT_TRUE(net::FromValue(v[3], grounded));
    ASSERT_TRUE(net::FromValue(v[4], crouched));
    EXPECT_EQ(position, owner.Feet());
    EXPECT_LT(Angle(rotation, Euler(0.f, 90.f, 0.f)), 0.01f);
    // The motor's own velocity (held down onto the ground, so not the capsule's), in the player's frame:
    // moving along world +x while facing +x is forward.
    const Vector3 velocity = owner.motor.CurrentVelocity();
    EXPECT_GT(velocity.x, 3.f);
    EXPECT_LT(velocity.y, 0.f);
    EXPECT_NEAR(local.z, velocity.x, 1e-4f);
    // Facing world +x, the player's right is world -z, hence the change of sign.
    EXPECT_NEAR(local.x, -velocity.z, 1e-4f);
    EXPECT_NEAR(local.y, velocity.y, 1e-4f);
    EXPECT_TRUE(grounded);
    EXPECT_TRUE(crouched);
}

// The owner lives in a scene of its own and the two share nothing but the written values, so
// whatever the copy shows must have come through the stream.
TEST(Motor, RemoteCopyEasesTowardTheStreamedPoseAtNinePerSecond) {
    MotorScene owner;
    owner.Place(Vector3(6.f, 0.05f, 8.f), 120.f);
    owner.Settle();
    ASSERT_TRUE(owner.hub.Crouch.TryStart());
    owner.Stick({0.6f, 0.8f});
    owner.Seconds(2.f);
    auto out = net::NetworkStream::ForWriting();
    owner.motor.SerializeState(out, net::MessageInfo{});

    RemoteCopy copy;
    copy.Frame(); // its first frame decides it is a copy
    ASSERT_FALSE(copy.motor.IsOwner());
    EXPECT_TRUE(copy.rigidBody.IsKinematic());
    EXPECT_EQ(copy.motor.correctPlayerPos, RemoteCopy::kStart) << "starts at its own pose";
    copy.Frame(10);
    EXPECT_EQ(copy.Feet(), RemoteCopy::kStart) << "and stays there until the owner streams";
    copy.Read(out.Written());
    const Vector3 target = owner.Feet();
    const Quaternion targetRot = owner.player.GetTransform().Rotation();
    // Reading sets the target and the flags at once but does not move the body. The distance taken
    // below is therefore the full one, before any easing.
    EXPECT_EQ(copy.motor.correctPlayerPos, target);
    EXPECT_TRUE(copy.motor.networkIsGrounded);
    EXPECT_TRUE(copy.motor.networkCrouch);
    const float distance = glm::length(target - copy.Feet());

    Vector3 last = copy.Feet();
    float lastAngle = Angle(copy.player.GetTransform().Rotation(), targetRot);
    for (int frame = 0; frame < 10; ++frame) {
        copy.Frame();
        const Vector3 now = copy.Feet();
        // Each frame closes 9 * 0.02 = 18% of what is left: no snapping, no overshoot.
        EXPECT_NEAR(glm::length(target - now), 0.82f * glm::length(target - last), 1e-3f);
        const float angle = Angle(copy.player.GetTransform().Rotation(), targetRot);
        EXPECT_LT(angle, lastAngle);
        EXPECT_GT(angle, 0.f);
        last = now;
        lastAngle = angle;
    }
    // Ten frames leave 0.82^10, about 14% of the distance. This catches a small error that slips
    // through the per-frame tolerance and adds up.
    EXPECT_NEAR(glm::length(target - copy.Feet()), distance * std::pow(0.82f, 10.f), 1e-3f);

    // The body's animation follows the streamed movement, both floats damped.
    const Vector3 local = copy.motor.networkDirection;
    // The owner moves crouched with the stick at (0.6, 0.8), so at 3.5 * 0.7 = 2.45 m/s: about 1.5
    // sideways and 2 forward. Both parts are well above zero, which gives the range checks below
    // something to measure.
    ASSERT_GT(local.z, 1.f);
    ASSERT_GT(local.x, 1.f);
    for (const char* name : {"Z", "X"}) {
        SCOPED_TRACE(name);
        const float wanted = name[0] == 'Z' ? local.z : local.x;
        // After ten frames each float must be more than half way to its value but not there yet,
        // which rules out both a direct set and a stuck parameter.
        EXPECT_GT(copy.body.GetFloat(name), 0.5f * wanted);
        EXPECT_LT(copy.body.GetFloat(name), wanted);
    }
    EXPECT_FALSE(copy.body.GetBool("Jump"));
    EXPECT_TRUE(copy.body.GetBool("Crouch"));

    copy.Seconds(3.f);
    EXPECT_LT(glm::length(target - copy.Feet()), 1e-3f);
    EXPECT_NEAR(copy.body.GetFloat("Z"), local.z, 1e-3f);
    EXPECT_NEAR(copy.body.GetFloat("X"), local.x, 1e-3f);

    // The owner stands up to jump: the copy's body follows.
    ASSERT_TRUE(owner.hub.Jump.TryStart());
    owner.Frame();
    auto jump = net::NetworkStream::ForWriting();
    owner.motor.SerializeState(jump, net::MessageInfo{});
    // The stream carries no jump value, so the copy's jump animation comes from the grounded flag.
    // Unlike the floats, the two flags must switch within one frame.
    copy.Read(jump.Written());
    copy.Frame();
    EXPECT_TRUE(copy.body.GetBool("Jump")) << "in the air";
    EXPECT_FALSE(copy.body.GetBool("Crouch"));
}

// The stick is pushed forward and the copy is on the floor, so an owner could run, jump or crouch
// here. All three are refused, and the position is compared exactly, so not even gravity may move
// the body.
TEST(Motor, RemoteCopyIgnoresInputAndHasNoTryers) {
    RemoteCopy copy;
    copy.Frame();
    copy.Stick({0.f, 1.f});
    copy.Seconds(1.f);
    EXPECT_EQ(copy.Feet(), RemoteCopy::kStart) << "stays where the stream puts it (nowhere else yet)";
    EXPECT_FALSE(copy.hub.Jump.TryStart());
    EXPECT_FALSE(copy.hub.Run.TryStart());
    EXPECT_FALSE(copy.hub.Crouch.TryStart());
}

// A stream is taken whole or not at all. The rows begin with a valid position, so a reader that
// applied values one by one would already have moved the target before reaching the bad one.
TEST(Motor, ABrokenStreamChangesNothing) {
    RemoteCopy copy;
    copy.Frame();
    const Vector3 pos(1.f, 2.f, 3.f);
    const Quaternion rot = Euler(0.f, 45.f, 0.f);
    struct Case {
        const char* name;
        net::ValueArray values;
    } cases[] = {
        {"velocity sent as a float", {net::ToValue(pos), net::ToValue(rot), net::ToValue(1.f), net::ToValue(true),
                                      net::ToValue(true)}},
        {"crouch missing", {net::ToValue(pos), net::ToValue(rot), net::ToValue(pos), net::ToValue(true)}},
        {"rotation of no length", {net::ToValue(pos), net::ToValue(Quaternion(0.f, 0.f, 0.f, 0.f)), net::ToValue(pos),
                                   net::ToValue(true), net::ToValue(true)}},
    };
    // The same copy is used for all rows, so a value that leaks through in one row would also show
    // up in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copy.Read(c.values);
        EXPECT_EQ(copy.motor.correctPlayerPos, RemoteCopy::kStart);
        EXPECT_EQ(copy.motor.networkDirection, Vector3(0.f));
        EXPECT_FALSE(copy.motor.networkCrouch);
        EXPECT_FALSE(copy.motor.networkIsGrounded);
    }
    // A complete stream is still accepted after the refused ones, which shows that a failed read
    // leaves the copy able to follow its owner.
    copy.Read({net::ToValue(pos), net::ToValue(rot), net::ToValue(pos), net::ToValue(true), net::ToValue(true)});
    EXPECT_EQ(copy.motor.correctPlayerPos, pos);
    EXPECT_LT(Angle(copy.motor.correctPlayerRot, rot), 1e-3f);
    EXPECT_TRUE(copy.motor.networkCrouch);
}

} // namespace
} // namespace ew::game
