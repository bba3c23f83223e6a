/*
 * Exercises delegates and the lists that hold them, mostly through Message. A delegate may be
 * bound to a component or a shared object, and its entry leaves the list once that owner is gone.
 * Entries run in the order they were added, and equality decides which one a removal takes.
 * Several tests change a list while it is being called: removed entries are skipped, new ones wait
 * for the next call, and a nested call leaves the outer one intact.
 */
#include "game/core/Callback.h"
#include "game/core/Message.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ew::game {
namespace {

using testkit::TestDevice;
using Journal = std::vector<std::string>;

// A component whose member functions write into a journal the test owns.
class Ear : public Component {
public:
    Ear(Journal& journal, std::string tag) : m_Journal(&journal), m_Tag(std::move(tag)) {}
    void Hear() { m_Journal->push_back(m_Tag); }
    void HearOther() { m_Journal->push_back(m_Tag + "'"); }
    void HearText(const std::string& text) { m_Journal->push_back(m_Tag + ":" + text); }
    bool Approve() { m_Journal->push_back(m_Tag + "?"); return true; }
    // The counting callables add different amounts, here 100 against 1, 2, 3, 1000 or 10000
    // elsewhere, so the total after one call tells which of them ran.
    void Count(int& n) { n += 100; }
    void CountOther(int& n) { n += 1000; }

private:
    // Not owned: the journal has to exist for as long as the member functions can be called.
    Journal* m_Journal;
    std::string m_Tag;
};

// A plain object owned through shared_ptr.
struct PlainEar {
    explicit PlainEar(Journal& journal) : journal(&journal) {}
    void Hear() { journal->push_back("plain"); }
    Journal* journal;
    void Count(int& n) { n += 10000; }
};

void AddOne(int& n) { n += 1; }
void AddTwo(int& n) { n += 2; }

struct CallbackFixture : ::testing::Test {
    // Members are initialised in this order, which matters: the object needs the device's scene,
    // and the two ears need both the object and the journal.
    TestDevice device;
    Journal journal;
    SceneObject& object = device.scene().CreateObject("ears");
    Ear& a = object.AddComponent<Ear>(journal, "a");
    Ear& b = object.AddComponent<Ear>(journal, "b");
};

TEST_F(CallbackFixture, RunsInOrderTwiceWhenAddedTwiceAndRemovalTakesTheLastRegistration) {
    Message<> message;
    message.AddListener({a, &Ear::Hear});
    message.AddListener({b, &Ear::Hear});
    message.AddListener({a, &Ear::Hear});
    message.Send();
    EXPECT_EQ(journal, (Journal{"a", "b", "a"}));

    journal.clear();
    // A freshly built delegate matches, since object and member are compared. Of the two matching
    // entries the later one goes, which turns a, b, a into a, b.
    EXPECT_TRUE(message.RemoveListener({a, &Ear::Hear}));
    message.Send();
    EXPECT_EQ(journal, (Journal{"a", "b"})) << "the first registration of a stays in front of b";

    EXPECT_TRUE(message.RemoveListener({a, &Ear::Hear}));
    EXPECT_FALSE(message.RemoveListener({a, &Ear::Hear}));
    journal.clear();
    message.Send();
    EXPECT_EQ(journal, (Journal{"b"}));
}

TEST_F(CallbackFixture, IdentityOfEachKindOfCallable) {
    using Counter = Callback<int&>;
    auto plain = std::make_shared<PlainEar>(journal);
    // Lambdas cannot be compared by their code, so a delegate made from one equals its own copies
    // and nothing else. sameCodeAgain has the same text and still counts as different.
    Counter lambda(a, [](int& n) { n += 3; });
    Counter lambdaCopy = lambda;
    Counter sameCodeAgain(a, [](int& n) { n += 3; });

    // A row adds one delegate and then tries to remove it by means of another. If the two are
    // equal, RemoveListener returns true and leaves 0 entries; otherwise it returns false and the
    // 1 entry stays.
    struct Case {
        const char* what;
        Counter added;
        Counter removed;
        bool same;
        int sent; // what one call adds while the registration is there
    };
    const Case cases[] = {
        {"same object and member", {a, &Ear::Count}, {a, &Ear::Count}, true, 100},
        {"other object, same member", {a, &Ear::Count}, {b, &Ear::Count}, false, 100},
        {"same object, other member", {a, &Ear::Count}, {a, &Ear::CountOther}, false, 100},
        {"same plain object and member", {plain, &PlainEar::Count}, {plain, &PlainEar::Count}, true, 10000},
        {"same function", {&AddOne}, {&AddOne}, true, 1},
        {"other function", {&AddOne}, {&AddTwo}, false, 1},
        {"a copy of the lambda delegate", lambda, lambdaCopy, true, 3},
        {"another delegate made from the same code", lambda, sameCodeAgain, false, 3},
        {"member against function", {a, &Ear::Count}, {&AddOne}, false, 100},
    };
    for (const Case& c : cases) {
        Message<int&> message;
        message.AddListener(c.added);
        int n = 0;
        message.Send(n);
        EXPECT_EQ(n, c.sent) << c.what;
        EXPECT_EQ(message.RemoveListener(c.removed), c.same) << c.what;
        EXPECT_EQ(message.ListenerCount(), c.same ? 0u : 1u) << c.what;
    }
}

TEST_F(CallbackFixture, ListenerOfADestroyedComponentIsNeverCalledAgainAndIsDropped) {
    Message<std::string> message;
    message.AddListener({a, &Ear::HearText});
    message.AddListener({b, &Ear::HearText});
    // This lambda never touches a, but a is given as its owner, so it falls away together with a's
    // member listener. Of the three entries only b's is left.
    message.AddListener(Callback<std::string>(a, [this](const std::string&) { journal.push_back("a lambda"); }));

    device.app.Destroy(a);
    message.Send("before the frame ends");
    EXPECT_EQ(journal, (Journal{"a:before the frame ends", "b:before the frame ends", "a lambda"}))
        << "destruction waits for the end of the frame";

    device.Frame();
    journal.clear();
    message.Send("after");
    EXPECT_EQ(journal, (Journal{"b:after"}));
    EXPECT_EQ(message.ListenerCount(), 1u);
}

TEST_F(CallbackFixture, ListenerOnADestroyedObjectsComponentIsDropped) {
    Journal other;
    auto& child = device.scene().CreateObject("child");
    Ear& c = child.AddComponent<Ear>(other, "c");
    Message<> message;
    message.AddListener({c, &Ear::Hear});
    // Destroying the object takes its components with it, so the listener drops out although the
    // component itself was not passed to Destroy.
    device.app.Destroy(child);
    device.Frame();
    message.Send();
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(message.ListenerCount(), 0u);
}

TEST_F(CallbackFixture, PlainObjectListenerDiesWithItsLastOwner) {
    auto plain = std::make_shared<PlainEar>(journal);
    Message<> message;
    // The delegates must not keep the object alive. If they held a share of it, reset() below
    // would not end it and the second Send would add two more lines to the journal.
    message.AddListener({plain, &PlainEar::Hear});
    message.AddListener(Callback<>(plain, [this] { journal.push_back("plain lambda"); }));
    message.Send();
    plain.reset();
    message.Send();
    EXPECT_EQ(journal, (Journal{"plain", "plain lambda"}));
    EXPECT_TRUE(message.ListenerCount() == 0u);
}

TEST_F(CallbackFixture, RemovingDuringACallSkipsEntriesThatHaveNotRunYet) {
    Message<> message;
    Callback<> removeB(a, [&] {
        journal.push_back("remove b");
        message.RemoveListener({b, &Ear::Hear});
    });
    message.AddListener({a, &Ear::Hear});
    message.AddListener(removeB);
    message.AddListener({b, &Ear::Hear});
    message.Send();
    EXPECT_EQ(journal, (Journal{"a", "remove b"}));

    // Removing one that already ran leaves the rest of the call alone.
    journal.clear();
    // The list is now a, removeB, b, removeA, b's HearOther. In the next call removeB takes out b
    // before its turn, and removeA takes out a after its turn, so "a", "remove b" and "b'" are
    // written.
    message.AddListener({b, &Ear::Hear});
    Callback<> removeA(a, [&] { message.RemoveListener({a, &Ear::Hear}); });
    message.AddListener(removeA);
    message.AddListener({b, &Ear::HearOther});
    message.Send();
    EXPECT_EQ(journal, (Journal{"a", "remove b", "b'"}));
}

TEST_F(CallbackFixture, ALambdaRemovingItselfFinishesOnItsOwnCapturesAndIsGone) {
    Message<> message;
    Callback<> self;
    self = Callback<>(a, [&message, &self, this, text = std::string("still here")] {
        // From here on the closure reads its own captures after its entry has been removed and
        // self emptied. The list may therefore free a removed entry only once its call has
        // returned. The second Send finds nothing left to run.
        message.RemoveListener(self);
        self = Callback<>{}; // now the list holds the only share of this closure
        journal.push_back(text);
    });
    message.AddListener(self);
    message.Send();
    message.Send();
    EXPECT_EQ(journal, (Journal{"still here"}));
}

TEST_F(CallbackFixture, AddingDuringACallRunsFromTheNextCall) {
    Message<> message;
    bool added = false;
    message.AddListener(Callback<>(a, [&] {
        journal.push_back("adder");
        // Without the flag the second Send would add b again, and the list would grow with each
        // call.
        if (!added) {
            added = true;
            message.AddListener({b, &Ear::Hear});
        }
    }));
    message.Send();
    EXPECT_EQ(journal, (Journal{"adder"}));
    message.Send();
    EXPECT_EQ(journal, (Journal{"adder", "adder", "b"}));
}

TEST_F(CallbackFixture, ANestedCallRunsEveryoneAndKeepsTheOuterCallIntact) {
    Message<int> message;
    message.AddListener(Callback<int>(a, [&](int depth) {
        journal.push_back("first " + std::to_string(depth));
        // The check on depth ends the nesting after one level. The inner call runs both listeners
        // to the end before the outer one goes on, hence "second 1" before "second 0".
        if (depth == 0) message.Send(1);
    }));
    message.AddListener(Callback<int>(b, [&](int depth) { journal.push_back("second " + std::to_string(depth)); }));
    message.Send(0);
    EXPECT_EQ(journal, (Journal{"first 0", "first 1", "second 1", "second 0"}));
}

TEST_F(CallbackFixture, ARemovalInsideANestedCallIsSettledOnlyWhenTheOuterCallEnds) {
    Message<int> message;
    Callback<int> c(b, [&](int depth) { journal.push_back("c " + std::to_string(depth)); });
    message.AddListener(Callback<int>(a, [&](int depth) {
        journal.push_back("a " + std::to_string(depth));
        if (depth == 0) message.Send(1);
    }));
    message.AddListener(Callback<int>(a, [&](int depth) {
        journal.push_back("b " + std::to_string(depth));
        // The removal happens in the inner call, while the outer one is still inside its first
        // listener. Taking c out of the list when the inner call ends would shift entries the
        // outer call has yet to visit. Instead c is skipped in both calls, d runs once in each,
        // and three entries remain at the end.
        if (depth == 1) message.RemoveListener(c);
    }));
    message.AddListener(c);
    message.AddListener(Callback<int>(b, [&](int depth) { journal.push_back("d " + std::to_string(depth)); }));
    message.Send(0);
    EXPECT_EQ(journal, (Journal{"a 0", "a 1", "b 1", "d 1", "b 0", "d 0"}));
    EXPECT_EQ(message.ListenerCount(), 3u);
}

TEST_F(CallbackFixture, AThrowingListenerStopsThatCallOnlyAndTheListStaysUsable) {
    Message<> message;
    bool fail = true;
    Callback<> thrower(a, [&] {
        // The removal comes before the throw, so the list has to finish it although an exception
        // leaves the call. In the second Send the same removal finds nothing and does no harm.
        message.RemoveListener({b, &Ear::HearOther});
        if (fail) throw std::runtime_error("listener failed");
    });
    message.AddListener({a, &Ear::Hear});
    message.AddListener(thrower);
    message.AddListener({b, &Ear::Hear});
    message.AddListener({b, &Ear::HearOther});
    EXPECT_THROW(message.Send(), std::runtime_error);
    EXPECT_EQ(journal, (Journal{"a"}));

    fail = false;
    journal.clear();
    message.Send();
    EXPECT_EQ(journal, (Journal{"a", "b"})) << "the removal made during the failed call holds";
    EXPECT_EQ(message.ListenerCount(), 3u);
}

TEST_F(CallbackFixture, TryerListStopsAtTheFirstRefusal) {
    // The list that serves listeners also serves tryers when its signature returns bool.
    // AllApprove asks in the order of adding and stops at the first false, so b leaves no "b?" in
    // the journal.
    CallbackList<bool()> tryers;
    tryers.Add({a, &Ear::Approve});
    tryers.Add(Tryer<>(a, [&] { journal.push_back("no"); return false; }));
    tryers.Add({b, &Ear::Approve});
    EXPECT_FALSE(tryers.AllApprove());
    EXPECT_EQ(journal, (Journal{"a?", "no"}));
}

TEST(Callback, EmptyDelegatesAreIgnored) {
    Message<> message;
    message.AddListener(Callback<>{});
    // The cast gives nullptr the type of a function pointer, so that a null function is tested as
    // a second kind of empty delegate.
    message.AddListener(Callback<>(static_cast<void (*)()>(nullptr)));
    EXPECT_EQ(message.ListenerCount(), 0u);
    EXPECT_FALSE(message.RemoveListener(Callback<>{}));
    message.Send();
}

} // namespace
} // namespace ew::game
