// The authored item database: it loads, and it holds what the rest of the game reads.
#include "content/items/ItemContent.h"
#include "engine/base/Log.h"
#include "game/items/SavableItem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace ew::game {
namespace {

namespace IP = ItemProperty;

// Loads the authored database anew for each test and records what the load writes to the log.
class ItemContent : public ::testing::Test {
protected:
    ItemContent() {
        log.SetConsole(false);
        db = content::LoadItemDatabase(log);
    }
    // Collects the items in category order. An unused property gives an empty list, and a loop
    // over it checks nothing, which is why some tests also ask that the list is not empty.
    std::vector<std::shared_ptr<const ItemData>> With(std::string_view property) const {
        std::vector<std::shared_ptr<const ItemData>> items;
        for (const auto& category : db->Categories())
            for (const auto& item : category.Items())
                if (item->HasProperty(property)) items.push_back(item);
        return items;
    }
    // Points into the database, so the result is valid only while db lives; null if no category
    // has the name.
    const ItemCategory* Category(std::string_view name) const {
        for (const auto& category : db->Categories())
            if (category.Name() == name) return &category;
        return nullptr;
    }
    // Members are set up in the order written and before the constructor body runs: the capture
    // needs the log, and both must exist before the database is loaded, or its messages would be
    // missed.
    Log log{"test"};
    LogCapture capture{log};
    // Null if the load failed. An ASSERT must come before the first use, since an EXPECT would let
    // the test run on into the null pointer.
    std::shared_ptr<ItemDatabase> db;
};

TEST_F(ItemContent, LoadsWithoutErrors) {
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(capture.Lines().empty());
    // Ids count from 0, so id 23, which is looked up below, needs at least 24 items.
    EXPECT_GT(db->GetItemCount(), 23);
}

TEST_F(ItemContent, TheBuiltInCopyMatchesTheFile) {
    // Binary mode keeps line endings as they are, since the two texts are compared byte for byte.
    std::ifstream file(content::ItemsJsonPath(), std::ios::binary);
    ASSERT_TRUE(file) << content::ItemsJsonPath();
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), content::ItemsJsonText()) << "re-run the configure step";
}

TEST_F(ItemContent, ItemTwentyThreeIsTheStartingTool) {
    ASSERT_NE(db, nullptr);
    // Ids are positions in the database, so adding or removing an item ahead of this one shifts it
    // and fails the test.
    auto start = db->GetItemById(23);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Name(), "Stone Axe");
    EXPECT_EQ(start->Category(), "Tools");
    EXPECT_TRUE(start->HasProperty("Durability"));
    EXPECT_FALSE(start->WorldObject().empty());
    EXPECT_FALSE(start->IsBuildable());
}

TEST_F(ItemContent, ThePropertiesTheGameReadsHaveTheirKinds) {
    ASSERT_NE(db, nullptr);
    const IP::Definition expected[] = {
        {"Durability", IP::Type::Float},      {"Defense", IP::Type::Int},
        {"Health Change", IP::Type::RandomInt}, {"Hunger Change", IP::Type::RandomInt},
        {"Thirst Change", IP::Type::RandomInt}, {"Consume Sound", IP::Type::Sound},
        {"Fuel Time", IP::Type::Float},       {"Burn Time", IP::Type::Float},
        {"Burn Result", IP::Type::String},    {"Magazine", IP::Type::IntRange},
    };
    const auto& declared = db->ItemProperties();
    // Compares name and kind together: a property declared under the right name with another kind
    // is not found.
    for (const auto& definition : expected)
        EXPECT_NE(std::find(declared.begin(), declared.end(), definition), declared.end()) << definition.m_Name;
    for (const char* flag : {"Allows Building", "Is Placeable", "Disable Underwear", "Can Consume", "Can Dismantle"})
        EXPECT_FALSE(With(flag).empty()) << flag;
}

TEST_F(ItemContent, EveryKindOfItemIsThere) {
    ASSERT_NE(db, nullptr);
    for (const char* name : {"Wood", "Stone", "Stick", "Iron Ore", "Iron Ingot", "Cloth", "Rope", "Stone Axe",
                             "Stone Pickaxe", "Wooden Club", "Arrow", "Pistol Bullet", "Building Plan"})
        EXPECT_NE(db->GetItemByName(name), nullptr) << name;
    for (const char* category : {"Bow", "Throwable", "Gun"}) {
        ASSERT_NE(Category(category), nullptr) << category;
        EXPECT_FALSE(Category(category)->Items().empty()) << category;
        for (const auto& weapon : Category(category)->Items()) EXPECT_TRUE(weapon->HasProperty("Durability"));
    }
    for (const auto& gun : Category("Gun")->Items()) EXPECT_TRUE(gun->HasProperty("Magazine")) << gun->Name();
    for (const char* name : {"Storage Box", "Campfire", "Furnace", "Anvil", "Sleeping Bag"}) {
        auto placeable = db->GetItemByName(name);
        ASSERT_NE(placeable, nullptr) << name;
        EXPECT_TRUE(placeable->HasProperty("Is Placeable")) << name;
        EXPECT_TRUE(placeable->IsBuildable()) << name << ": placed, never dropped";
    }
    EXPECT_TRUE(db->GetItemByName("Building Plan")->HasProperty("Allows Building"));
}

TEST_F(ItemContent, PropertiesAreConsistentWithWhatReadsThem) {
    ASSERT_NE(db, nullptr);
    for (const auto& burnable : With("Burn Time")) {
        auto result = IP::FindByName(burnable->PropertyValues(), "Burn Result");
        ASSERT_NE(result, nullptr) << burnable->Name();
        EXPECT_NE(db->GetItemByName(result->String()), nullptr) << burnable->Name() << " burns into " << result->String();
    }
    for (const auto& food : With("Can Consume")) {
        EXPECT_TRUE(food->HasProperty("Health Change") || food->HasProperty("Hunger Change") ||
                    food->HasProperty("Thirst Change"))
            << food->Name();
    }
    for (const auto& item : With("Can Dismantle")) {
        EXPECT_TRUE(item->Recipe() && !item->Recipe()->RequiredItems().empty()) << item->Name();
        EXPECT_TRUE(item->HasProperty("Durability")) << item->Name();
    }
    // Worn armour loses durability with each hit, so armour without that property would have
    // nothing to wear down.
    for (const auto& armour : With("Defense")) EXPECT_TRUE(armour->HasProperty("Durability")) << armour->Name();
    EXPECT_FALSE(With("Fuel Time").empty());
    for (const auto& durable : With("Durability")) {
        const auto& d = IP::FindByName(durable->PropertyValues(), "Durability")->Float();
        // A worn piece breaks at 0, so the default must lie above it.
        EXPECT_GT(d.m_Default, 0.f) << durable->Name();
        EXPECT_EQ(d.m_Current, d.m_Default) << durable->Name() << " starts whole";
    }
}

TEST_F(ItemContent, CraftingAndShopEntriesAreUsable) {
    ASSERT_NE(db, nullptr);
    int craftable = 0, offered = 0;
    for (const auto& category : db->Categories()) {
        for (const auto& item : category.Items()) {
            // Holds in both directions: a craftable item without a recipe fails, and so does a
            // recipe on an item not marked craftable.
            EXPECT_EQ(item->IsCraftable(), item->Recipe().has_value()) << item->Name();
            if (item->IsCraftable()) ++craftable;
            // A shop entry with price 0 is not counted as offered.
            if (item->Purchase() && item->Purchase()->Price() > 0) ++offered;
            if (!item->IsBuildable()) {
                EXPECT_FALSE(item->WorldObject().empty()) << item->Name() << " can be dropped";
            }
        }
    }
    EXPECT_GT(craftable, 10);
    EXPECT_GT(offered, 3);
}

TEST_F(ItemContent, EveryDescriptionFormats) {
    ASSERT_NE(db, nullptr);
    for (const auto& category : db->Categories()) {
        for (const auto& data : category.Items()) {
            SavableItem item(data, 1);
            for (int line = 0; line < static_cast<int>(data->Descriptions().size()); ++line) {
                const std::string text = item.GetDescription(line, log);
                EXPECT_FALSE(text.empty()) << data->Name() << " line " << line;
                // A brace left in the text means that a placeholder such as {0} was not replaced
                // by a value.
                EXPECT_EQ(text.find('{'), std::string::npos) << text;
            }
        }
    }
    // The capture has run since before the load, so this covers loading and formatting alike.
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(ItemContent, EachDeviceGetsItsOwnDatabase) {
    Log other("other");
    other.SetConsole(false);
    auto second = content::LoadItemDatabase(other);
    ASSERT_NE(second, nullptr);
    // Compares addresses, not contents: the two loads must share neither the item nor its property
    // objects, or a change made through one database would show in the other. The index 0 on the
    // next line relies on item 23 having a property.
    EXPECT_NE(second->GetItemById(23), db->GetItemById(23));
    EXPECT_NE(second->GetItemById(23)->PropertyValues()[0], db->GetItemById(23)->PropertyValues()[0]);
}

} // namespace
} // namespace ew::game
