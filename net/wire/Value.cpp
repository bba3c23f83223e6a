/*
 * Renders wire values as text and checks their floats for NaN and infinity. Both walks switch on
 * the value's kind before dereferencing the matching accessor, and recurse into arrays, so deeper
 * nesting uses more call stack.
 */
#include "net/wire/Value.h"

#include "net/wire/Text.h"

#include <fmt/format.h>

#include <cmath>

namespace ew::net {

std::string_view ValueTypeName(ValueType type) {
    switch (type) {
    case ValueType::Null: return "null";
    case ValueType::Bool: return "bool";
    case ValueType::Byte: return "byte";
    case ValueType::Int: return "int";
    case ValueType::Float: return "float";
    case ValueType::String: return "string";
    case ValueType::Vector3: return "Vector3";
    case ValueType::Quaternion: return "Quaternion";
    case ValueType::Array: return "array";
    }
    return "unknown";
}

std::string Value::ToString() const {
    switch (Type()) {
    case ValueType::Null: return "null";
    case ValueType::Bool: return *AsBool() ? "true" : "false";
    // The suffix keeps the numeric kinds apart: a byte 5 prints as 5b, an int 5 as 5.
    case ValueType::Byte: return fmt::format("{}b", *AsByte());
    case ValueType::Int: return fmt::format("{}", *AsInt());
    case ValueType::Float: return fmt::format("{}f", *AsFloat());
    // Quoted and escaped, so a string holding a comma or bracket cannot be mistaken for array
    // punctuation.
    case ValueType::String: return QuotedForLog(*AsString());
    case ValueType::Vector3: {
        const auto& v = *AsVector3();
        return fmt::format("({}, {}, {})", v.x, v.y, v.z);
    }
    case ValueType::Quaternion: {
        const auto& q = *AsQuaternion();
        return fmt::format("({}, {}, {}, {})", q.x, q.y, q.z, q.w);
    }
    case ValueType::Array: {
        std::string out = "[";
        bool first = true;
        for (const Value& item : *AsArray()) {
            if (!first) out += ", ";
            first = false;
            out += item.ToString();
        }
        return out + "]";
    }
    }
    return "?";
}

// Decoding accepts any float32 bits, NaN included, so finiteness needs this separate check. One
// bad item at any depth fails the whole array; an empty array passes.
bool IsFinite(const Value& value) {
    switch (value.Type()) {
    case ValueType::Float: return std::isfinite(*value.AsFloat());
    case ValueType::Vector3: {
        const auto& v = *value.AsVector3();
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }
    case ValueType::Quaternion: {
        const auto& q = *value.AsQuaternion();
        return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
    }
    case ValueType::Array:
        for (const Value& item : *value.AsArray())
            if (!IsFinite(item)) return false;
        return true;
    // Null, bool, byte, int and string hold no floats.
    default: return true;
    }
}

} // namespace ew::net
