/*
 * Checks Value, the holder of a current and a last value that hubs are built from: when a set
 * notifies, what listeners read at that moment, how a filter steps in, and how null handles
 * compare. Watch records the notifications, and tests attach it after any setup that shouldn't
 * count. The typed tests at the end run the same steps over shared pointers, raw pointers and
 * component references, with HandleCase supplying two distinct live handles of each kind.
 */
#include "game/core/Value.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ew::game {
namespace {

using testkit::TestDevice;

// Counts change notifications and what the value read at each of them.
template <typename T>
struct Watch {
    // The listener captures this object's address and is never removed, so a Watch must stay where
    // it was built and the value must not be set after it is gone. Tests declare it after its
    // value. Inside the lambda, this->value names the member, as the constructor's parameter has
    // the same name.
    explicit Watch(Value<T>& value) : value(value) {
        value.AddChangeListener(Callback<>::Unowned([this] {
            seen.push_back(this->value.Get());
            seenLast.push_back(this->value.GetLastValue());
        }));
    }
    Value<T>& value;
    std::vector<T> seen, seenLast;
};

// Lets the rows of the case table choose a setter: Set, SetAndForceUpdate or SetAndDontUpdate.
enum class SetKind { Set, Force, DontUpdate };

TEST(Value, StartsWithCurrentAndLastEqualToTheInitialValue) {
    Value<int> value(7);
    EXPECT_EQ(value.Get(), 7);
    EXPECT_EQ(value.GetLastValue(), 7);
    EXPECT_TRUE(value.Is(7));
    EXPECT_FALSE(value.Is(8));
}

// Each setter is tried with a changed and an equal value. For "Set, equal", Set(3) on current 3
// and last 1 moves the last value to 3, leaves the current one at 3 and notifies nobody. Starting
// with last 1 is what makes that move visible.
TEST(Value, EachSetStoresTheLastValueAndNotifiesAsItsKindSays) {
    struct Case {
        const char* what;
        SetKind kind;
        int newValue;
        size_t notifications;
    };
    const Case cases[] = {
        {"Set, changed", SetKind::Set, 5, 1},
        {"Set, equal", SetKind::Set, 3, 0},
        {"SetAndForceUpdate, changed", SetKind::Force, 5, 1},
        {"SetAndForceUpdate, equal", SetKind::Force, 3, 1},
        {"SetAndDontUpdate, changed", SetKind::DontUpdate, 5, 0},
        {"SetAndDontUpdate, equal", SetKind::DontUpdate, 3, 0},
    };
    for (const Case& c : cases) {
        Value<int> value(1);
        value.SetAndDontUpdate(3); // last 1, current 3
        Watch<int> watch(value);
        switch (c.kind) {
        case SetKind::Set: value.Set(c.newValue); break;
        case SetKind::Force: value.SetAndForceUpdate(c.newValue); break;
        case SetKind::DontUpdate: value.SetAndDontUpdate(c.newValue); break;
        }
        EXPECT_EQ(value.Get(), c.newValue) << c.what;
        EXPECT_EQ(value.GetLastValue(), 3) << c.what << ": the last value moves on even when equal";
        // An assertion that ends the test, because seen[0] is read next and would be out of range
        // if no notification had come.
        ASSERT_EQ(watch.seen.size(), c.notifications) << c.what;
        if (c.notifications) {
            EXPECT_EQ(watch.seen[0], c.newValue) << c.what << ": listeners read the new value";
            EXPECT_EQ(watch.seenLast[0], 3) << c.what;
        }
    }
}

TEST(Value, ListenersRunInOrderOnceEachPerChange) {
    Value<float> value(0.f);
    std::vector<std::string> order;
    // Kept in a variable because the same callback is handed to RemoveChangeListener later.
    Callback<> first = Callback<>::Unowned([&] { order.push_back("first"); });
    value.AddChangeListener(first);
    value.AddChangeListener(Callback<>::Unowned([&] { order.push_back("second"); }));
    value.Set(1.f);
    value.Set(1.f);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(value.RemoveChangeListener(first));
    value.Set(2.f);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "second"}));
}

// The filter caps values at 100 and notes what it was asked. Set(500) asks with 10 and 500 and
// stores 100, which notifies. Set(100) asks with 100 and 100 and changes nothing.
// SetAndDontUpdate(7) asks too, but stays silent, so just one notification is seen.
TEST(Value, FilterTransformsEverySetAndSeesTheLastValue) {
    Value<int> value(10);
    std::vector<std::pair<int, int>> asked;
    value.SetFilter(Value<int>::Filter::Unowned([&](const int& last, const int& next) {
        asked.emplace_back(last, next);
        return next > 100 ? 100 : next;
    }));
    Watch<int> watch(value);

    value.Set(500);
    EXPECT_EQ(value.Get(), 100);
    value.Set(100); // filtered value equals the last one
    value.SetAndDontUpdate(7);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{10, 500}, {100, 100}, {100, 7}}));
    EXPECT_EQ(watch.seen, (std::vector<int>{100})) << "the comparison uses the filtered value";

    // An empty filter takes the cap away, so 500 is now stored as it is.
    value.SetFilter({});
    value.Set(500);
    EXPECT_EQ(value.Get(), 500);
}

// The value outlives the component that owns the filter. While the owner lives, 2 is stored as 4;
// after it is destroyed, 2 stays 2, so the filter is skipped rather than called with a dead owner.
TEST(Value, FilterOfADestroyedComponentIsDropped) {
    TestDevice device;
    auto& owner = device.scene().CreateObject("owner").AddComponent<Component>();
    Value<int> value(0);
    value.SetFilter(Value<int>::Filter(owner, [](const int&, const int& next) { return next * 2; }));
    value.Set(2);
    EXPECT_EQ(value.Get(), 4);
    device.app.Destroy(owner);
    device.Frame();
    value.Set(2);
    EXPECT_EQ(value.Get(), 2);
}

// Of the three sets only the middle one differs from the value before it, hence one notification.
TEST(Value, VectorsCompareByValue) {
    Value<Vector3> value(Vector3(0.f));
    Watch<Vector3> watch(value);
    value.Set(Vector3(0.f));
    value.Set(Vector3(1.f, 0.f, 0.f));
    value.Set(Vector3(1.f, 0.f, 0.f));
    EXPECT_EQ(watch.seen.size(), 1u);
    EXPECT_TRUE(value.Is(Vector3(1.f, 0.f, 0.f)));
}

// Handles: a null current value "is" nothing, and a null last value always counts as a change.
struct Thing {
    int id = 0;
};
class ThingComponent : public Component {};

// Declared without a body, so a type added to Handles without its own specialization fails to
// compile.
template <typename Handle>
struct HandleCase;

template <>
struct HandleCase<std::shared_ptr<Thing>> {
    std::shared_ptr<Thing> one = std::make_shared<Thing>(), two = std::make_shared<Thing>();
    std::shared_ptr<Thing> One() { return one; }
    std::shared_ptr<Thing> Two() { return two; }
};

template <>
struct HandleCase<Thing*> {
    // The handles point into this object, so they are good only as long as it lives.
    Thing one, two;
    Thing* One() { return &one; }
    Thing* Two() { return &two; }
};

template <>
struct HandleCase<Ref<ThingComponent>> {
    // Must stay above the two references, whose initializers create objects in its scene.
    TestDevice device;
    ThingComponent& one = device.scene().CreateObject("one").AddComponent<ThingComponent>();
    ThingComponent& two = device.scene().CreateObject("two").AddComponent<ThingComponent>();
    Ref<ThingComponent> One() { return Ref<ThingComponent>(one); }
    Ref<ThingComponent> Two() { return Ref<ThingComponent>(two); }
    // Leaves the member one referring to a destroyed component, so handles to it have to be taken
    // with One() beforehand.
    void KillOne() {
        device.app.Destroy(one);
        device.Frame();
    }
};

template <typename Handle>
class HandleValue : public ::testing::Test {
protected:
    HandleCase<Handle> handles;
};

using Handles = ::testing::Types<std::shared_ptr<Thing>, Thing*, Ref<ThingComponent>>;
TYPED_TEST_SUITE(HandleValue, Handles);

// The notification total runs 1, 2, 2, 3, 4: null to null, null to one, one to one, one to two,
// two to null. Only the repeated non-null handle is silent. TypeParam{} gives a null handle for
// raw pointers too, as the empty braces zero them.
TYPED_TEST(HandleValue, NullIsNeverEqualAndNullToAnythingNotifies) {
    Value<TypeParam> value{TypeParam{}};
    Watch<TypeParam> watch(value);
    EXPECT_FALSE(value.Is(TypeParam{})) << "a null current value is never equal, not even to null";

    value.Set(TypeParam{});
    EXPECT_EQ(watch.seen.size(), 1u) << "null to null notifies";

    // The this-> is required: the fixture is a base class that depends on the type parameter, so a
    // bare name wouldn't be looked up there.
    value.Set(this->handles.One());
    EXPECT_EQ(watch.seen.size(), 2u);
    EXPECT_TRUE(value.Is(this->handles.One()));
    EXPECT_FALSE(value.Is(this->handles.Two()));

    value.Set(this->handles.One());
    EXPECT_EQ(watch.seen.size(), 2u) << "the same non-null handle is no change";
    value.Set(this->handles.Two());
    EXPECT_EQ(watch.seen.size(), 3u);
    value.Set(TypeParam{});
    EXPECT_EQ(watch.seen.size(), 4u) << "non-null to null is a change";
}

// The reference was live when stored, and nothing sets the value when its target dies, so no
// notification comes from the destruction itself. From then on the stored reference reads as none:
// it doesn't even equal the handle it was made from, and setting null counts as null to null,
// which notifies.
TEST(HandleValueRef, ADestroyedTargetCountsAsNull) {
    HandleCase<Ref<ThingComponent>> handles;
    Ref<ThingComponent> one = handles.One();
    Value<Ref<ThingComponent>> value{one};
    Watch<Ref<ThingComponent>> watch(value);
    handles.KillOne();
    EXPECT_FALSE(value.Is(Ref<ThingComponent>{}));
    EXPECT_FALSE(value.Is(one));
    value.Set(Ref<ThingComponent>{});
    EXPECT_EQ(watch.seen.size(), 1u) << "the last value reads as none, so this is a change";
}

} // namespace
} // namespace ew::game
