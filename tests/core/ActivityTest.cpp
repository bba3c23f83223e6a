/*
 * Checks the rules by which an Activity switches between inactive and active. The fixture writes
 * its listeners' calls and the tryers' questions into one journal, so a test can compare who was
 * called and in which order. TryStart and TryStop go through the tryers, while ForceStart and
 * ForceStop pass them by; listeners run on a real change of state. Having no tryer counts as a
 * refusal in both directions, but only starting logs a warning about it.
 */
#include "game/core/Activity.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ew::game {
namespace {

using testkit::TestDevice;
using Journal = std::vector<std::string>;

constexpr const char* kNoTryerWarning =
    "[Activity] - You tried to start an activity which has no tryer (if no one checks if the activity can start, "
    "it won't start).";

struct ActivityFixture : ::testing::Test {
    ActivityFixture() {
        activity.SetLog(&device.app.GetLog());
        // The state is read when the listener runs, not when it is added, so the journal shows
        // that the flag has already switched by then.
        activity.AddStartListener(Callback<>::Unowned([this] { Note(activity.Active() ? "started, active" : "started, inactive"); }));
        activity.AddStopListener(Callback<>::Unowned([this] { Note(activity.Active() ? "stopped, active" : "stopped, inactive"); }));
    }
    void Note(std::string line) { journal.push_back(std::move(line)); }
    // Makes a tryer that notes being asked before it gives its fixed answer. Name and answer are
    // captured by value because the tryer outlives this call.
    Tryer<> Answer(std::string name, bool answer) {
        return Tryer<>::Unowned([this, name, answer] {
            Note(name);
            return answer;
        });
    }

    // Declared before activity and therefore destroyed after it, so the log pointer set in the
    // constructor stays valid for the activity's whole life.
    TestDevice device;
    Activity activity;
    Journal journal;
};

TEST_F(ActivityFixture, WithoutStartTryersItNeverStartsAndWarnsOncePerTry) {
    EXPECT_FALSE(activity.TryStart());
    EXPECT_FALSE(activity.TryStart());
    EXPECT_FALSE(activity.Active());
    EXPECT_TRUE(journal.empty());
    // An ASSERT, because the next two lines index the log and would read past its end if a line
    // were missing.
    ASSERT_EQ(device.log.Lines().size(), 2u);
    EXPECT_EQ(device.log.Lines()[0], (LogLine{LogLevel::Warning, kNoTryerWarning}));
    EXPECT_EQ(device.log.Lines()[1], (LogLine{LogLevel::Warning, kNoTryerWarning}));
}

TEST_F(ActivityFixture, WithoutStopTryersOnlyForceStopLeavesIt) {
    activity.ForceStart();
    EXPECT_FALSE(activity.TryStop());
    EXPECT_TRUE(activity.Active());
    EXPECT_TRUE(device.log.Lines().empty()) << "stopping without tryers is silent";
    activity.ForceStop();
    EXPECT_FALSE(activity.Active());
    EXPECT_EQ(journal, (Journal{"started, active", "stopped, inactive"}));
}

TEST_F(ActivityFixture, AllStartTryersMustApproveAndTheFirstRefusalEndsTheAsking) {
    activity.AddStartTryer(Answer("first", true));
    activity.AddStartTryer(Answer("second", false));
    activity.AddStartTryer(Answer("third", true));
    EXPECT_FALSE(activity.TryStart());
    EXPECT_FALSE(activity.Active());
    EXPECT_EQ(journal, (Journal{"first", "second"}));
}

TEST_F(ActivityFixture, StartAndStopThroughTryersRunListenersOncePerTransition) {
    activity.AddStartTryer(Answer("may start", true));
    activity.AddStopTryer(Answer("may stop", true));
    EXPECT_FALSE(activity.TryStop()) << "not active";
    EXPECT_TRUE(activity.TryStart());
    EXPECT_FALSE(activity.TryStart()) << "already active: no tryer is asked";
    // Already active, so this must not add a second "started, active" to the journal.
    activity.ForceStart();
    EXPECT_TRUE(activity.TryStop());
    EXPECT_FALSE(activity.TryStop());
    activity.ForceStop();
    EXPECT_EQ(journal, (Journal{"may start", "started, active", "may stop", "stopped, inactive"}));
}

TEST_F(ActivityFixture, AStopTryerCanHoldItActive) {
    activity.AddStopTryer(Answer("hold", false));
    activity.ForceStart();
    EXPECT_FALSE(activity.TryStop());
    EXPECT_TRUE(activity.Active());
    EXPECT_EQ(journal, (Journal{"started, active", "hold"}));
}

TEST_F(ActivityFixture, AThrowingListenerStopsTheRestButTheStateHasChanged) {
    activity.AddStartListener(Callback<>::Unowned([] { throw std::runtime_error("listener failed"); }));
    activity.AddStartListener(Callback<>::Unowned([this] { Note("after the failure"); }));
    EXPECT_THROW(activity.ForceStart(), std::runtime_error);
    EXPECT_TRUE(activity.Active());
    EXPECT_EQ(journal, (Journal{"started, active"}));
}

TEST_F(ActivityFixture, ATryerThatForcesTheActivityOnDoesNotRunTheListenersTwice) {
    // The tryer switches the activity on itself, so its approval comes too late to start anything:
    // TryStart returns false, and the listeners have run just once, from ForceStart.
    activity.AddStartTryer(Tryer<>::Unowned([this] {
        activity.ForceStart();
        return true;
    }));
    EXPECT_FALSE(activity.TryStart());
    EXPECT_TRUE(activity.Active());
    EXPECT_EQ(journal, (Journal{"started, active"}));
}

TEST_F(ActivityFixture, TryersOfADestroyedComponentDropOut) {
    auto& owner = device.scene().CreateObject("owner").AddComponent<Component>();
    activity.AddStartTryer(Tryer<>(owner, [this] { Note("owner says yes"); return true; }));
    device.app.Destroy(owner);
    device.Frame();
    EXPECT_FALSE(activity.TryStart());
    EXPECT_TRUE(device.log.Contains(LogLevel::Warning, kNoTryerWarning)) << "no tryer left at all";
    EXPECT_TRUE(journal.empty());
}

TEST(Activity, WithoutALogTheMissingTryerIsStillRefused) {
    // A local activity instead of the fixture's, because SetLog must not have been called here.
    Activity activity;
    EXPECT_FALSE(activity.TryStart());
    EXPECT_FALSE(activity.Active());
}

} // namespace
} // namespace ew::game
