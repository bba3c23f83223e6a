/*
 * Turns Value trees into msgpack bytes and back. Encoding walks the tree recursively and appends
 * to the caller's buffer through a sink that the packer writes to; decoding lets the msgpack
 * parser call a visitor, which assembles the tree on a stack of open arrays. The visitor refuses a
 * wrong kind, size or count as soon as it meets it, and the first reason it records becomes the
 * text of the failed result. Limits and UTF-8 are checked in decoding only, so a tree encoded here
 * can still be refused by Decode.
 */
#include "net/wire/Codec.h"

#include <fmt/format.h>
#include <msgpack.hpp>

#include <bit>
#include <cstring>
#include <limits>

namespace ew::net {
namespace {

struct ByteSink {
    Bytes& out;
    void write(const char* data, std::size_t size) {
        out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(data),
                   reinterpret_cast<const std::uint8_t*>(data) + size);
    }
};

// Shifts the bytes out of the bit pattern, so the result is the same on hosts of either byte
// order: 1.0f is 0x3f800000 and becomes 00 00 80 3f.
void PutFloatLE(char* at, float f) {
    const auto bits = std::bit_cast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
}

float GetFloatLE(const char* at) {
    std::uint32_t bits = 0;
    // Each char goes through uint8_t first; a negative char would otherwise sign-extend and set
    // the higher bits.
    for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(at[i])) << (8 * i);
    return std::bit_cast<float>(bits);
}

// An extension value made of little-endian float32s, in the given order.
template <std::size_t N>
void PackFloatExt(msgpack::packer<ByteSink>& pk, std::int8_t type, const float (&floats)[N]) {
    char body[4 * N];
    for (std::size_t i = 0; i < N; ++i) PutFloatLE(body + 4 * i, floats[i]);
    pk.pack_ext(4 * N, type);
    pk.pack_ext_body(body, 4 * N);
}

// Recursive over arrays. Takes both the packer and its sink because floats bypass the packer; the
// two must write to the same buffer, or the values would come out of order.
void Pack(msgpack::packer<ByteSink>& pk, ByteSink& sink, const Value& value) {
    switch (value.Type()) {
    case ValueType::Null: pk.pack_nil(); break;
    case ValueType::Bool: *value.AsBool() ? pk.pack_true() : pk.pack_false(); break;
    case ValueType::Byte: {
        const char b = static_cast<char>(*value.AsByte());
        pk.pack_ext(1, kExtByte);
        pk.pack_ext_body(&b, 1);
        break;
    }
    case ValueType::Int: pk.pack_int32(*value.AsInt()); break;
    case ValueType::Float: {
        // Written by hand: the packer turns whole-numbered floats into integers, losing the kind.
        const auto bits = std::bit_cast<std::uint32_t>(*value.AsFloat());
        // 0xca marks a float32, followed by its bits high byte first, unlike the little-endian
        // extension bodies: 1.0f gives ca 3f 80 00 00.
        const char buf[5] = {static_cast<char>(0xca), static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                             static_cast<char>(bits >> 8), static_cast<char>(bits)};
        sink.write(buf, 5);
        break;
    }
    case ValueType::String: {
        const std::string& s = *value.AsString();
        pk.pack_str(static_cast<std::uint32_t>(s.size()));
        pk.pack_str_body(s.data(), static_cast<std::uint32_t>(s.size()));
        break;
    }
    case ValueType::Vector3: {
        const auto& v = *value.AsVector3();
        PackFloatExt(pk, kExtVector3, {v.x, v.y, v.z});
        break;
    }
    case ValueType::Quaternion: {
        const auto& q = *value.AsQuaternion();
        PackFloatExt(pk, kExtQuaternion, {q.x, q.y, q.z, q.w});
        break;
    }
    case ValueType::Array: {
        const auto& items = *value.AsArray();
        pk.pack_array(static_cast<std::uint32_t>(items.size()));
        for (const Value& item : items) Pack(pk, sink, item);
        break;
    }
    }
}

// Builds a Value tree straight from the parser, refusing anything outside the wire forms.
class ValueBuilder : public msgpack::null_visitor {
public:
    explicit ValueBuilder(const DecodeLimits& limits) : m_Limits(limits) {}

    bool visit_nil() { return Put(Value()); }
    bool visit_boolean(bool v) { return Put(Value(v)); }
    bool visit_positive_integer(std::uint64_t v) {
        // Compared as unsigned before the cast, since a large uint64 would not survive it:
        // 2147483647 passes, 2147483648 is refused.
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return Fail("integer out of int32 range");
        return Put(Value(static_cast<std::int32_t>(v)));
    }
    // The parser hands every int64 here, the positive ones too.
    bool visit_negative_integer(std::int64_t v) {
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return Fail("integer out of int32 range");
        return Put(Value(static_cast<std::int32_t>(v)));
    }
    bool visit_float32(float v) { return Put(Value(v)); }
    bool visit_float64(double) { return Fail("float64 is not a wire value"); }
    bool visit_str(const char* v, std::uint32_t size) {
        if (size > m_Limits.maxStringBytes)
            return Fail(fmt::format("string of {} bytes is over the limit of {}", size, m_Limits.maxStringBytes));
        // Refused here so that no peer ever receives, through the server, text it cannot read.
        if (!IsValidUtf8(std::string_view(v, size))) return Fail("string is not valid UTF-8");
        return Put(Value(std::string(v, size)));
    }
    bool visit_bin(const char*, std::uint32_t) { return Fail("binary is not a wire value"); }
    bool visit_ext(const char* v, std::uint32_t size) {
        if (size < 1) return Fail("empty extension");
        // The parser counts the type byte in `size`: a Vector3 arrives as 13 bytes, one of type
        // and 12 of body.
        const auto type = static_cast<std::int8_t>(v[0]);
        const char* body = v + 1;
        const std::uint32_t bodySize = size - 1;
        if (type == kExtByte && bodySize == 1) return Put(Value(static_cast<std::uint8_t>(body[0])));
        if (type == kExtVector3 && bodySize == 12)
            return Put(Value(ew::Vector3(GetFloatLE(body), GetFloatLE(body + 4), GetFloatLE(body + 8))));
        // The body holds x, y, z, w, as Pack wrote it, while the constructor takes w first, hence
        // the read at offset 12 before offset 0.
        if (type == kExtQuaternion && bodySize == 16)
            return Put(Value(ew::Quaternion(GetFloatLE(body + 12), GetFloatLE(body), GetFloatLE(body + 4),
                                            GetFloatLE(body + 8))));
        return Fail(fmt::format("extension type {} of {} bytes", type, bodySize));
    }
    bool start_array(std::uint32_t count) {
        // Checked before the reserve below, so a header claiming four billion items cannot make it
        // allocate.
        if (count > m_Limits.maxArrayItems) return Fail(fmt::format("array of {} items", count));
        // The stack holds the arrays already open around this one: with a maxDepth of 8, the
        // eighth nested array finds 7 and passes, the ninth finds 8 and is refused.
        if (m_Stack.size() >= m_Limits.maxDepth) return Fail("arrays nested too deep");
        if (!Count()) return false;
        Value::Array items;
        items.reserve(count);
        m_Stack.push_back(std::move(items));
        return true;
    }
    bool start_array_item() { return true; }
    bool end_array_item() { return true; }
    bool end_array() {
        Value::Array items = std::move(m_Stack.back());
        m_Stack.pop_back();
        // Store rather than Put, because start_array already counted this array. The pop above
        // comes first so that the finished array lands in its parent, or in `result` when it was
        // the outermost.
        return Store(Value(std::move(items)));
    }
    bool start_map(std::uint32_t) { return Fail("map is not a wire value"); }
    void parse_error(std::size_t, std::size_t at) { SetError(fmt::format("malformed msgpack at byte {}", at)); }
    void insufficient_bytes(std::size_t, std::size_t) { SetError("truncated msgpack"); }

    std::optional<Value> result;
    std::string error;

private:
    // Arrays count as well as their items: [1, 2] uses 3 of maxTotalValues.
    bool Count() {
        if (++m_Total > m_Limits.maxTotalValues) return Fail("too many values");
        return true;
    }
    bool Put(Value v) { return Count() && Store(std::move(v)); }
    bool Store(Value v) {
        if (m_Stack.empty()) result = std::move(v);
        else m_Stack.back().push_back(std::move(v));
        return true;
    }
    bool Fail(std::string why) {
        SetError(std::move(why));
        return false;
    }
    void SetError(std::string why) {
        // The first reason stays, so a specific refusal is not overwritten by a later general one.
        if (error.empty()) error = std::move(why);
    }

    const DecodeLimits& m_Limits;
    std::vector<Value::Array> m_Stack;
    std::size_t m_Total = 0;
};

} // namespace

void Encode(const Value& value, Bytes& out) {
    ByteSink sink{out};
    msgpack::packer<ByteSink> pk(sink);
    Pack(pk, sink, value);
}

Bytes Encode(const Value& value) {
    Bytes out;
    Encode(value, out);
    return out;
}

DecodeResult Decode(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    DecodeResult r;
    if (bytes.empty()) {
        r.error = "empty message";
        return r;
    }
    if (bytes.size() > limits.maxBytes) {
        r.error = fmt::format("message of {} bytes", bytes.size());
        return r;
    }
    ValueBuilder builder(limits);
    std::size_t offset = 0;
    bool ok = false;
    try {
        ok = msgpack::parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset, builder);
    } catch (const std::exception& e) {
        builder.error = builder.error.empty() ? std::string("malformed msgpack: ") + e.what() : builder.error;
        ok = false;
    }
    if (!ok || !builder.result) {
        r.error = builder.error.empty() ? "malformed msgpack" : builder.error;
        return r;
    }
    // The parser stops after one value, with `offset` just past it: c0 c0 parses as a null and
    // leaves 1 trailing byte, which is refused.
    if (offset != bytes.size()) {
        r.error = fmt::format("{} trailing bytes", bytes.size() - offset);
        return r;
    }
    r.value = std::move(builder.result);
    return r;
}

} // namespace ew::net
