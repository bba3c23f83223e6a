#pragma once
// Item property kinds, and the named property value an item definition or instance carries
// ("Durability", "Defense", "Burn Time"...). The numeric kinds are plain values; a property value is
// a reference object that tells its listeners when it is changed with notification.
#include "game/core/Message.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ew {
class Random;
}

namespace ew::game::ItemProperty {

// Saved and authored by number; the values never change.
enum class Type : std::int32_t {
    None = 0,
    Bool = 1,
    Int = 2,
    IntRange = 3,
    RandomInt = 4,
    Float = 5,
    FloatRange = 6,
    RandomFloat = 7,
    String = 8,
    Sound = 9,
};

// "Float" for Type::Float; none for a name that is no kind.
std::string_view TypeName(Type type);
std::optional<Type> ParseType(std::string_view name);

// A property name known to the item database, with the kind its values have.
struct Definition {
    std::string m_Name;
    Type m_Type = Type::None;
    bool operator==(const Definition&) const = default;
};

struct Int {
    int m_Current = 0;
    int m_Default = 0;
    float Ratio() const { return static_cast<float>(m_Current) / static_cast<float>(m_Default); }
    bool operator==(const Int&) const = default;
};

// Current always lies in [Min, Max].
class IntRange {
public:
    IntRange() = default;
    IntRange(int current, int min, int max) : m_Min(min), m_Max(max) { SetCurrent(current); }
    int Current() const { return m_Current; }
    void SetCurrent(int value);
    int Min() const { return m_Min; }
    int Max() const { return m_Max; }
    float Ratio() const { return static_cast<float>(m_Current) / static_cast<float>(m_Max); }
    bool operator==(const IntRange&) const = default;

private:
    int m_Current = 0;
    int m_Min = 0;
    int m_Max = 0;
};

struct RandomInt {
    int m_Min = 0;
    int m_Max = 0;
    // Min included, Max excluded.
    int RandomValue(Random& random) const;
    bool operator==(const RandomInt&) const = default;
};

struct Float {
    float m_Current = 0.f;
    float m_Default = 0.f;
    float Ratio() const { return m_Current / m_Default; }
    bool operator==(const Float&) const = default;
};

// Current always lies in [Min, Max].
class FloatRange {
public:
    FloatRange() = default;
    FloatRange(float current, float min, float max) : m_Min(min), m_Max(max) { SetCurrent(current); }
    float Current() const { return m_Current; }
    void SetCurrent(float value);
    float Min() const { return m_Min; }
    float Max() const { return m_Max; }
    float Ratio() const { return m_Current / m_Max; }
    bool operator==(const FloatRange&) const = default;

private:
    float m_Current = 0.f;
    float m_Min = 0.f;
    float m_Max = 0.f;
};

struct RandomFloat {
    float m_Min = 0.f;
    float m_Max = 0.f;
    // Both ends included.
    float RandomValue(Random& random) const;
    bool operator==(const RandomFloat&) const = default;
};

// A value of one writable kind, handed to Value::SetValue. The alternative at index i belongs to the
// kind numbered i + 1 (Bool ... String).
using BoxedValue = std::variant<bool, Int, IntRange, RandomInt, Float, FloatRange, RandomFloat, std::string>;

// The kind a boxed value belongs to.
Type KindOf(const BoxedValue& value);

class Value {
public:
    // Sent with the value itself when it is changed with notification.
    Message<Value&> Changed;

    Value(std::string name, ItemProperty::Type type);
    // Shared by reference: never copied (GetClone makes an independent one).
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    // A value of the kind of `value`, holding it.
    static std::shared_ptr<Value> Make(std::string name, const BoxedValue& value);
    // A value with no payload (a flag whose presence is what counts) or a sound clip name.
    static std::shared_ptr<Value> MakeNone(std::string name);
    static std::shared_ptr<Value> MakeSound(std::string name, std::string clip);

    const std::string& Name() const { return m_Fields.name; }
    // The kind stored now (readable and settable) and the kind as authored, which picks the text form.
    ItemProperty::Type Type() const { return m_Fields.type; }
    void SetType(ItemProperty::Type type) { m_Fields.type = type; }
    ItemProperty::Type AuthoredType() const { return m_Fields.authoredType; }

    // Only the field of the value's kind is meaningful. The non-const forms change a field without
    // notifying anyone.
    bool Bool() const { return m_Fields.boolValue; }
    const ItemProperty::Int& Int() const { return m_Fields.intValue; }
    ItemProperty::Int& Int() { return m_Fields.intValue; }
    const ItemProperty::IntRange& IntRange() const { return m_Fields.intRange; }
    ItemProperty::IntRange& IntRange() { return m_Fields.intRange; }
    const ItemProperty::RandomInt& RandomInt() const { return m_Fields.randomInt; }
    const ItemProperty::Float& Float() const { return m_Fields.floatValue; }
    ItemProperty::Float& Float() { return m_Fields.floatValue; }
    const ItemProperty::FloatRange& FloatRange() const { return m_Fields.floatRange; }
    ItemProperty::FloatRange& FloatRange() { return m_Fields.floatRange; }
    const ItemProperty::RandomFloat& RandomFloat() const { return m_Fields.randomFloat; }
    const std::string& String() const { return m_Fields.stringValue; }
    // The sound clip, by name.
    const std::string& Sound() const { return m_Fields.sound; }

    // `type` picks the field that receives `value`, which must be of that field's kind; otherwise
    // nothing changes and the answer is false. None does nothing at all; Sound writes no field.
    // Neither kind changes. With `send`, Changed is sent afterwards.
    bool SetValue(ItemProperty::Type type, const BoxedValue& value, bool send);

    // An independent copy of every field, with its own listener-free Changed.
    std::shared_ptr<Value> GetClone() const;

    // The text form picked by the authored kind: "True", "12", "3 / 10", "1 - 5", "12.5", the
    // string, or the property's name for the other kinds.
    std::string ToString() const;

private:
    struct Fields {
        std::string name;
        ItemProperty::Type type = ItemProperty::Type::None;
        ItemProperty::Type authoredType = ItemProperty::Type::None;
        bool boolValue = false;
        ItemProperty::Int intValue;
        ItemProperty::IntRange intRange;
        ItemProperty::RandomInt randomInt;
        ItemProperty::Float floatValue;
        ItemProperty::FloatRange floatRange;
        ItemProperty::RandomFloat randomFloat;
        std::string stringValue;
        std::string sound;
    };
    Fields m_Fields;
};

// The property values of a definition or of an instance, in authored order.
using PropertyValueList = std::vector<std::shared_ptr<Value>>;

// The first value with exactly that name, or none.
std::shared_ptr<Value> FindByName(const PropertyValueList& values, std::string_view name);
// Clones of every value, in the same order.
PropertyValueList CloneAll(const PropertyValueList& values);

} // namespace ew::game::ItemProperty
