#pragma once
// Wire values on msgpack. Null, bool, int32, float32, string and arrays use the plain msgpack kinds;
// byte, Vector3 and Quaternion are msgpack extensions (types 1, 2, 3) holding little-endian bytes.
// Decoding accepts exactly these forms and nothing else: no maps, no binaries, no float64, no
// integers outside int32, no strings that are not UTF-8, no trailing bytes, and the limits below.
#include "net/wire/Text.h"
#include "net/wire/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ew::net {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::int8_t kExtByte = 1;
inline constexpr std::int8_t kExtVector3 = 2;
inline constexpr std::int8_t kExtQuaternion = 3;

// The longest string any message may carry; the room server names tighter limits for names.
inline constexpr std::size_t kMaxStringBytes = 4096;

struct DecodeLimits {
    std::size_t maxBytes = 64 * 1024;     // whole buffer
    std::size_t maxStringBytes = kMaxStringBytes;
    std::size_t maxArrayItems = 1024;
    std::size_t maxDepth = 8;             // nested arrays
    std::size_t maxTotalValues = 8192;    // all values in the tree
};

void Encode(const Value& value, Bytes& out); // appends
Bytes Encode(const Value& value);

struct DecodeResult {
    std::optional<Value> value;
    std::string error; // set when value is empty
    explicit operator bool() const { return value.has_value(); }
};

DecodeResult Decode(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});

} // namespace ew::net
