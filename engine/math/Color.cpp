/*
 * Blends and compares colours and converts them to and from text. Output goes from a float channel
 * to a rounded byte and then to two hexadecimal digits. ParseHtmlColor goes the other way, taking
 * either digits after '#' or a name from a fixed table, and writes its result only once the whole
 * text has been accepted. A byte that is read in and written out again comes back unchanged.
 */
#include "engine/math/Color.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ew {

// A t outside 0..1 extrapolates: from 0.2 to 0.6 at t = 1.5 gives 0.8, and a channel may leave
// 0..1.
Color LerpUnclamped(const Color& from, const Color& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

Color Lerp(const Color& from, const Color& to, float t) {
    return LerpUnclamped(from, to, std::clamp(t, 0.f, 1.f));
}

// A NaN channel fails its comparison, so such a colour equals nothing, itself included.
bool Approximately(const Color& x, const Color& y, float eps) {
    return std::fabs(x.r - y.r) <= eps && std::fabs(x.g - y.g) <= eps && std::fabs(x.b - y.b) <= eps &&
           std::fabs(x.a - y.a) <= eps;
}

unsigned char ColorChannelToByte(float c) {
    if (!(c > 0.f)) return 0; // also NaN
    if (c >= 1.f) return 255;
    // Here c is between 0 and 1, so the rounded product fits a byte: 0.5 gives 127.5, which rounds
    // to 128.
    return static_cast<unsigned char>(std::lround(c * 255.f));
}

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendByte(std::string& out, unsigned char v) {
    // High half first: 165 splits into 10 and 5 and is written as "A5".
    out.push_back(kHexDigits[v >> 4]);
    out.push_back(kHexDigits[v & 15]);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    std::string_view name;
    unsigned rgb;
};

// The colour names the text element understands inside <color=...>.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"aqua", 0x00FFFF},      {"black", 0x000000},  {"blue", 0x0000FF},   {"brown", 0xA52A2A},
    {"cyan", 0x00FFFF},      {"darkblue", 0x0000A0}, {"fuchsia", 0xFF00FF}, {"green", 0x008000},
    {"grey", 0x808080},      {"gray", 0x808080},   {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},
    {"magenta", 0xFF00FF},   {"maroon", 0x800000}, {"navy", 0x000080},   {"olive", 0x808000},
    {"orange", 0xFFA500},    {"purple", 0x800080}, {"red", 0xFF0000},    {"silver", 0xC0C0C0},
    {"teal", 0x008080},      {"white", 0xFFFFFF},  {"yellow", 0xFFFF00},
}};

// Only x is folded to lower case, and only its ASCII letters, so y must already be lower case, as
// the table's names are.
bool SameNameIgnoringCase(std::string_view x, std::string_view y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
        char c = x[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != y[i]) return false;
    }
    return true;
}

} // namespace

std::string ColorToHex(const Color& color) {
    std::string out = "#";
    AppendByte(out, ColorChannelToByte(color.r));
    AppendByte(out, ColorChannelToByte(color.g));
    AppendByte(out, ColorChannelToByte(color.b));
    return out;
}

std::string ColorToHexRGBA(const Color& color) {
    std::string out = ColorToHex(color);
    AppendByte(out, ColorChannelToByte(color.a));
    return out;
}

bool ParseHtmlColor(std::string_view text, Color& out) {
    if (!text.empty() && text[0] == '#') {
        std::string_view digits = text.substr(1);
        // Both accepted lengths are even, which keeps digits[i + 1] in range below.
        if (digits.size() != 6 && digits.size() != 8) return false;
        // Alpha starts at 1 for the six-digit form. Collecting in a local array keeps `out`
        // untouched when a later digit is bad.
        float channels[4] = {0.f, 0.f, 0.f, 1.f};
        for (size_t i = 0; i < digits.size(); i += 2) {
            int hi = HexValue(digits[i]);
            int lo = HexValue(digits[i + 1]);
            if (hi < 0 || lo < 0) return false;
            // "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
            channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    for (const NamedColor& named : kNamedColors) {
        if (SameNameIgnoringCase(text, named.name)) {
            // Unpacks red from the top byte down: 0xFFA500 gives 255, 165 and 0, or about (1,
            // 0.647, 0).
            out = {static_cast<float>((named.rgb >> 16) & 255) / 255.f,
                   static_cast<float>((named.rgb >> 8) & 255) / 255.f,
                   static_cast<float>(named.rgb & 255) / 255.f, 1.f};
            return true;
        }
    }
    return false;
}

} // namespace ew
