/*
 * Decodes UTF-8 by hand to check, count and cut text. SequenceLength does the decoding and reports
 * a broken sequence as 0. IsValid stops at that 0, Length and Prefix step over one byte instead so
 * that their loops still advance, and PopBack uses it to confirm where the last character starts.
 */
#include "engine/input/Utf8.h"

namespace ew::utf8 {

namespace {

// Length of the well-formed sequence starting at text[i], or 0 when it is broken.
size_t SequenceLength(std::string_view text, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t n;
    char32_t cp;
    if ((lead & 0xE0) == 0xC0) { n = 2; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { n = 3; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { n = 4; cp = lead & 0x07; }
    else return 0;
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Smallest code point that needs each length, indexed by n. C0 80 decodes to 0, below 0x80,
    // and is rejected as overlong.
    static constexpr char32_t kMinForLength[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

} // namespace

bool IsValid(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t n = SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

size_t Length(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        size_t n = SequenceLength(text, i);
        i += n == 0 ? 1 : n;
    }
    return count;
}

std::string_view Prefix(std::string_view text, size_t count) {
    size_t i = 0;
    for (size_t c = 0; c < count && i < text.size(); ++c) {
        size_t n = SequenceLength(text, i);
        i += n == 0 ? 1 : n;
    }
    return text.substr(0, i);
}

bool PopBack(std::string& text) {
    if (text.empty()) return false;
    size_t i = text.size() - 1;
    // Step back over continuation bytes to the lead byte of the last character.
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 && text.size() - i < 4) --i;
    // If the bytes from i to the end are not one whole sequence, only the last byte goes: "a"
    // followed by a stray 0x80 keeps its "a".
    if (SequenceLength(text, i) != text.size() - i) i = text.size() - 1;
    text.erase(i);
    return true;
}

std::string WithoutControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto b = static_cast<unsigned char>(ch);
        // Bytes of multi-byte characters are all 0x80 or above, so this test cannot split one.
        if (b < 0x20 || b == 0x7F) continue;
        out.push_back(ch);
    }
    return out;
}

} // namespace ew::utf8
