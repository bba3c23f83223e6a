/*
 * Tests coroutine routines that a component starts and the app resumes as frames pass. Timeline
 * holds the sample routines and records each step with its frame number, so a test starts one,
 * advances the device and compares the marks. A routine runs at once up to its first wait, inside
 * StartRoutine, and continues from later frames. Stopping, disabling or destroying ends it at the
 * wait where it is suspended.
 */
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace ew {
namespace {

using testkit::TestDevice;

// Runs routines and writes down when each step ran, in frames.
class Timeline : public Component {
public:
    std::vector<std::string> marks;
    bool flag = false;

    // Writes name@frame, for example "next@0"; the count is still 0 while the first frame runs.
    void Mark(const std::string& what) { marks.push_back(what + "@" + std::to_string(Time().FrameCount())); }

    Routine Frames() {
        Mark("start");
        co_await NextFrame();
        Mark("next");
        co_await NextFrame();
        Mark("again");
    }
    Routine Seconds() {
        Mark("start");
        co_await WaitSeconds(0.1f); // five frames of 0.02 s
        Mark("after");
    }
    Routine Physics() {
        co_await WaitPhysicsStep();
        // Tells a resume inside the physics step from one that comes after it.
        Mark(Time().InFixedStep() ? "in-step" : "after-step");
    }
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        Mark("flag");
    }
    // A condition that owns what it reads is built first and handed over (see WaitUntil).
    Routine UntilOwned(std::shared_ptr<bool> owned) {
        // The routine's parameter and this closure each hold a share of the pointer, so both must
        // be gone before the use count can drop back.
        std::function<bool()> condition = [owned] { return *owned; };
        co_await WaitUntil(std::move(condition));
        Mark("owned");
    }
    Routine Child() {
        Mark("child-start");
        co_await NextFrame();
        Mark("child-end");
    }
    Routine Parent() {
        Mark("parent-start");
        co_await Child();
        Mark("parent-end");
    }
    // The coroutine keeps the reference, so the counter must outlive the routine.
    Routine Forever(int& ticks) {
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    }
    // Takes a pointer because the handle exists only once StartRoutine has returned. It is read
    // after the first wait, when the caller has stored it.
    Routine StopsItself(RoutineHandle* self) {
        co_await NextFrame();
        StopRoutine(*self);
        Mark("went-on"); // the current run finishes; there is no next one
        co_await NextFrame();
        Mark("never");
    }
};

// Members are built in this order: the device first, then an object in its scene, then the
// component on it.
struct RoutineTest : ::testing::Test {
    TestDevice d;
    SceneObject& obj = d.scene().CreateObject("o");
    Timeline& t = obj.AddComponent<Timeline>();
};

TEST_F(RoutineTest, RunsAtOnceThenResumesOnLaterFrames) {
    t.StartRoutine(t.Frames());
    EXPECT_EQ(t.marks, (std::vector<std::string>{"start@0"}));
    d.Frame();
    d.Frame();
    d.Frame();
    // The start and the first frame both see frame 0. The routine ends in the second frame, and
    // the third adds nothing.
    EXPECT_EQ(t.marks, (std::vector<std::string>{"start@0", "next@0", "again@1"}));
    EXPECT_EQ(d.app.Routines().Count(), 0);
}

TEST_F(RoutineTest, WaitsSecondsOfGameTimeAndHonoursTimeScale) {
    t.StartRoutine(t.Seconds());
    d.Frame(4);
    EXPECT_EQ(t.marks.size(), 1u);
    d.Frame();
    EXPECT_EQ(t.marks.back(), "after@4") << "resumes on the frame where 0.1 s have passed";

    t.marks.clear();
    d.app.Time().SetTimeScale(0.5f);
    t.StartRoutine(t.Seconds());
    // At half speed a 0.02 s frame adds 0.01 s, so the tenth frame completes the 0.1 s.
    d.Frame(9);
    EXPECT_EQ(t.marks.size(), 1u) << "half speed: 0.09 s of game time so far";
    d.Frame();
    EXPECT_EQ(t.marks.size(), 2u);
}

TEST_F(RoutineTest, PhysicsStepAndConditionWaits) {
    t.StartRoutine(t.Physics());
    t.StartRoutine(t.Until());
    d.app.Step(0.01f); // no physics step due yet
    EXPECT_TRUE(t.marks.empty());
    // The two halves add up to 0.02 s, which makes a physics step due in the second frame, number
    // 1.
    d.app.Step(0.01f);
    EXPECT_EQ(t.marks, (std::vector<std::string>{"in-step@1"}));
    d.Frame(3);
    t.flag = true;
    d.Frame();
    // Two steps and three frames used numbers 0 to 4, so the flag is seen in frame 5.
    EXPECT_EQ(t.marks.back(), "flag@5");
}

TEST_F(RoutineTest, AConditionThatOwnsWhatItReadsIsReleasedOnce) {
    auto owned = std::make_shared<bool>(false);
    auto ownedCopy = owned;
    // Checked at compile time: a closure capturing a shared_ptr cannot become a WaitUntil
    // directly, while the one capturing only this, used in Until, can.
    static_assert(!std::is_constructible_v<WaitUntil, decltype([ownedCopy] { return *ownedCopy; })>,
                  "a closure that owns something must not be written inside the co_await");
    t.StartRoutine(t.UntilOwned(owned));
    d.Frame();
    EXPECT_TRUE(t.marks.empty());
    *owned = true;
    d.Frame();
    ASSERT_EQ(t.marks.size(), 1u);
    EXPECT_EQ(t.marks[0].rfind("owned@", 0), 0u);
    ownedCopy.reset();
    // One owner left means the finished routine gave up its shares exactly once: a leak would
    // leave more, a double release fewer.
    EXPECT_EQ(owned.use_count(), 1);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineRunsItToItsEnd) {
    t.StartRoutine(t.Parent());
    EXPECT_EQ(t.marks, (std::vector<std::string>{"parent-start@0", "child-start@0"}));
    d.Frame();
    // The parent goes on in the same frame in which the child ends.
    EXPECT_EQ(t.marks, (std::vector<std::string>{"parent-start@0", "child-start@0", "child-end@0", "parent-end@0"}));
}

TEST_F(RoutineTest, StopOneStopAllAndStopItself) {
    int a = 0, b = 0;
    RoutineHandle ha = t.StartRoutine(t.Forever(a));
    t.StartRoutine(t.Forever(b));
    d.Frame(2);
    t.StopRoutine(ha);
    d.Frame(2);
    // Each starts with one tick and gains one per frame: a gets 1 + 2 before its stop, b gets 1 +
    // 2 + 2.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    t.StopAllRoutines();
    d.Frame(2);
    EXPECT_EQ(b, 5);

    RoutineHandle self;
    self = t.StartRoutine(t.StopsItself(&self));
    d.Frame(3);
    ASSERT_EQ(t.marks.size(), 1u);
    EXPECT_EQ(t.marks[0].rfind("went-on@", 0), 0u);
    EXPECT_FALSE(d.app.Routines().IsRunning(self));
}

TEST_F(RoutineTest, StoppedWhenTheComponentIsDisabledOrDestroyed) {
    int ticks = 0;
    t.StartRoutine(t.Forever(ticks));
    t.SetEnabled(false);
    d.Frame(2);
    EXPECT_EQ(ticks, 1);
    t.SetEnabled(true);
    t.StartRoutine(t.Forever(ticks));
    obj.SetActive(false);
    d.Frame();
    EXPECT_EQ(ticks, 2) << "deactivating the object disables the component";

    obj.SetActive(true);
    t.StartRoutine(t.Forever(ticks));
    d.app.Destroy(obj);
    d.Frame(3);
    // The count goes 1, then 2 and 3 with the two restarts, then 4 in the frame of the destroy.
    EXPECT_EQ(ticks, 4) << "ran once more in the frame of the destroy, then never";
    EXPECT_EQ(d.app.Routines().Count(), 0);
}

TEST_F(RoutineTest, RefusedOnAComponentThatGetsNoHooks) {
    int ticks = 0;
    t.SetEnabled(false);
    EXPECT_FALSE(t.StartRoutine(t.Forever(ticks)));
    // Refusal comes before the body runs, so not even the code ahead of the first wait is
    // executed.
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(d.log.Count("the routine was not started"), 1);
}

} // namespace
} // namespace ew
