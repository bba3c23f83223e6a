#pragma once
// One value on the wire: what remote procedures, instantiation data, state streams and room
// properties carry. Arrays may mix kinds.
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ew::net {

enum class ValueType : std::uint8_t { Null, Bool, Byte, Int, Float, String, Vector3, Quaternion, Array };

std::string_view ValueTypeName(ValueType type);

class Value {
public:
    using Array = std::vector<Value>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : m_Data(v) {}
    Value(std::uint8_t v) : m_Data(v) {}
    Value(std::int32_t v) : m_Data(v) {}
    Value(float v) : m_Data(v) {}
    Value(std::string v) : m_Data(std::move(v)) {}
    Value(std::string_view v) : m_Data(std::string(v)) {}
    Value(const char* v) : m_Data(std::string(v)) {} // not bool
    Value(const ew::Vector3& v) : m_Data(v) {}
    Value(const ew::Quaternion& v) : m_Data(v) {}
    Value(Array v) : m_Data(std::move(v)) {}
    Value(double) = delete; // say float or int
    Value(std::int64_t) = delete;

    ValueType Type() const { return static_cast<ValueType>(m_Data.index()); }
    bool IsNull() const { return Type() == ValueType::Null; }
    bool Is(ValueType t) const { return Type() == t; }

    // Typed access: nullptr when the value is of another kind.
    const bool* AsBool() const { return std::get_if<bool>(&m_Data); }
    const std::uint8_t* AsByte() const { return std::get_if<std::uint8_t>(&m_Data); }
    const std::int32_t* AsInt() const { return std::get_if<std::int32_t>(&m_Data); }
    const float* AsFloat() const { return std::get_if<float>(&m_Data); }
    const std::string* AsString() const { return std::get_if<std::string>(&m_Data); }
    const ew::Vector3* AsVector3() const { return std::get_if<ew::Vector3>(&m_Data); }
    const ew::Quaternion* AsQuaternion() const { return std::get_if<ew::Quaternion>(&m_Data); }
    const Array* AsArray() const { return std::get_if<Array>(&m_Data); }
    Array* AsArray() { return std::get_if<Array>(&m_Data); }

    bool operator==(const Value& other) const { return m_Data == other.m_Data; }

    // Short readable form for log lines, e.g. [1, "a", (0, 1, 2)].
    std::string ToString() const;

private:
    std::variant<std::monostate, bool, std::uint8_t, std::int32_t, float, std::string, ew::Vector3,
                 ew::Quaternion, Array>
        m_Data;
};

using ValueArray = Value::Array;

// True when every float inside (also inside vectors, rotations and arrays) is finite.
bool IsFinite(const Value& value);

} // namespace ew::net
