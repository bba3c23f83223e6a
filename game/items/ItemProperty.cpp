/*
 * Creates, changes, copies and prints named property values. A value holds one field per kind plus
 * two tags: the kind stored now and the kind it was authored with. Make and MakeSound fill one
 * field of a new value, SetValue later writes the field its type argument names and can send
 * Changed, and ToString reads the field picked by the authored tag. The name table, the Type
 * numbers and the alternatives of BoxedValue are tied together purely by position, so they have to
 * be changed together.
 */
#include "game/items/ItemProperty.h"

#include "engine/base/NumberText.h"
#include "engine/base/Random.h"

#include <algorithm>
#include <array>

namespace ew::game::ItemProperty {

namespace {

// Indexed by the number of the Type, so the order must follow the enum: entry 6 is "FloatRange"
// because FloatRange = 6. Both TypeName and ParseType depend on it.
constexpr std::array<std::string_view, 10> kTypeNames = {
    "None", "Bool", "Int", "IntRange", "RandomInt", "Float", "FloatRange", "RandomFloat", "String", "Sound",
};

std::string RangeText(const std::string& a, const std::string& b, std::string_view separator) {
    std::string text = a;
    text += separator;
    text += b;
    return text;
}

} // namespace

std::string_view TypeName(Type type) {
    // A negative number turns into a huge size_t, so the single upper bound check below catches
    // both ends and answers "None".
    const auto index = static_cast<size_t>(type);
    return index < kTypeNames.size() ? kTypeNames[index] : std::string_view("None");
}

std::optional<Type> ParseType(std::string_view name) {
    // The match is exact, including case. "None" is an entry too and gives Type::None, which
    // callers can tell apart from the empty answer for an unknown name.
    for (size_t i = 0; i < kTypeNames.size(); ++i)
        if (kTypeNames[i] == name) return static_cast<Type>(i);
    return std::nullopt;
}

// max/min rather than std::clamp: a range authored upside down stays defined (it sticks to Min).
void IntRange::SetCurrent(int value) { m_Current = std::max(m_Min, std::min(value, m_Max)); }
// With Min 0 and Max 10, 12 becomes min(12, 10) = 10. With Min 5 and Max 2 the inner min is at
// most 2, so the outer max gives 5. The argument order matters for NaN: both comparisons fail, and
// the result is Min.
void FloatRange::SetCurrent(float value) { m_Current = std::max(m_Min, std::min(value, m_Max)); }

int RandomInt::RandomValue(Random& random) const { return random.Range(m_Min, m_Max); }
float RandomFloat::RandomValue(Random& random) const { return random.Range(m_Min, m_Max); }

// For example, FloatRange sits at index 5 and is kind 6. No alternative maps to None or Sound,
// which is why those two have their own Make functions.
Type KindOf(const BoxedValue& value) { return static_cast<Type>(value.index() + 1); }

// Both tags start equal. SetType later moves only the stored kind, so the text form stays as
// authored.
Value::Value(std::string name, ItemProperty::Type type) {
    m_Fields.name = std::move(name);
    m_Fields.type = type;
    m_Fields.authoredType = type;
}

std::shared_ptr<Value> Value::Make(std::string name, const BoxedValue& value) {
    auto made = std::make_shared<Value>(std::move(name), KindOf(value));
    // The type comes from the value itself, so SetValue cannot refuse it and its answer is
    // ignored. Nothing can be listening to a new value yet, hence no notification.
    made->SetValue(KindOf(value), value, false);
    return made;
}

std::shared_ptr<Value> Value::MakeNone(std::string name) {
    return std::make_shared<Value>(std::move(name), ItemProperty::Type::None);
}

std::shared_ptr<Value> Value::MakeSound(std::string name, std::string clip) {
    auto made = std::make_shared<Value>(std::move(name), ItemProperty::Type::Sound);
    // Written directly, because SetValue has no branch that stores a clip name.
    made->m_Fields.sound = std::move(clip);
    return made;
}

bool Value::SetValue(ItemProperty::Type type, const BoxedValue& value, bool send) {
    using T = ItemProperty::Type;
    if (type == T::None) return true;
    if (type != T::Sound) {
        // The check compares the boxed value with the requested type, not with this value's own
        // kind. It also keeps std::get below from throwing on the wrong alternative.
        if (KindOf(value) != type) return false;
        switch (type) {
        case T::Bool: m_Fields.boolValue = std::get<bool>(value); break;
        case T::Int: m_Fields.intValue = std::get<ItemProperty::Int>(value); break;
        case T::IntRange: m_Fields.intRange = std::get<ItemProperty::IntRange>(value); break;
        case T::RandomInt: m_Fields.randomInt = std::get<ItemProperty::RandomInt>(value); break;
        case T::Float: m_Fields.floatValue = std::get<ItemProperty::Float>(value); break;
        case T::FloatRange: m_Fields.floatRange = std::get<ItemProperty::FloatRange>(value); break;
        case T::RandomFloat: m_Fields.randomFloat = std::get<ItemProperty::RandomFloat>(value); break;
        case T::String: m_Fields.stringValue = std::get<std::string>(value); break;
        default: return false; // not a kind: nothing to write
        }
    }
    // Comes after the write, so listeners read the new content. Sound gets here with any boxed
    // value and notifies without a write, while None has already returned.
    if (send) Changed.Send(*this);
    return true;
}

std::shared_ptr<Value> Value::GetClone() const {
    auto clone = std::make_shared<Value>(m_Fields.name, m_Fields.authoredType);
    // Replaces everything the constructor set, including a stored kind that differs from the
    // authored one. Changed lies outside Fields, so listeners are not carried over.
    clone->m_Fields = m_Fields;
    return clone;
}

std::string Value::ToString() const {
    using T = ItemProperty::Type;
    // A value authored as Int and then switched to Float with SetType still prints its Int field.
    switch (m_Fields.authoredType) {
    case T::Bool: return m_Fields.boolValue ? "True" : "False";
    case T::Int: return FormatInt(m_Fields.intValue.m_Current);
    case T::IntRange:
        return RangeText(FormatInt(m_Fields.intRange.Current()), FormatInt(m_Fields.intRange.Max()), " / ");
    case T::RandomInt:
        return RangeText(FormatInt(m_Fields.randomInt.m_Min), FormatInt(m_Fields.randomInt.m_Max), " - ");
    case T::Float: return FormatFloat(m_Fields.floatValue.m_Current);
    case T::FloatRange:
        return RangeText(FormatFloat(m_Fields.floatRange.Current()), FormatFloat(m_Fields.floatRange.Max()), " / ");
    case T::RandomFloat:
        return RangeText(FormatFloat(m_Fields.randomFloat.m_Min), FormatFloat(m_Fields.randomFloat.m_Max), " - ");
    case T::String: return m_Fields.stringValue;
    default: return m_Fields.name;
    }
}

std::shared_ptr<Value> FindByName(const PropertyValueList& values, std::string_view name) {
    // Null entries are skipped. When two values share a name, the later one cannot be reached
    // through this search.
    for (const auto& value : values)
        if (value && value->Name() == name) return value;
    return nullptr;
}

PropertyValueList CloneAll(const PropertyValueList& values) {
    PropertyValueList clones;
    clones.reserve(values.size());
    // Null entries are dropped, so positions can shift: a list of A, null, B gives clones of A and
    // B at 0 and 1.
    for (const auto& value : values)
        if (value) clones.push_back(value->GetClone());
    return clones;
}

} // namespace ew::game::ItemProperty
