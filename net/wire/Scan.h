#pragma once
// Checks encoded wire values where they lie, by exactly the rules Decode applies, without building
// them and without allocating: for the server's relay paths, which pass on the bytes as they came.
// What the scanner takes, Decode takes, and the other way round.
#include "net/wire/Codec.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ew::net {

// The kinds found among an array's items, one bit per ValueType.
using KindSet = std::uint16_t;
constexpr KindSet KindBit(ValueType type) { return static_cast<KindSet>(1u << static_cast<unsigned>(type)); }

// What a procedure's argument list is checked against: a value's kind and, for an array, its items' kinds.
struct ArgKind {
    ValueType type = ValueType::Null;
    KindSet items = 0;
};

class WireScanner {
public:
    WireScanner(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);

    // Each reads one value at the current position, inside `depth` enclosing arrays, and moves past
    // it; false when the value is not of that kind or breaks a rule (the scanner is then spent).
    bool ArrayHeader(std::uint32_t& count, std::size_t depth);
    bool Int(std::int32_t& out);
    bool Bool(bool& out);
    bool Byte(std::uint8_t& out);
    bool String(std::string_view& out);
    // Any value, arrays with everything inside them. `kind` gets its kind and, for an array,
    // `items` the kinds of its direct items.
    bool Skip(std::size_t depth, ValueType* kind = nullptr, KindSet* items = nullptr);

    std::size_t Offset() const { return m_At; }
    // Everything was read and within the limits: no trailing bytes.
    bool Done() const { return m_Ok && m_At == m_Bytes.size(); }

private:
    bool Fail() { return m_Ok = false; }
    bool Count();
    bool Take(std::size_t n, std::uint64_t& out); // big-endian
    bool Need(std::size_t n) const { return m_Bytes.size() - m_At >= n; }

    std::span<const std::uint8_t> m_Bytes;
    const DecodeLimits& m_Limits;
    std::size_t m_At = 0;
    std::size_t m_Total = 0; // values read, arrays included
    bool m_Ok = true;
};

// Appends the msgpack form of an int32 (the shortest, as Encode writes it).
void AppendInt(Bytes& out, std::int32_t value);

} // namespace ew::net
