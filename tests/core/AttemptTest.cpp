/*
 * Pins down what an Attempt does with its single tryer and its listeners. Try asks the tryer
 * first, runs the listeners if it approves and returns the outcome. Without a tryer the two forms
 * differ: an attempt with no arguments succeeds, one with arguments fails. Arguments reach the
 * tryer by reference, so it can change what the listeners hear and, for a modifiable variable,
 * what the caller keeps.
 */
#include "game/core/Attempt.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ew::game {
namespace {

using testkit::TestDevice;

TEST(Attempt, TryerDecidesAndListenersRunOnlyOnSuccess) {
    // tryer: none, or what it answers
    struct Case {
        const char* what;
        std::optional<bool> tryer;
        bool plainResult;
        bool withArgumentResult;
    };
    const Case cases[] = {
        {"no tryer", std::nullopt, true, false},
        {"tryer approves", true, true, true},
        {"tryer refuses", false, false, false},
    };
    for (const Case& c : cases) {
        Attempt<> plain;
        Attempt<float> withArgument;
        int plainHeard = 0;
        std::vector<float> heard;
        plain.AddListener(Callback<>::Unowned([&] { ++plainHeard; }));
        withArgument.AddListener(Callback<float>::Unowned([&](float v) { heard.push_back(v); }));
        // With nullopt neither attempt gets a tryer, which is the one row where the plain form and
        // the form with an argument give different results.
        if (c.tryer) {
            bool answer = *c.tryer;
            plain.SetTryer(Tryer<>::Unowned([answer] { return answer; }));
            withArgument.SetTryer(Tryer<float&>::Unowned([answer](float&) { return answer; }));
        }
        EXPECT_EQ(plain.Try(), c.plainResult) << c.what;
        EXPECT_EQ(plainHeard, c.plainResult ? 1 : 0) << c.what;
        EXPECT_EQ(withArgument.Try(2.5f), c.withArgumentResult) << c.what;
        EXPECT_EQ(heard, c.withArgumentResult ? std::vector<float>{2.5f} : std::vector<float>{}) << c.what;
    }
}

struct Record {
    float delta;
};

TEST(Attempt, TheTryerMayChangeTheArgumentAndListenersAndCallerSeeIt) {
    Attempt<Record> attempt;
    attempt.SetTryer(Tryer<Record&>::Unowned([](Record& r) {
        r.delta *= 0.5f;
        return true;
    }));
    float heard = 0.f;
    attempt.AddListener(Callback<Record>::Unowned([&](const Record& r) { heard = r.delta; }));

    // The tryer halves the value before the listener runs, so -40 is heard as -20, and the
    // caller's own variable holds -20 too.
    Record mine{-40.f};
    EXPECT_TRUE(attempt.Try(mine));
    EXPECT_FLOAT_EQ(heard, -20.f);
    EXPECT_FLOAT_EQ(mine.delta, -20.f) << "a modifiable variable is passed through";

    const Record fixed{-40.f};
    EXPECT_TRUE(attempt.Try(fixed));
    EXPECT_FLOAT_EQ(heard, -20.f);
    // A temporary is accepted as well, although the tryer takes a modifiable reference: -10 is
    // heard as -5.
    EXPECT_TRUE(attempt.Try(Record{-10.f}));
    EXPECT_FLOAT_EQ(heard, -5.f);
}

TEST(Attempt, TwoArgumentsReachTryerAndListeners) {
    Attempt<std::string, bool> attempt;
    EXPECT_FALSE(attempt.Try(std::string("axe"), true)) << "fails without a tryer";
    std::vector<std::string> log;
    attempt.SetTryer(Tryer<std::string&, bool&>::Unowned([&](std::string& item, bool& instantly) {
        log.push_back("try " + item + (instantly ? " now" : ""));
        return item != "rock";
    }));
    attempt.AddListener(Callback<std::string, bool>::Unowned([&](const std::string& item, bool instantly) {
        log.push_back("heard " + item + (instantly ? " now" : ""));
    }));
    EXPECT_TRUE(attempt.Try(std::string("axe"), true));
    EXPECT_FALSE(attempt.Try("rock", false));
    EXPECT_EQ(log, (std::vector<std::string>{"try axe now", "heard axe now", "try rock"}));
}

class Gate : public Component {
public:
    bool Refuse() { return false; }
};

TEST(Attempt, ATryerWhoseOwnerIsDestroyedCountsAsNone) {
    TestDevice device;
    Gate& gate = device.scene().CreateObject("gate").AddComponent<Gate>();
    Attempt<> plain;
    Attempt<int> withArgument;
    // The two tryers answer the opposite of what their attempt does without one. Both results
    // therefore flip once the gate is gone, which shows that the tryers were dropped and not just
    // still answering.
    plain.SetTryer({gate, &Gate::Refuse});
    withArgument.SetTryer(Tryer<int&>(gate, [](int&) { return true; }));
    EXPECT_FALSE(plain.Try());
    EXPECT_TRUE(withArgument.Try(1));

    device.app.Destroy(gate);
    device.Frame();
    EXPECT_FALSE(plain.HasTryer());
    EXPECT_TRUE(plain.Try()) << "a plain attempt without a tryer succeeds";
    EXPECT_FALSE(withArgument.Try(1)) << "an attempt with an argument and no tryer fails";
}

TEST(Attempt, SetTryerReplacesAndAnEmptyOneClears) {
    Attempt<> attempt;
    attempt.SetTryer(Tryer<>::Unowned([] { return false; }));
    attempt.SetTryer(Tryer<>::Unowned([] { return true; }));
    EXPECT_TRUE(attempt.Try());
    attempt.SetTryer(Tryer<>::Unowned([] { return false; }));
    EXPECT_FALSE(attempt.Try());
    attempt.SetTryer({});
    EXPECT_TRUE(attempt.Try());
}

TEST(Attempt, ATryerMayReplaceItselfWhileItRuns) {
    Attempt<> attempt;
    auto text = std::string("first answer");
    std::string said;
    // text is captured by value and lives inside the closure that the inner SetTryer replaces.
    // Freeing that closure at once would leave the next line reading a destroyed string. The
    // replacement answers from the next Try on.
    attempt.SetTryer(Tryer<>::Unowned([&, text] {
        attempt.SetTryer(Tryer<>::Unowned([] { return false; }));
        said = text; // its own closure is still alive
        return true;
    }));
    EXPECT_TRUE(attempt.Try());
    EXPECT_EQ(said, "first answer");
    EXPECT_FALSE(attempt.Try());
}

} // namespace
} // namespace ew::game
