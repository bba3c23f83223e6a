/*
 * Turns JSON text into an ItemDatabase, stopping at the first problem found. The text is parsed
 * into a JSON tree, then ReadDatabase walks it from the top and hands each object to the reader
 * for its kind. A Where value travels down with the walk and records the path, so that any reader
 * can fail with a precise location. Failure is a thrown LoadError, which ParseItemDatabaseJson
 * turns into a null result and a message. Property declarations are read before the items that use
 * them, and recipe ingredients are checked only after every item name is known.
 */
#include "game/items/ItemDatabaseJson.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <initializer_list>
#include <limits>
#include <set>
#include <sstream>
#include <type_traits>
#include <utility>
#include <unordered_map>

namespace ew::game {

namespace {

using nlohmann::json;
using ItemProperty::Type;

// Carries the finished message, path included, from any depth of the walk up to
// ParseItemDatabaseJson. It is the only exception caught around ReadDatabase, so readers must test
// a value's type before converting it: an exception from the JSON library would pass that handler.
struct LoadError {
    std::string message;
};

// Where in the file a value sits, for error messages: `categories[1] "Tools" > items[3] "Stone Axe"`.
class Where {
public:
    Where() = default;
    // Returns a new, longer path and leaves this one unchanged, so one Where can serve all the
    // fields of an object in turn.
    Where Child(std::string_view key) const { return Where(Joined(std::string(key))); }
    // The index counts from 0. The name is added only when there is one, so an unnamed element
    // reads `items[3]`.
    Where Element(std::string_view list, size_t index, std::string_view name = {}) const {
        std::string part = std::string(list) + "[" + std::to_string(index) + "]";
        if (!name.empty()) part += " \"" + std::string(name) + "\"";
        return Where(Joined(part));
    }
    // Being noreturn, it lets readers use a value right after a failed check has been ruled out,
    // and lets functions that return a value end in a call to it.
    [[noreturn]] void Fail(std::string_view what) const {
        throw LoadError{(m_Path.empty() ? std::string("top level") : m_Path) + ": " + std::string(what)};
    }

private:
    explicit Where(std::string path) : m_Path(std::move(path)) {}
    std::string Joined(const std::string& part) const { return m_Path.empty() ? part : m_Path + " > " + part; }
    std::string m_Path;
};

void RequireObject(const json& value, const Where& where) {
    if (!value.is_object()) where.Fail("expected an object");
}

// Turns a misspelt optional key into an error, where it would otherwise silently leave the default
// in place. The comparison is exact, so "stacksize" is refused where "stackSize" is allowed.
// Callers make sure the value is an object first.
void AllowOnlyKeys(const json& object, std::initializer_list<std::string_view> keys, const Where& where) {
    for (const auto& [key, unused] : object.items()) {
        bool known = false;
        for (std::string_view allowed : keys) known = known || key == allowed;
        if (!known) where.Fail("unknown key \"" + key + "\"");
    }
}

// Returns null for a missing key. A key authored as null is still found, and then fails the type
// check of whichever reader receives it. The pointer refers into the JSON tree and is valid only
// while that tree lives.
const json* Find(const json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const json& Require(const json& object, std::string_view key, const Where& where) {
    const json* value = Find(object, key);
    if (!value) where.Fail("missing \"" + std::string(key) + "\"");
    return *value;
}

std::string ReadString(const json& value, const Where& where) {
    if (!value.is_string()) where.Fail("expected a string");
    return value.get<std::string>();
}

bool ReadBool(const json& value, const Where& where) {
    if (!value.is_boolean()) where.Fail("expected true or false");
    return value.get<bool>();
}

// Accepts only numbers written as integers: 5.0 is stored as a real number and ends in the last
// failure. The library keeps non-negative integers as unsigned, and its is_number_integer is true
// for those too, so the unsigned case has to be tested first. Otherwise a huge unsigned value
// would be read as signed before its range was checked. For example, 3000000000 exceeds the int
// maximum of 2147483647 and fails in the first branch.
int ReadInt(const json& value, const Where& where) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) where.Fail("whole number out of range");
        return static_cast<int>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            where.Fail("whole number out of range");
        return static_cast<int>(v);
    }
    where.Fail("expected a whole number");
}

// Whole numbers are welcome here, so 100 becomes 100.0f. The range is checked while the value is
// still a double, because converting one beyond the float range is undefined behaviour.
float ReadFloat(const json& value, const Where& where) {
    if (!value.is_number()) where.Fail("expected a number");
    const double v = value.get<double>();
    if (v < -std::numeric_limits<float>::max() || v > std::numeric_limits<float>::max())
        where.Fail("number out of range");
    return static_cast<float>(v);
}

// A missing key gives an empty string, which callers cannot tell from an authored empty one. A key
// that is present must still hold a string.
std::string OptionalString(const json& object, std::string_view key, const Where& where) {
    const json* value = Find(object, key);
    return value ? ReadString(*value, where.Child(key)) : std::string();
}

// A missing key counts as false, but a present one must be a real boolean: 0, 1 or "true" is an
// error.
bool OptionalBool(const json& object, std::string_view key, const Where& where) {
    const json* value = Find(object, key);
    return value && ReadBool(*value, where.Child(key));
}

// Hands each element to fn with its index, which the callbacks need to build the element's path.
// An empty list is valid and calls nothing.
template <typename Fn>
void ForEachElement(const json& list, std::string_view listName, const Where& parent, Fn&& fn) {
    if (!list.is_array()) parent.Child(listName).Fail("expected a list");
    for (size_t i = 0; i < list.size(); ++i) fn(list[i], i);
}

// The name of a list element, for messages, when it has a string one.
std::string_view NameOf(const json& element) {
    // Runs before the element has been validated, so it must accept any kind of value and never
    // fail. The returned view points into the JSON tree. It only labels messages; the name itself
    // is read again with full checks.
    if (!element.is_object()) return {};
    const json* name = Find(element, "name");
    return name && name->is_string() ? std::string_view(name->get_ref<const std::string&>()) : std::string_view();
}

Type ReadType(const json& value, const Where& where) {
    const std::string name = ReadString(value, where);
    auto type = ItemProperty::ParseType(name);
    if (!type) {
        where.Fail("unknown property kind \"" + name +
                   "\" (kinds: None, Bool, Int, IntRange, RandomInt, Float, FloatRange, RandomFloat, String, Sound)");
    }
    return *type;
}

template <typename T>
T ReadNumber(const json& value, const Where& where) {
    if constexpr (std::is_same_v<T, int>) return ReadInt(value, where);
    else return ReadFloat(value, where);
}

// The three shapes a numeric property takes, whole or real: a value with its default, a value
// within a range, and a range to draw from.
enum class NumberShape { Plain, Range, Random };

// Reads the numeric fields for one shape, with T as int or float and the other parameters as the
// matching value types. Each shape permits its own keys, and that check comes first, so a misspelt
// "mx" is reported as unknown and not as a missing "max".
template <typename T, typename Plain, typename Range, typename Random>
std::shared_ptr<ItemProperty::Value> ReadNumericProperty(NumberShape shape, std::string name, const json& object,
                                                         const Where& where) {
    auto number = [&](std::string_view key) { return ReadNumber<T>(Require(object, key, where), where.Child(key)); };
    // Reads both bounds and keeps the rule min <= max. Equal bounds are allowed and describe a
    // single value.
    auto minMax = [&] {
        const T min = number("min"), max = number("max");
        if (min > max) where.Fail("\"min\" is above \"max\"");
        return std::pair{min, max};
    };
    switch (shape) {
    case NumberShape::Plain: {
        AllowOnlyKeys(object, {"name", "type", "current", "default"}, where);
        const T def = number("default");
        // Without "current" the property starts at its default: a default of 100 alone gives
        // current 100.
        const T current = Find(object, "current") ? number("current") : def;
        return ItemProperty::Value::Make(std::move(name), Plain{current, def});
    }
    case NumberShape::Range: {
        AllowOnlyKeys(object, {"name", "type", "current", "min", "max"}, where);
        const auto [min, max] = minMax();
        // Without "current" a range starts full: min 0 and max 50 give current 50. Both ends are
        // inclusive, so an authored 50 passes and 60 fails.
        const T current = Find(object, "current") ? number("current") : max;
        if (current < min || current > max) where.Fail("\"current\" lies outside [min, max]");
        return ItemProperty::Value::Make(std::move(name), Range(current, min, max));
    }
    case NumberShape::Random: {
        AllowOnlyKeys(object, {"name", "type", "min", "max"}, where);
        const auto [min, max] = minMax();
        return ItemProperty::Value::Make(std::move(name), Random{min, max});
    }
    }
    where.Fail("unknown property kind");
}

// Reads one property of an item. The name and type come first because the type decides which other
// keys are allowed, so each case below makes its own key check.
std::shared_ptr<ItemProperty::Value> ReadPropertyValue(const json& object, const Where& where) {
    RequireObject(object, where);
    std::string name = ReadString(Require(object, "name", where), where.Child("name"));
    if (name.empty()) where.Fail("empty property name");
    const Type type = ReadType(Require(object, "type", where), where.Child("type"));
    // This and the next lambda move the name out, so only one of them may run, and only once. The
    // switch guarantees that, since every case returns.
    auto whole = [&](NumberShape shape) {
        return ReadNumericProperty<int, ItemProperty::Int, ItemProperty::IntRange, ItemProperty::RandomInt>(
            shape, std::move(name), object, where);
    };
    auto real = [&](NumberShape shape) {
        return ReadNumericProperty<float, ItemProperty::Float, ItemProperty::FloatRange, ItemProperty::RandomFloat>(
            shape, std::move(name), object, where);
    };

    switch (type) {
    case Type::None:
        AllowOnlyKeys(object, {"name", "type"}, where);
        return ItemProperty::Value::MakeNone(std::move(name));
    case Type::Bool:
        AllowOnlyKeys(object, {"name", "type", "value"}, where);
        return ItemProperty::Value::Make(std::move(name), ReadBool(Require(object, "value", where), where.Child("value")));
    case Type::Int: return whole(NumberShape::Plain);
    case Type::IntRange: return whole(NumberShape::Range);
    case Type::RandomInt: return whole(NumberShape::Random);
    case Type::Float: return real(NumberShape::Plain);
    case Type::FloatRange: return real(NumberShape::Range);
    case Type::RandomFloat: return real(NumberShape::Random);
    case Type::String:
        AllowOnlyKeys(object, {"name", "type", "value"}, where);
        return ItemProperty::Value::Make(std::move(name),
                                         ReadString(Require(object, "value", where), where.Child("value")));
    case Type::Sound:
        AllowOnlyKeys(object, {"name", "type", "value"}, where);
        return ItemProperty::Value::MakeSound(std::move(name),
                                              ReadString(Require(object, "value", where), where.Child("value")));
    }
    where.Fail("unknown property kind");
}

// The duration may be left out, but "requiredItems" must be present, even if empty. Ingredient
// names are only collected here. Whether they exist is checked at the end of ReadDatabase, because
// a recipe may name an item that comes later in the file.
Recipe ReadRecipe(const json& object, const Where& where) {
    RequireObject(object, where);
    AllowOnlyKeys(object, {"duration", "requiredItems"}, where);
    Recipe recipe;
    if (const json* duration = Find(object, "duration")) recipe.m_Duration = ReadInt(*duration, where.Child("duration"));
    // Tests the stored member, so the default used when the key is absent passes the same check.
    if (recipe.m_Duration < 0) where.Child("duration").Fail("negative duration");
    ForEachElement(Require(object, "requiredItems", where), "requiredItems", where, [&](const json& e, size_t i) {
        const Where at = where.Element("requiredItems", i, NameOf(e));
        RequireObject(e, at);
        AllowOnlyKeys(e, {"name", "amount"}, at);
        RequiredItem required;
        required.m_Name = ReadString(Require(e, "name", at), at.Child("name"));
        required.m_Amount = ReadInt(Require(e, "amount", at), at.Child("amount"));
        if (required.m_Amount < 1) at.Child("amount").Fail("must be at least 1");
        recipe.m_RequiredItems.push_back(std::move(required));
    });
    return recipe;
}

Purchase ReadPurchase(const json& object, const Where& where) {
    RequireObject(object, where);
    AllowOnlyKeys(object, {"price", "amount"}, where);
    Purchase purchase;
    purchase.m_Price = ReadInt(Require(object, "price", where), where.Child("price"));
    // Without an amount, one unit is sold for the price. The lookup comes first because operator[]
    // on a const JSON object requires the key to exist.
    purchase.m_Amount = Find(object, "amount") ? ReadInt(object["amount"], where.Child("amount")) : 1;
    return purchase;
}

using DeclaredKinds = std::unordered_map<std::string, Type>;

// Builds one item from its object. The id and category are not set here, since the ItemDatabase
// constructor assigns them. The declared kinds must already be complete, because every property is
// matched against them.
ItemData ReadItem(const json& object, const DeclaredKinds& declared, const Where& where) {
    RequireObject(object, where);
    AllowOnlyKeys(object,
                  {"name", "displayName", "icon", "worldObject", "descriptions", "stackSize", "properties",
                   "isBuildable", "isCraftable", "recipe", "purchase"},
                  where);
    ItemData item;
    item.m_Name = ReadString(Require(object, "name", where), where.Child("name"));
    if (item.m_Name.empty()) where.Fail("empty item name");
    item.m_DisplayName = OptionalString(object, "displayName", where);
    item.m_Icon = OptionalString(object, "icon", where);
    item.m_WorldObject = OptionalString(object, "worldObject", where);
    if (const json* lines = Find(object, "descriptions")) {
        ForEachElement(*lines, "descriptions", where, [&](const json& e, size_t i) {
            item.m_Descriptions.push_back(ReadString(e, where.Element("descriptions", i)));
        });
    }
    if (const json* stack = Find(object, "stackSize")) item.m_StackSize = ReadInt(*stack, where.Child("stackSize"));
    if (item.m_StackSize < 1) where.Child("stackSize").Fail("must be at least 1");
    if (const json* properties = Find(object, "properties")) {
        // Covers this item alone: two items may share a property name, but one item may not list
        // it twice.
        std::set<std::string, std::less<>> seen;
        ForEachElement(*properties, "properties", where, [&](const json& e, size_t i) {
            const Where at = where.Element("properties", i, NameOf(e));
            auto value = ReadPropertyValue(e, at);
            auto kind = declared.find(value->Name());
            if (kind == declared.end()) at.Fail("property \"" + value->Name() + "\" is not declared under \"properties\"");
            // The kinds must match exactly. A property declared as Float and authored as
            // FloatRange is refused, although both hold real numbers.
            if (kind->second != value->AuthoredType()) {
                at.Fail("property \"" + value->Name() + "\" is declared as " + std::string(TypeName(kind->second)) +
                        " but authored as " + std::string(TypeName(value->AuthoredType())));
            }
            if (!seen.insert(value->Name()).second) at.Fail("property \"" + value->Name() + "\" appears twice");
            // The move comes last because the checks above still read the name through value.
            item.m_PropertyValues.push_back(std::move(value));
        });
    }
    item.m_IsBuildable = OptionalBool(object, "isBuildable", where);
    item.m_IsCraftable = OptionalBool(object, "isCraftable", where);
    if (const json* recipe = Find(object, "recipe")) item.m_Recipe = ReadRecipe(*recipe, where.Child("recipe"));
    if (const json* purchase = Find(object, "purchase"))
        item.m_Purchase = ReadPurchase(*purchase, where.Child("purchase"));
    return item;
}

// Reads the whole tree in three steps: declarations, then categories with their items, then the
// recipe checks that need all item names. Nothing is built until every check has passed, so a
// caller never receives a partly filled database.
std::shared_ptr<ItemDatabase> ReadDatabase(const json& root) {
    const Where top;
    RequireObject(root, top);
    AllowOnlyKeys(root, {"properties", "categories"}, top);

    std::vector<ItemProperty::Definition> definitions;
    // Holds the same declarations as the list above, keyed by name for quick lookup, while the
    // list keeps the authored order for the database.
    DeclaredKinds declared;
    ForEachElement(Require(root, "properties", top), "properties", top, [&](const json& e, size_t i) {
        const Where at = top.Element("properties", i, NameOf(e));
        RequireObject(e, at);
        AllowOnlyKeys(e, {"name", "type"}, at);
        // Braces evaluate from left to right, so a bad name is reported before a bad type.
        ItemProperty::Definition definition{ReadString(Require(e, "name", at), at.Child("name")),
                                            ReadType(Require(e, "type", at), at.Child("type"))};
        if (definition.m_Name.empty()) at.Fail("empty property name");
        // emplace adds nothing when the name is already there and returns false in second. The
        // name is copied into the map, which leaves the definition whole for the move below.
        if (!declared.emplace(definition.m_Name, definition.m_Type).second)
            at.Fail("property \"" + definition.m_Name + "\" is declared twice");
        definitions.push_back(std::move(definition));
    });

    std::vector<ItemDatabase::CategoryDraft> categories;
    // Both sets live outside the loops, so an item name must be unique across all categories, not
    // just within its own.
    std::set<std::string, std::less<>> categoryNames, itemNames;
    ForEachElement(Require(root, "categories", top), "categories", top, [&](const json& c, size_t ci) {
        const Where at = top.Element("categories", ci, NameOf(c));
        RequireObject(c, at);
        AllowOnlyKeys(c, {"name", "items"}, at);
        ItemDatabase::CategoryDraft category;
        category.name = ReadString(Require(c, "name", at), at.Child("name"));
        if (category.name.empty()) at.Fail("empty category name");
        if (!categoryNames.insert(category.name).second) at.Fail("category \"" + category.name + "\" appears twice");
        ForEachElement(Require(c, "items", at), "items", at, [&](const json& e, size_t i) {
            const Where itemAt = at.Element("items", i, NameOf(e));
            ItemData item = ReadItem(e, declared, itemAt);
            // Recipes, saves and lookups by name all rely on unique names.
            if (!itemNames.insert(item.m_Name).second) itemAt.Fail("item name \"" + item.m_Name + "\" is used twice");
            category.items.push_back(std::move(item));
        });
        categories.push_back(std::move(category));
    });

    // The paths used while reading are gone by now, so failures here rebuild them from the stored
    // names and indices. The loop must run before the categories are moved into the database.
    for (size_t ci = 0; ci < categories.size(); ++ci) {
        for (size_t i = 0; i < categories[ci].items.size(); ++i) {
            const ItemData& item = categories[ci].items[i];
            // The crafting screen lists every craftable item and crafts it by its recipe.
            if (item.m_IsCraftable && !item.m_Recipe)
                top.Element("categories", ci, categories[ci].name)
                    .Element("items", i, item.m_Name)
                    .Fail("craftable, but has no recipe");
            // Only items that are not craftable get here without a recipe. A recipe on such an
            // item is still checked below.
            if (!item.m_Recipe) continue;
            for (const RequiredItem& required : item.m_Recipe->m_RequiredItems) {
                if (!itemNames.contains(required.m_Name)) {
                    top.Element("categories", ci, categories[ci].name)
                        .Element("items", i, item.m_Name)
                        .Fail("the recipe needs \"" + required.m_Name + "\", which is no item");
                }
            }
        }
    }
    return std::make_shared<ItemDatabase>(std::move(categories), std::move(definitions));
}

} // namespace

// The two try blocks keep syntax errors apart from content errors: only the first kind gets the
// "malformed JSON" prefix. On success the error is left empty, and on failure the result is null.
std::shared_ptr<ItemDatabase> ParseItemDatabaseJson(std::string_view text, std::string& error) {
    error.clear();
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        // Parse errors, and numbers too large for a double.
        error = std::string("malformed JSON: ") + e.what();
        return nullptr;
    }
    try {
        return ReadDatabase(root);
    } catch (const LoadError& e) {
        error = e.message;
        return nullptr;
    }
}

std::shared_ptr<ItemDatabase> LoadItemDatabaseFile(const std::filesystem::path& path, std::string& error) {
    // Binary mode passes the bytes on unchanged, without newline translation. An empty file opens
    // normally and then fails in the parser as malformed JSON.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path.string();
        return nullptr;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // The temporary string lives until this call returns, which is long enough because the parser
    // copies what it keeps.
    auto database = ParseItemDatabaseJson(text.str(), error);
    // Puts the file name in front of the path, as in `items.json: categories[1] "Tools" > name:
    // expected a string`.
    if (!database) error = path.filename().string() + ": " + error;
    return database;
}

} // namespace ew::game
