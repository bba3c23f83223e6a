/*
 * Checks the item database in two layers: first built directly from category drafts, then parsed
 * from JSON text. Building gives the items their ids and categories from their positions, and
 * lookups answer with a return value plus an out parameter. Parsing fills in defaults for absent
 * fields and refuses bad input with a null result and an error text that says where or why. The
 * refusals are tables of input and expected fragment, so another one is covered by adding a row.
 */
#include "ItemFixtures.h"
#include "game/items/ItemDatabaseJson.h"

#include <gtest/gtest.h>

namespace ew::game {
namespace {

using testing::MakeItem;

// Builds two categories of three and two items. No ids or category names are set on the items
// here; the database constructor assigns both, which the tests below rely on. D is the one item
// with a recipe: duration 4, two of A.
ItemDatabase ThreeAndTwo() {
    std::vector<ItemDatabase::CategoryDraft> categories(2);
    categories[0].name = "First";
    categories[0].items = {MakeItem("A", 1), MakeItem("B", 1), MakeItem("C", 1)};
    categories[1].name = "Second";
    categories[1].items = {MakeItem("D", 1), MakeItem("E", 1)};
    categories[1].items[0].m_Recipe = Recipe{4, {{"A", 2}}};
    return ItemDatabase(std::move(categories));
}

TEST(ItemDatabase, IdsArePositionsInDatabaseOrder) {
    const ItemDatabase db = ThreeAndTwo();
    ASSERT_EQ(db.GetItemCount(), 5);
    const std::pair<const char*, const char*> expected[] = {
        {"A", "First"}, {"B", "First"}, {"C", "First"}, {"D", "Second"}, {"E", "Second"}};
    for (int id = 0; id < 5; ++id) {
        std::shared_ptr<const ItemData> item;
        ASSERT_TRUE(db.FindItemById(id, item));
        EXPECT_EQ(item->m_Id, id);
        EXPECT_EQ(item->m_Name, expected[id].first);
        EXPECT_EQ(item->m_Category, expected[id].second);
    }
    // Numbering runs on across categories: E is at index 1 of the second, after three items in the
    // first, so 3 + 1 = 4.
    EXPECT_EQ(db.Categories()[1].Items()[1]->Id(), 4);
    EXPECT_EQ(db.GetAllItemNames(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST(ItemDatabase, LookupsThatFindNothingGiveFalseAndNone) {
    const ItemDatabase db = ThreeAndTwo();
    // Starts out holding a real item, so the null after the failed search shows that the out
    // parameter is cleared and not just left alone.
    std::shared_ptr<const ItemData> item = db.GetItemById(0);
    // With five items the last id is 4, so 5 is the first one past the end.
    EXPECT_FALSE(db.FindItemById(5, item));
    EXPECT_EQ(item, nullptr);
    EXPECT_FALSE(db.FindItemById(-1, item));
    EXPECT_FALSE(db.FindItemByName("a", item)) << "names are case-sensitive";
    EXPECT_FALSE(db.FindItemByName("", item));
    EXPECT_EQ(ItemDatabase().GetItemCount(), 0);
}

TEST(ItemDatabase, RecipesAreFoundWithTheirItem) {
    const ItemDatabase db = ThreeAndTwo();
    const Recipe* recipe = nullptr;
    ASSERT_TRUE(db.FindRecipeByName("D", recipe));
    ASSERT_NE(recipe, nullptr);
    EXPECT_EQ(recipe->Duration(), 4);
    EXPECT_EQ(recipe->RequiredItems()[0].Name(), "A");
    // The return value says whether the item exists, not whether it has a recipe. The pointer
    // still held D's recipe, so the null shows that it was overwritten; callers must check it even
    // after true.
    EXPECT_TRUE(db.FindRecipeById(0, recipe)) << "the item exists";
    EXPECT_EQ(recipe, nullptr) << "but has no recipe";
    EXPECT_FALSE(db.FindRecipeById(9, recipe));
}

TEST(ItemDatabase, TheFirstOfTwoSameNamedItemsWins) {
    std::vector<ItemDatabase::CategoryDraft> categories(2);
    // Drafts are used because the JSON parser refuses a name used twice. The twins get ids 0 and
    // 2, and the search by name returns the first, with stack size 5 and not 9.
    categories[0] = {"One", {MakeItem("Twin", 5)}};
    categories[1] = {"Two", {MakeItem("Other", 1), MakeItem("Twin", 9)}};
    const ItemDatabase db(std::move(categories));
    std::shared_ptr<const ItemData> twin;
    ASSERT_TRUE(db.FindItemByName("Twin", twin));
    EXPECT_EQ(twin->m_Id, 0);
    EXPECT_EQ(twin->m_StackSize, 5);
}

TEST(ItemDatabase, DisplayNameFallsBackToTheName) {
    ItemData item = MakeItem("Raw Meat", 1);
    EXPECT_EQ(item.DisplayName(), "Raw Meat");
    item.m_DisplayName = "Meat (raw)";
    EXPECT_EQ(item.DisplayName(), "Meat (raw)");
}

// Holds four items with ids 0 to 3: Axe, Stone, Gun, Box. The axe's recipe asks for Stone, which
// comes later and in another category, so a recipe may name an item that has not been read yet.
// Fields such as the gun's stack size are absent, which brings out the defaults.
constexpr const char* kValidJson = R"({
  "properties": [ {"name": "Durability", "type": "Float"}, {"name": "Magazine", "type": "IntRange"},
                  {"name": "Can Consume", "type": "Bool"}, {"name": "Is Placeable", "type": "None"} ],
  "categories": [
    {"name": "Tools", "items": [
      {"name": "Axe", "displayName": "Stone Axe", "icon": "Icons/Axe", "worldObject": "Axe",
       "descriptions": ["Durability {0}"], "stackSize": 1,
       "properties": [ {"name": "Durability", "type": "Float", "default": 100} ],
       "isCraftable": true, "recipe": {"duration": 5, "requiredItems": [{"name": "Stone", "amount": 2}]},
       "purchase": {"price": 40}} ]},
    {"name": "Stuff", "items": [
      {"name": "Stone", "stackSize": 50},
      {"name": "Gun", "properties": [ {"name": "Magazine", "type": "IntRange", "min": 0, "max": 8},
                                      {"name": "Can Consume", "type": "Bool", "value": false} ]},
      {"name": "Box", "isBuildable": true, "properties": [ {"name": "Is Placeable", "type": "None"} ]} ]}
  ]
})";

TEST(ItemDatabaseJson, ReadsEveryField) {
    std::string error;
    auto db = ParseItemDatabaseJson(kValidJson, error);
    ASSERT_NE(db, nullptr) << error;
    EXPECT_EQ(error, "");
    ASSERT_EQ(db->GetItemCount(), 4);
    EXPECT_EQ(db->ItemProperties()[1], (ItemProperty::Definition{"Magazine", ItemProperty::Type::IntRange}));

    auto axe = db->GetItemById(0);
    EXPECT_EQ(axe->DisplayName(), "Stone Axe");
    EXPECT_EQ(axe->Icon(), "Icons/Axe");
    EXPECT_EQ(axe->WorldObject(), "Axe");
    EXPECT_EQ(axe->Descriptions(), (std::vector<std::string>{"Durability {0}"}));
    EXPECT_EQ(axe->PropertyValues()[0]->Float(), (ItemProperty::Float{100.f, 100.f})) << "current defaults to default";
    EXPECT_TRUE(axe->IsCraftable());
    ASSERT_TRUE(axe->Recipe());
    EXPECT_EQ(axe->Recipe()->Duration(), 5);
    ASSERT_TRUE(axe->Purchase());
    EXPECT_EQ(axe->Purchase()->Price(), 40);
    EXPECT_EQ(axe->Purchase()->Amount(), 1);

    auto stone = db->GetItemByName("Stone");
    EXPECT_EQ(stone->Id(), 1);
    EXPECT_EQ(stone->Category(), "Stuff");
    EXPECT_FALSE(stone->Recipe());
    EXPECT_FALSE(stone->Purchase());
    EXPECT_EQ(db->GetItemByName("Gun")->StackSize(), 1) << "stack size defaults to 1";
    EXPECT_EQ(db->GetItemByName("Gun")->PropertyValues()[0]->IntRange().Current(), 8) << "a range starts full";
    EXPECT_TRUE(db->GetItemByName("Box")->IsBuildable());
    EXPECT_TRUE(db->GetItemByName("Box")->HasProperty("Is Placeable"));
}

TEST(ItemDatabaseJson, ReadsEveryNumericKindWholeOrReal) {
    namespace IP = ItemProperty;
    // The first text serves as both property name and kind; the second is the rest of the authored
    // entry, pasted in as JSON.
    const std::pair<const char*, const char*> declaredAndAuthored[] = {
        {"Int", R"("default": 7, "current": 3)"},        {"IntRange", R"("min": -2, "max": 9, "current": 4)"},
        {"RandomInt", R"("min": 1, "max": 5)"},          {"Float", R"("default": 2.5)"},
        {"FloatRange", R"("min": 0.5, "max": 1.5)"},     {"RandomFloat", R"("min": -1, "max": 0.25)"},
    };
    std::string json = R"({"properties": [)";
    std::string authored;
    for (const auto& [kind, fields] : declaredAndAuthored) {
        // Empty on the first pass only. Both lists grow in step, so the values keep the order of
        // the table and can be checked by index below.
        const std::string comma = authored.empty() ? "" : ", ";
        json += comma + R"({"name": ")" + kind + R"(", "type": ")" + kind + R"("})";
        authored += comma + R"({"name": ")" + kind + R"(", "type": ")" + kind + R"(", )" + fields + "}";
    }
    json += R"(], "categories": [{"name": "T", "items": [{"name": "A", "properties": [)" + authored + "]}]}]}";
    std::string error;
    auto db = ParseItemDatabaseJson(json, error);
    ASSERT_NE(db, nullptr) << error;
    const auto& values = db->GetItemByName("A")->PropertyValues();
    ASSERT_EQ(values.size(), 6u);
    // The current value comes first in these types: the authored default 7 and current 3 read back
    // as {3, 7}. An IntRange is given as current, min, max.
    EXPECT_EQ(values[0]->Int(), (IP::Int{3, 7}));
    EXPECT_EQ(values[1]->IntRange(), IP::IntRange(4, -2, 9));
    EXPECT_EQ(values[2]->RandomInt(), (IP::RandomInt{1, 5}));
    EXPECT_EQ(values[3]->Float(), (IP::Float{2.5f, 2.5f}));
    // No current value is authored, so the range starts at its max of 1.5.
    EXPECT_EQ(values[4]->FloatRange(), IP::FloatRange(1.5f, 0.5f, 1.5f));
    EXPECT_EQ(values[5]->RandomFloat(), (IP::RandomFloat{-1.f, 0.25f}));

    // Each kind keeps its own checks: whole numbers, order of the bounds, reals within a float.
    const std::pair<const char*, const char*> refused[] = {
        {R"("type": "Int", "default": 1.5)", "expected a whole number"},
        {R"("type": "RandomInt", "min": 5, "max": 1)", "\"min\" is above \"max\""},
        {R"("type": "RandomFloat", "min": 5, "max": 1)", "\"min\" is above \"max\""},
        {R"("type": "FloatRange", "min": 0, "max": 1, "current": 2)", "\"current\" lies outside [min, max]"},
        {R"("type": "Float", "default": 1e300)", "number out of range"},
        {R"("type": "RandomInt", "min": 1, "max": 2, "current": 1)", "unknown key \"current\""},
    };
    // The value 1e300 is valid as a double and so gets past the JSON reader, but it exceeds what a
    // float can hold, about 3.4e38.
    for (const auto& [fields, fragment] : refused) {
        // Cuts the kind out of the row. The text before it, from the quoted key to the opening
        // quote of the value, is 9 characters long, so the kind starts at index 9 and runs to the
        // next quote; for Int that quote is at 12, which gives 3 characters.
        const std::string kind = std::string(fields).substr(9, std::string(fields).find('"', 9) - 9);
        // Declares the property with that same kind, so the refusal comes from the value and not
        // from a mismatch between declared and authored kind.
        const std::string broken = R"({"properties": [{"name": "P", "type": ")" + kind +
                                   R"("}], "categories": [{"name": "T", "items": [{"name": "A", "properties": [{"name": "P", )" +
                                   fields + "}]}]}]}";
        EXPECT_EQ(ParseItemDatabaseJson(broken, error), nullptr) << broken;
        EXPECT_NE(error.find(fragment), std::string::npos) << "error was: " << error;
    }
}

TEST(ItemDatabaseJson, BrokenFilesGiveAnErrorSayingWhere) {
    struct Case {
        const char* json;
        const char* errorFragment;
    };
    // Pairs broken input with a piece of the message that names the place or the cause. Indexes in
    // a path count from 0, so the second item called A is items[1]. The numbers 4e888 and -1e999
    // exceed even a double, about 1.8e308, and are reported as malformed JSON, not as a bad field.
    const Case cases[] = {
        {R"({"properties": [], "categories": [)", "malformed JSON"},
        {"4e888", "malformed JSON"},
        {R"({"properties": [], "categories": [{"name": "T", "items": [{"name": "Axe", "stackSize": -1e999}]}]})",
         "malformed JSON"},
        {R"([])", "top level: expected an object"},
        {R"({"categories": []})", "missing \"properties\""},
        {R"({"properties": [{"name": "D", "type": "Flaot"}], "categories": []})",
         "properties[0] \"D\" > type: unknown property kind \"Flaot\""},
        {R"({"properties": [], "categories": [{"name": "T", "items": [
            {"name": "Axe", "properties": [{"name": "Durability", "type": "Float", "default": 1}]}]}]})",
         "categories[0] \"T\" > items[0] \"Axe\" > properties[0] \"Durability\": property \"Durability\" is not declared"},
        {R"({"properties": [{"name": "Durability", "type": "Float"}], "categories": [{"name": "T", "items": [
            {"name": "Axe", "properties": [{"name": "Durability", "type": "Int", "default": 1}]}]}]})",
         "declared as Float but authored as Int"},
        {R"({"properties": [{"name": "Durability", "type": "Float"}], "categories": [{"name": "T", "items": [
            {"name": "Axe", "properties": [{"name": "Durability", "type": "Float"}]}]}]})",
         "missing \"default\""},
        {R"({"properties": [], "categories": [{"name": "T", "items": [{"name": "Axe", "stackSize": 1.5}]}]})",
         "stackSize: expected a whole number"},
        {R"({"properties": [], "categories": [{"name": "T", "items": [{"name": "Axe", "stackSize": 0}]}]})",
         "stackSize: must be at least 1"},
        {R"({"properties": [], "categories": [{"name": "T", "items": [{"name": "Axe", "stacksize": 2}]}]})",
         "unknown key \"stacksize\""},
        {R"({"properties": [], "categories": [{"name": "T", "items": [{"stackSize": 2}]}]})", "missing \"name\""},
        {R"({"properties": [], "categories": [{"name": "T", "items": [{"name": "A"}, {"name": "A"}]}]})",
         "items[1] \"A\": item name \"A\" is used twice"},
        {R"({"properties": [], "categories": [{"name": "T", "items": [
            {"name": "A", "recipe": {"requiredItems": [{"name": "Ghost", "amount": 1}]}}]}]})",
         "the recipe needs \"Ghost\", which is no item"},
        {R"({"properties": [], "categories": [{"name": "T", "items": [{"name": "A", "isCraftable": true}]}]})",
         "items[0] \"A\": craftable, but has no recipe"},
        {R"({"properties": [{"name": "M", "type": "IntRange"}], "categories": [{"name": "T", "items": [
            {"name": "A", "properties": [{"name": "M", "type": "IntRange", "min": 0, "max": 5, "current": 9}]}]}]})",
         "\"current\" lies outside [min, max]"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so text left by one cannot satisfy the next.
        std::string error;
        EXPECT_EQ(ParseItemDatabaseJson(c.json, error), nullptr) << c.json;
        EXPECT_NE(error.find(c.errorFragment), std::string::npos) << "error was: " << error;
    }
}

TEST(ItemDatabaseJson, AMissingFileIsAnError) {
    std::string error;
    // A file that cannot be opened is reported the same way as bad content: a null result and a
    // text in error.
    EXPECT_EQ(LoadItemDatabaseFile("/nonexistent/items.json", error), nullptr);
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

} // namespace
} // namespace ew::game
