/*
 * Walks encoded values in place with one forward position and a failure flag that sticks. A reader
 * looks at the head byte, checks that enough bytes remain, moves the position and adds to the
 * running total of values; Skip picks the reader by head byte and calls itself for array items.
 * After a failure later reads fail too and Done is false, so a caller can rely on an output only
 * when its call returned true.
 */
#include "net/wire/Scan.h"

#include <limits>

namespace ew::net {

// Keeps a view of the bytes and a reference to the limits, so both must outlive the scanner. An
// empty or oversized buffer starts it as failed.
WireScanner::WireScanner(std::span<const std::uint8_t> bytes, const DecodeLimits& limits)
    : m_Bytes(bytes), m_Limits(limits) {
    if (bytes.empty() || bytes.size() > limits.maxBytes) m_Ok = false;
}

bool WireScanner::Count() {
    if (++m_Total > m_Limits.maxTotalValues) return Fail();
    return true;
}

// Reads n bytes, at most 8, high byte first: 01 2c gives 0x01, then 0x012c, which is 300. A short
// buffer leaves the position unmoved.
bool WireScanner::Take(std::size_t n, std::uint64_t& out) {
    if (!Need(n)) return Fail();
    out = 0;
    for (std::size_t i = 0; i < n; ++i) out = (out << 8) | m_Bytes[m_At + i];
    m_At += n;
    return true;
}

bool WireScanner::ArrayHeader(std::uint32_t& count, std::size_t depth) {
    if (!m_Ok || !Need(1)) return Fail();
    const std::uint8_t head = m_Bytes[m_At];
    std::uint64_t n = 0;
    if (head >= 0x90 && head <= 0x9f) {
        n = head & 0x0fu;
        ++m_At;
    } else if (head == 0xdc || head == 0xdd) {
        ++m_At;
        if (!Take(head == 0xdc ? 2 : 4, n)) return false;
    } else {
        return Fail();
    }
    // `depth` plays the part of the decoder's stack size, so both refuse the same nesting. The
    // header counts as one value; the items count themselves when read.
    if (n > m_Limits.maxArrayItems || depth >= m_Limits.maxDepth || !Count()) return Fail();
    count = static_cast<std::uint32_t>(n);
    return true;
}

bool WireScanner::Int(std::int32_t& out) {
    if (!m_Ok || !Need(1)) return Fail();
    const std::uint8_t head = m_Bytes[m_At];
    std::int64_t v = 0;
    std::uint64_t raw = 0;
    if (head <= 0x7f) {
        v = head;
        ++m_At;
    } else if (head >= 0xe0) {
        v = static_cast<std::int8_t>(head);
        ++m_At;
    } else if (head >= 0xcc && head <= 0xcf) { // uint 8, 16, 32, 64
        ++m_At;
        if (!Take(std::size_t{1} << (head - 0xcc), raw)) return false;
        if (raw > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return Fail();
        v = static_cast<std::int64_t>(raw);
    } else if (head >= 0xd0 && head <= 0xd3) { // int 8, 16, 32, 64
        const std::size_t n = std::size_t{1} << (head - 0xd0);
        ++m_At;
        if (!Take(n, raw)) return false;
        // Sign-extend from n bytes.
        const unsigned shift = static_cast<unsigned>(64 - 8 * n);
        // For d1 ff fe, raw is 0xfffe and shift is 48: the left shift puts the sign bit on top and
        // the arithmetic right shift brings back -2.
        v = static_cast<std::int64_t>(raw << shift) >> shift;
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return Fail();
    } else {
        return Fail();
    }
    if (!Count()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

bool WireScanner::Bool(bool& out) {
    if (!m_Ok || !Need(1)) return Fail();
    const std::uint8_t head = m_Bytes[m_At];
    if (head != 0xc2 && head != 0xc3) return Fail();
    ++m_At;
    out = head == 0xc3;
    return Count();
}

bool WireScanner::Byte(std::uint8_t& out) {
    // Any extension form of the byte type; its one byte of body ends it.
    ValueType kind = ValueType::Null;
    if (!Skip(0, &kind)) return false;
    if (kind != ValueType::Byte) return Fail();
    // Skip has moved just past the value, so the body is the byte before the position, whatever
    // the header's length: d4 01 05 and c7 01 01 05 both give 5.
    out = m_Bytes[m_At - 1];
    return true;
}

bool WireScanner::String(std::string_view& out) {
    if (!m_Ok || !Need(1)) return Fail();
    const std::uint8_t head = m_Bytes[m_At];
    std::uint64_t size = 0;
    if (head >= 0xa0 && head <= 0xbf) {
        size = head & 0x1fu;
        ++m_At;
    } else if (head >= 0xd9 && head <= 0xdb) { // str 8, 16, 32
        ++m_At;
        if (!Take(std::size_t{1} << (head - 0xd9), size)) return false;
    } else {
        return Fail();
    }
    if (!Need(size)) return Fail();
    if (size > m_Limits.maxStringBytes) return Fail();
    // A view into the scanned buffer, not a copy; it lasts only as long as those bytes do.
    out = std::string_view(reinterpret_cast<const char*>(m_Bytes.data() + m_At), size);
    if (!IsValidUtf8(out)) return Fail();
    m_At += size;
    return Count();
}

// A value is counted exactly once: Bool, Int, String and ArrayHeader do it themselves and read the
// head byte again, so it must not be consumed before calling them. `items` is written for arrays
// only.
bool WireScanner::Skip(std::size_t depth, ValueType* kind, KindSet* items) {
    if (!m_Ok || !Need(1)) return Fail();
    const std::uint8_t head = m_Bytes[m_At];
    ValueType found = ValueType::Null;
    if (head == 0xc0) {
        ++m_At;
        if (!Count()) return false;
    } else if (head == 0xc2 || head == 0xc3) {
        bool ignored = false;
        if (!Bool(ignored)) return false;
        found = ValueType::Bool;
    } else if (head <= 0x7f || head >= 0xe0 || (head >= 0xcc && head <= 0xcf) || (head >= 0xd0 && head <= 0xd3)) {
        std::int32_t ignored = 0;
        if (!Int(ignored)) return false;
        found = ValueType::Int;
    } else if (head == 0xca) {
        if (!Need(5)) return Fail();
        m_At += 5;
        if (!Count()) return false;
        found = ValueType::Float;
    } else if ((head >= 0xa0 && head <= 0xbf) || (head >= 0xd9 && head <= 0xdb)) {
        std::string_view ignored;
        if (!String(ignored)) return false;
        found = ValueType::String;
    } else if ((head >= 0xd4 && head <= 0xd8) || (head >= 0xc7 && head <= 0xc9)) {
        // Extensions: fixext 1, 2, 4, 8, 16, or ext 8, 16, 32 with a length; then the type byte.
        std::uint64_t size = 0;
        ++m_At;
        if (head >= 0xd4) size = std::uint64_t{1} << (head - 0xd4);
        else if (!Take(std::size_t{1} << (head - 0xc7), size)) return false;
        // `size` leaves out the type byte, hence the 1. No fixext form has 12 bytes, so a Vector3
        // starts with a length, as in c7 0c 02.
        if (!Need(1 + size)) return Fail();
        const auto type = static_cast<std::int8_t>(m_Bytes[m_At]);
        if (type == kExtByte && size == 1) found = ValueType::Byte;
        else if (type == kExtVector3 && size == 12) found = ValueType::Vector3;
        else if (type == kExtQuaternion && size == 16) found = ValueType::Quaternion;
        else return Fail();
        m_At += 1 + size;
        if (!Count()) return false;
    } else if ((head >= 0x90 && head <= 0x9f) || head == 0xdc || head == 0xdd) {
        std::uint32_t count = 0;
        if (!ArrayHeader(count, depth)) return false;
        KindSet seen = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            ValueType item = ValueType::Null;
            // Recursion ends at maxDepth because ArrayHeader refuses before an item is read. What
            // lies inside a nested array is checked but not added to `seen`.
            if (!Skip(depth + 1, &item)) return false;
            seen = static_cast<KindSet>(seen | KindBit(item));
        }
        if (items) *items = seen;
        found = ValueType::Array;
    } else {
        // Maps, binaries, float64, and the byte msgpack never uses.
        return Fail();
    }
    if (kind) *kind = found;
    return true;
}

void AppendInt(Bytes& out, std::int32_t value) { Encode(Value(value), out); }

} // namespace ew::net
