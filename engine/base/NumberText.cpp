/*
 * Converts numbers to and from text with to_chars and from_chars, which ignore the locale.
 * Formatting settles the special float values first and then adjusts the exponent letter. Parsing
 * trims blanks and a leading plus, and then demands that the number use up all the remaining text.
 */
#include "engine/base/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace ew {

namespace {

// `digits` 0: the shortest form that reads back as the same float.
std::string Format(float value, int digits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0.f ? "Infinity" : "-Infinity";
    // Negative zero compares equal to zero, so its sign is dropped here.
    if (value == 0.f) return "0";
    char buffer[32];
    // With 7 digits, 16777216 is rounded to 1.677722e+07; the form without a precision keeps as
    // many digits as the round trip needs.
    auto [end, ec] = digits > 0 ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits)
                                : std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return "0"; // cannot happen: 32 bytes hold any float
    std::string text(buffer, end);
    for (char& c : text) {
        if (c == 'e') c = 'E';
    }
    return text;
}

} // namespace

std::string FormatFloat(float value) { return Format(value, 7); }
std::string FormatFloatExact(float value) { return Format(value, 0); }

std::string FormatInt(int value) {
    // The longest int, -2147483648, takes 11 characters.
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// from_chars takes '-' but not '+'.
std::string_view DropPlus(std::string_view text) {
    // The plus stays in front of a second sign, so "+-5" is rejected instead of being read as -5.
    // A lone "+" stays too and fails to parse.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

} // namespace

bool ParseFloat(std::string_view text, float& out) {
    text = DropPlus(TrimBlanks(text));
    if (text.empty()) return false;
    float value = 0.f;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The end check turns down "12px", where parsing stops early. The finite check is needed
    // because from_chars accepts "inf" and "nan".
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool ParseInt(std::string_view text, int& out) {
    text = DropPlus(TrimBlanks(text));
    if (text.empty()) return false;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // "12.5" stops at the point and is rejected, not truncated; a value too big for int comes back
    // as an error code.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

} // namespace ew
