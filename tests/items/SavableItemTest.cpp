/*
 * Checks an item instance: its stack count, its own copies of the definition's property values,
 * its formatted descriptions and its notifications. An instance built from a definition is ready
 * at once, whereas one built from saved data has to be bound to a database by OnLoad before its
 * properties can be asked for. A change to a property value travels from the value to the
 * instance's PropertyChanged and on to the holder that has the item.
 */
#include "ItemFixtures.h"
#include "testkit/TestDevice.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

namespace ew::game {
namespace {

using namespace testing;

// An empty component, needed because a saved instance can be given a reference to one.
class Restorer : public Component {};

TEST(SavableItem, ConstructionClampsTheStackToOneAndTheStackSize) {
    auto stone = MakeItem("Stone", 10);
    auto data = std::make_shared<const ItemData>(stone);
    // Each pair is the given count and the resulting one for a stack size of 10: 0 and -4 are
    // raised to 1, and 25 is cut to 10.
    const std::pair<int, int> cases[] = {{0, 1}, {-4, 1}, {1, 1}, {7, 7}, {10, 10}, {25, 10}};
    for (auto [given, expected] : cases) EXPECT_EQ(SavableItem(data, given).CurrentInStack(), expected) << given;
}

TEST(SavableItem, SettingTheStackNeverClampsAndAlwaysNotifies) {
    auto db = SmallDatabase();
    SavableItem stone(db->GetItemByName("Stone"), 5);
    auto life = std::make_shared<char>();
    int sent = 0;
    stone.StackChanged.AddListener(Callback<>(life, [&] { ++sent; }));
    // The count is 5 already, yet setting it notifies; together with the next call that makes two.
    // The 40 is kept although Stone stacks to 10, so a caller that needs the limit must apply it
    // first.
    stone.SetCurrentInStack(5);
    stone.SetCurrentInStack(40);
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(stone.CurrentInStack(), 40);
    EXPECT_EQ(stone.Id(), 0);
    EXPECT_EQ(stone.Name(), "Stone");
    EXPECT_TRUE(stone.Initialized());
}

TEST(SavableItem, PropertyValuesOfTwoInstancesAreIndependent) {
    auto db = SmallDatabase();
    auto axeData = db->GetItemByName("Axe");
    auto first = std::make_shared<SavableItem>(axeData, 1);
    auto second = std::make_shared<SavableItem>(axeData, 1);
    auto holders = MakeHolders(2);
    holders[0]->SetItem(first);
    holders[1]->SetItem(second);
    // The counters are attached after the items were placed, so that placing them is not counted
    // as an update.
    UpdateCounter firstUpdates(*holders[0]), secondUpdates(*holders[1]);

    auto life = std::make_shared<char>();
    std::string changedName;
    first->PropertyChanged.AddListener(Callback<ItemProperty::Value&>(life, [&](ItemProperty::Value& v) { changedName = v.Name(); }));

    // The first number is the current value and the second the default one, so this axe goes from
    // 100 to 40 while its maximum stays.
    first->GetPropertyValue("Durability")->SetValue(ItemProperty::Type::Float, ItemProperty::Float{40.f, 100.f}, true);
    EXPECT_FLOAT_EQ(DurabilityOf(*first), 40.f);
    EXPECT_FLOAT_EQ(DurabilityOf(*second), 100.f);
    EXPECT_FLOAT_EQ(axeData->PropertyValues()[0]->Float().m_Current, 100.f) << "the definition is untouched";
    EXPECT_EQ(changedName, "Durability");
    EXPECT_EQ(firstUpdates.count, 1);
    EXPECT_EQ(secondUpdates.count, 0) << "only the holder of the changed axe is told";
}

TEST(SavableItem, CustomPropertyValuesAreClonedNotShared) {
    auto db = SmallDatabase();
    ItemProperty::PropertyValueList custom{Durability(12)};
    SavableItem axe(db->GetItemByName("Axe"), 1, &custom);
    EXPECT_FLOAT_EQ(DurabilityOf(axe), 12.f);
    // Compares the pointers: equal numbers would not show that the instance has a value object of
    // its own.
    EXPECT_NE(axe.GetPropertyValue("Durability"), custom[0]);
    // Changes the caller's value after construction. With a shared object the axe would now read
    // 3.
    custom[0]->Float().m_Current = 3.f;
    EXPECT_FLOAT_EQ(DurabilityOf(axe), 12.f);
}

TEST(SavableItem, PropertyQueries) {
    auto db = SmallDatabase();
    SavableItem helmet(db->GetItemByName("Helmet"), 1);
    EXPECT_TRUE(helmet.HasProperty("Defense"));
    EXPECT_FALSE(helmet.HasProperty("defense"));
    std::shared_ptr<ItemProperty::Value> value;
    EXPECT_TRUE(helmet.FindPropertyValue("Durability", value));
    EXPECT_FLOAT_EQ(value->Float().m_Current, 50.f);
    // value still points to the durability found above, so this also shows that a failed search
    // resets it to null.
    EXPECT_FALSE(helmet.FindPropertyValue("Magazine", value));
    EXPECT_EQ(value, nullptr);
}

TEST(SavableItem, DescriptionsFormatThePropertyValues) {
    Log log("test");
    log.SetConsole(false);
    LogCapture capture(log);
    ItemData data = MakeItem("Helmet", 1, {Defense(3), Durability(50)});
    // The numbers in braces are places in the property list: {0} is the defense and {1} the
    // durability. There is no third property for {2}, and the last line lacks its closing brace.
    data.m_Descriptions = {"Defense {0}, durability {1}", "No placeholders", "Broken {2}", "Unclosed {0"};
    SavableItem helmet(std::make_shared<const ItemData>(data), 1);

    EXPECT_EQ(helmet.GetDescription(0, log), "Defense 3, durability 50");
    EXPECT_EQ(helmet.GetDescription(1, log), "No placeholders");
    // A line number outside the list, below or above, gives an empty text and is no error, unlike
    // a line that cannot be formatted.
    EXPECT_EQ(helmet.GetDescription(-1, log), "");
    EXPECT_EQ(helmet.GetDescription(4, log), "");
    EXPECT_TRUE(capture.Lines().empty());

    const std::string error = "[SavableItem] - You tried to access a property through the item description, but the "
                              "property doesn't exist. The item name is: Helmet";
    EXPECT_EQ(helmet.GetDescription(2, log), "");
    EXPECT_TRUE(capture.Contains(LogLevel::Error, error));
    capture.Clear();
    EXPECT_EQ(helmet.GetDescription(3, log), "");
    EXPECT_TRUE(capture.Contains(LogLevel::Error, error));
}

TEST(SavableItem, ADescriptionAskingForAHugeFieldIsRefusedNotAllocated) {
    Log log("test");
    log.SetConsole(false);
    LogCapture capture(log);
    ItemData data = MakeItem("Helmet", 1, {Defense(3)});
    data.m_Descriptions = {"Defense {0:>5}", "{:>2147483647}", "{0:<99999}x", "{0:.{0}}", "{{0:>2147483647}}"};
    SavableItem helmet(std::make_shared<const ItemData>(data), 1);

    EXPECT_EQ(helmet.GetDescription(0, log), "Defense     3"); // a modest width still works
    EXPECT_EQ(helmet.GetDescription(4, log), "{0:>2147483647}"); // escaped braces are text
    EXPECT_TRUE(capture.Lines().empty());
    for (int line : {1, 2}) {
        SCOPED_TRACE(data.m_Descriptions[line]);
        capture.Clear();
        EXPECT_EQ(helmet.GetDescription(line, log), "");
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "[SavableItem] - The description line " + std::to_string(line) +
                                                          " of Helmet asks for a field wider than 256 characters; it is not shown."));
    }
    capture.Clear();
    EXPECT_EQ(helmet.GetDescription(3, log), ""); // a width taken from a text value
    // Checks that the refusal is logged, but not its wording.
    EXPECT_FALSE(capture.Lines().empty());
}

TEST(SavableItem, RemoveListenersSilencesPropertyChanges) {
    auto db = SmallDatabase();
    SavableItem axe(db->GetItemByName("Axe"), 1);
    auto life = std::make_shared<char>();
    int changed = 0;
    axe.PropertyChanged.AddListener(Callback<ItemProperty::Value&>(life, [&](ItemProperty::Value&) { ++changed; }));
    // Taken before RemoveListeners, so that the same value object can be changed before and after
    // it.
    auto durability = axe.GetPropertyValue("Durability");
    durability->SetValue(ItemProperty::Type::Float, ItemProperty::Float{9.f, 100.f}, true);
    axe.RemoveListeners();
    durability->SetValue(ItemProperty::Type::Float, ItemProperty::Float{8.f, 100.f}, true);
    EXPECT_EQ(changed, 1);
    // The instance's own listener on the value must be gone too, not merely the one added to
    // PropertyChanged.
    EXPECT_EQ(durability->Changed.ListenerCount(), 0u);
}

TEST(SavableItem, APropertyValueMayOutliveItsInstance) {
    auto db = SmallDatabase();
    auto axe = std::make_shared<SavableItem>(db->GetItemByName("Axe"), 1);
    auto durability = axe->GetPropertyValue("Durability"); // as a held weapon keeps it
    axe.reset();
    // The axe is destroyed by now. If the value still called into it, this would use freed memory.
    EXPECT_TRUE(durability->SetValue(ItemProperty::Type::Float, ItemProperty::Float{1.f, 100.f}, true));
}

TEST(SavableItem, ARestoredInstanceIsBoundByOnLoad) {
    testkit::TestDevice device;
    auto& restorer = device.scene().CreateObject("restorer").AddComponent<Restorer>();
    auto db = SmallDatabase();
    // The saved data holds the id, name, count and property values. The durability of 33 differs
    // from the definition's 100, which tells later whether OnLoad kept it.
    SavableItem::Saved saved{2, "Axe", 1, {Durability(33)}};
    SavableItem axe(saved, Ref<Component>(&restorer));
    EXPECT_FALSE(axe.Initialized());
    EXPECT_FALSE(axe.HasProperty("Durability"));
    EXPECT_EQ(axe.GetPropertyValue("Durability"), nullptr);
    // HasProperty and GetPropertyValue each log once when asked too early, which makes two.
    EXPECT_EQ(device.log.Count("[SavableItem] - This SavableItem is not initialized, probably it was loaded and not "
                               "initialized! (call OnLoad() after loading / deserializing)."),
              2);

    // A failed OnLoad leaves the instance as it was, so the call with a real database further down
    // can still bind it.
    axe.OnLoad(nullptr, device.app.GetLog());
    EXPECT_TRUE(device.log.Contains(LogLevel::Error, "[SavableItem] - This item couldn't be initialized and will not "
                                                     "function properly. The item database provided is null!"));
    EXPECT_FALSE(axe.Initialized());

    axe.OnLoad(db.get(), device.app.GetLog());
    ASSERT_TRUE(axe.Initialized());
    EXPECT_EQ(axe.ItemData(), db->GetItemByName("Axe"));
    EXPECT_FLOAT_EQ(DurabilityOf(axe), 33.f) << "the restored values are kept";
    EXPECT_NE(axe.GetPropertyValue("Durability"), saved.propertyValues[0]) << "as the instance's own copies";

    int changed = 0;
    auto life = std::make_shared<char>();
    axe.PropertyChanged.AddListener(Callback<ItemProperty::Value&>(life, [&](ItemProperty::Value&) { ++changed; }));
    // Binds a second time on purpose. If that added another listener to the value, the one change
    // below would be counted twice.
    axe.OnLoad(db.get(), device.app.GetLog());
    axe.GetPropertyValue("Durability")->SetValue(ItemProperty::Type::Float, ItemProperty::Float{1.f, 100.f}, true);
    EXPECT_EQ(changed, 1) << "listening again never doubles the listener";
}

TEST(SavableItem, OnLoadWithAnUnknownIdNamesTheItem) {
    Log log("test");
    log.SetConsole(false);
    LogCapture capture(log);
    auto db = SmallDatabase();
    // Neither the id nor the name is in the database. The message takes the name from the saved
    // data, as there is no definition to supply it.
    SavableItem ghost(SavableItem::Saved{99, "Ghost Axe", 1, {}});
    ghost.OnLoad(db.get(), log);
    EXPECT_FALSE(ghost.Initialized());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "[SavableItem] - This item couldn't be initialized and will not "
                                                  "function properly. No item with the name Ghost Axe was found in "
                                                  "the database!"));
}

} // namespace
} // namespace ew::game
