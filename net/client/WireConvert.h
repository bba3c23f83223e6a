/*
 * Converts C++ values to Value with ToValue and back with FromValue, both picked by overload on
 * the C++ type. The vector templates call the same overloads for each item, so nested vectors work
 * by recursion. FromValue returns false when the value does not fit and leaves the target as it
 * was, so a caller can keep a default there. WireName maps the same C++ types to a word for the
 * kind.
 */
#pragma once
// Typed values to and from wire values, for remote procedure arguments and state streams.
// Reading refuses another kind, and non-finite floats, vectors and rotations.
#include "net/wire/Value.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

namespace ew::net {

inline Value ToValue(bool v) { return Value(v); }
inline Value ToValue(std::uint8_t v) { return Value(v); }
inline Value ToValue(std::int32_t v) { return Value(v); }
inline Value ToValue(float v) { return Value(v); }
inline Value ToValue(const std::string& v) { return Value(v); }
// Without this overload a string literal would become a bool, because the pointer-to-bool
// conversion beats the one to std::string.
inline Value ToValue(const char* v) { return Value(v); }
inline Value ToValue(const ew::Vector3& v) { return Value(v); }
inline Value ToValue(const ew::Quaternion& v) { return Value(v); }
inline Value ToValue(const Value& v) { return v; }
inline Value ToValue(const ValueArray& v) { return Value(v); }
template <typename T>
Value ToValue(const std::vector<T>& items) {
    ValueArray out;
    out.reserve(items.size());
    // A std::vector<bool> may yield a proxy object instead of a bool; the cast makes the bool
    // overload the match.
    for (const auto& item : items) out.push_back(ToValue(static_cast<T>(item)));
    return out;
}

inline bool FromValue(const Value& v, bool& out) { return v.AsBool() ? (out = *v.AsBool(), true) : false; }
inline bool FromValue(const Value& v, std::uint8_t& out) { return v.AsByte() ? (out = *v.AsByte(), true) : false; }
inline bool FromValue(const Value& v, std::int32_t& out) { return v.AsInt() ? (out = *v.AsInt(), true) : false; }
inline bool FromValue(const Value& v, float& out) {
    if (!v.AsFloat() || !std::isfinite(*v.AsFloat())) return false;
    out = *v.AsFloat();
    return true;
}
inline bool FromValue(const Value& v, std::string& out) { return v.AsString() ? (out = *v.AsString(), true) : false; }
inline bool FromValue(const Value& v, ew::Vector3& out) {
    if (!v.AsVector3() || !IsFinite(v)) return false;
    out = *v.AsVector3();
    return true;
}
inline bool FromValue(const Value& v, ew::Quaternion& out) {
    if (!v.AsQuaternion() || !IsFinite(v)) return false;
    out = *v.AsQuaternion();
    return true;
}
// Takes any kind, null included, so this overload cannot fail.
inline bool FromValue(const Value& v, Value& out) {
    out = v;
    return true;
}
inline bool FromValue(const Value& v, ValueArray& out) { return v.AsArray() ? (out = *v.AsArray(), true) : false; }
template <typename T>
bool FromValue(const Value& v, std::vector<T>& out) {
    const ValueArray* items = v.AsArray();
    if (!items) return false;
    // Items collect in a local vector first: with T an int, [1, 2, "x"] fails at the third item
    // and out keeps its old contents.
    std::vector<T> result;
    result.reserve(items->size());
    for (const Value& item : *items) {
        T t{};
        if (!FromValue(item, t)) return false;
        result.push_back(t);
    }
    out = std::move(result);
    return true;
}

// Name of the kind a C++ type travels as, for log lines.
template <typename T> constexpr const char* WireName() {
    // The match is exact: a const or reference type such as const std::string& falls through to
    // the last name, as vectors do.
    if constexpr (std::is_same_v<T, bool>) return "bool";
    else if constexpr (std::is_same_v<T, std::uint8_t>) return "byte";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "int";
    else if constexpr (std::is_same_v<T, float>) return "float";
    else if constexpr (std::is_same_v<T, std::string>) return "string";
    else if constexpr (std::is_same_v<T, ew::Vector3>) return "Vector3";
    else if constexpr (std::is_same_v<T, ew::Quaternion>) return "Quaternion";
    else return "array or value";
}

} // namespace ew::net
