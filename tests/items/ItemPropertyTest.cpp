/*
 * Checks item property values on their own: the number kinds and their ranges, their text form,
 * writing by kind, cloning and kind names. A value has an authored kind that stays fixed while
 * SetValue picks the field to write; the payload must match that pick, and a flag decides whether
 * Changed is sent. Listeners are tied to a life object that the tests keep while they count.
 */
#include "engine/base/Random.h"
#include "game/items/ItemProperty.h"

#include <gtest/gtest.h>

#include <memory>

namespace ew::game {
namespace {

namespace IP = ItemProperty;
using IP::Type;

// Both life and counter must outlive the changes to be counted: life keeps the callback alive, and
// the lambda writes to counter by reference.
int CountChanged(IP::Value& value, const std::shared_ptr<char>& life, int& counter) {
    value.Changed.AddListener(Callback<IP::Value&>(life, [&counter](IP::Value&) { ++counter; }));
    return counter;
}

TEST(ItemProperty, RangesClampTheirCurrentValue) {
    IP::IntRange magazine(0, 0, 10);
    magazine.SetCurrent(15);
    EXPECT_EQ(magazine.Current(), 10);
    EXPECT_FLOAT_EQ(magazine.Ratio(), 1.f);
    magazine.SetCurrent(-3);
    EXPECT_EQ(magazine.Current(), 0);
    EXPECT_EQ(IP::IntRange(15, 0, 10).Current(), 10) << "construction clamps too";

    IP::FloatRange heat(5.f, 1.f, 4.f);
    EXPECT_FLOAT_EQ(heat.Current(), 4.f);
    heat.SetCurrent(2.f);
    // The ratio is current / maximum and leaves the minimum out: 2 / 4 = 0.5, not (2 - 1) / (4 -
    // 1).
    EXPECT_FLOAT_EQ(heat.Ratio(), 0.5f);
}

TEST(ItemProperty, RatiosUseFloatDivision) {
    // Whole-number division would give 0 here.
    EXPECT_FLOAT_EQ((IP::Int{1, 3}).Ratio(), 1.f / 3.f);
    EXPECT_FLOAT_EQ((IP::Float{40.f, 100.f}).Ratio(), 0.4f);
    EXPECT_FLOAT_EQ(IP::IntRange(3, 0, 4).Ratio(), 0.75f);
}

TEST(ItemProperty, RandomValuesStayInTheirRanges) {
    Random random(7);
    IP::RandomInt hunger{2, 5};
    IP::RandomFloat spread{-1.f, 1.f};
    bool sawMin = false, sawTop = false;
    for (int i = 0; i < 2000; ++i) {
        const int n = hunger.RandomValue(random);
        ASSERT_GE(n, 2);
        ASSERT_LT(n, 5) << "the maximum is excluded";
        // Of the possible 2, 3 and 4 both ends must turn up, which a generator stuck inside the
        // range would not manage.
        sawMin = sawMin || n == 2;
        sawTop = sawTop || n == 4;
        const float f = spread.RandomValue(random);
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 1.f);
    }
    EXPECT_TRUE(sawMin && sawTop);
    // An empty range, where the minimum equals the excluded maximum, gives the minimum.
    EXPECT_EQ((IP::RandomInt{3, 3}).RandomValue(random), 3);
}

TEST(ItemProperty, TextFormFollowsTheAuthoredKind) {
    struct Case {
        std::shared_ptr<IP::Value> value;
        std::string text;
    };
    // Plain numbers print their current value alone, ranges add the maximum, and random kinds
    // print both bounds. Sound and None print the property's name. The magazine is given 15 but
    // clamped on construction, hence 10 / 10.
    const Case cases[] = {
        {IP::Value::Make("Can Consume", true), "True"},
        {IP::Value::Make("Flag", false), "False"},
        {IP::Value::Make("Defense", IP::Int{-7, 5}), "-7"},
        {IP::Value::Make("Magazine", IP::IntRange(15, 0, 10)), "10 / 10"},
        {IP::Value::Make("Hunger Change", IP::RandomInt{5, 11}), "5 - 11"},
        {IP::Value::Make("Durability", IP::Float{87.f, 100.f}), "87"},
        {IP::Value::Make("Burn Time", IP::Float{12.5f, 15.f}), "12.5"},
        {IP::Value::Make("Heat", IP::FloatRange(0.25f, 0.f, 1.5f)), "0.25 / 1.5"},
        {IP::Value::Make("Spread", IP::RandomFloat{-0.5f, 2.f}), "-0.5 - 2"},
        {IP::Value::Make("Burn Result", std::string("Charcoal")), "Charcoal"},
        {IP::Value::MakeSound("Consume Sound", "Sounds/Eat"), "Consume Sound"},
        {IP::Value::MakeNone("Is Placeable"), "Is Placeable"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value->ToString(), c.text) << c.value->Name();
}

TEST(ItemProperty, SetValueWritesTheSelectedFieldAndNotifiesOnRequest) {
    auto value = IP::Value::Make("Durability", IP::Float{100.f, 100.f});
    auto life = std::make_shared<char>();
    int changed = 0;
    CountChanged(*value, life, changed);

    EXPECT_TRUE(value->SetValue(Type::Float, IP::Float{60.f, 100.f}, false));
    EXPECT_FLOAT_EQ(value->Float().m_Current, 60.f);
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(value->SetValue(Type::Float, IP::Float{59.f, 100.f}, true));
    EXPECT_EQ(changed, 1);

    // Another field may be written too; the kinds stay as authored.
    EXPECT_TRUE(value->SetValue(Type::Int, IP::Int{3, 4}, true));
    EXPECT_EQ(value->Int().m_Current, 3);
    // Writing the Int field does not turn the value into an Int: code that goes by the kind still
    // sees Float.
    EXPECT_EQ(value->Type(), Type::Float);
    EXPECT_EQ(value->AuthoredType(), Type::Float);
    EXPECT_EQ(changed, 2);
}

TEST(ItemProperty, SetValueRefusesAValueOfAnotherKind) {
    auto value = IP::Value::Make("Durability", IP::Float{100.f, 100.f});
    auto life = std::make_shared<char>();
    int changed = 0;
    CountChanged(*value, life, changed);
    // The kind and the payload disagree, so nothing is written and nothing is sent although send
    // is true.
    EXPECT_FALSE(value->SetValue(Type::Float, IP::Int{1, 1}, true));
    EXPECT_FALSE(value->SetValue(Type::String, true, true));
    EXPECT_FLOAT_EQ(value->Float().m_Current, 100.f);
    EXPECT_EQ(changed, 0);
}

TEST(ItemProperty, NoneDoesNothingAndSoundOnlyNotifies) {
    auto value = IP::Value::MakeSound("Consume Sound", "Sounds/Eat");
    auto life = std::make_shared<char>();
    int changed = 0;
    CountChanged(*value, life, changed);
    // The string payload must not reach the String field, which is checked at the end.
    value->SetValue(Type::None, std::string("x"), true);
    EXPECT_EQ(changed, 0) << "None sends nothing, not even with send";
    value->SetValue(Type::Sound, std::string("Sounds/Other"), true);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(value->Sound(), "Sounds/Eat") << "Sound writes no field";
    EXPECT_EQ(value->String(), "");
}

TEST(ItemProperty, CloneIsIndependentAndHasNoListeners) {
    auto original = IP::Value::Make("Magazine", IP::IntRange(8, 0, 8));
    auto life = std::make_shared<char>();
    int changed = 0;
    CountChanged(*original, life, changed);

    auto clone = original->GetClone();
    EXPECT_EQ(clone->Name(), "Magazine");
    EXPECT_EQ(clone->IntRange(), original->IntRange());
    EXPECT_EQ(clone->Changed.ListenerCount(), 0u);

    clone->SetValue(Type::IntRange, IP::IntRange(2, 0, 8), true);
    EXPECT_EQ(clone->IntRange().Current(), 2);
    EXPECT_EQ(original->IntRange().Current(), 8);
    EXPECT_EQ(changed, 0) << "the original's listeners do not hear the clone";
}

TEST(ItemProperty, KindNamesRoundTrip) {
    for (int i = 0; i <= 9; ++i) {
        // Relies on the kinds being numbered 0 to 9 without gaps.
        const auto type = static_cast<Type>(i);
        EXPECT_EQ(IP::ParseType(IP::TypeName(type)), type);
    }
    EXPECT_EQ(IP::ParseType("float"), std::nullopt) << "kind names are case-sensitive";
}

} // namespace
} // namespace ew::game
