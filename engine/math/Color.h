#pragma once
// RGBA colour with float channels in 0..1, and its text forms ("#RRGGBB" and rich-text names).
#include <string>
#include <string_view>

namespace ew {

struct Color {
    float r = 0.f, g = 0.f, b = 0.f, a = 1.f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    friend constexpr bool operator==(const Color&, const Color&) = default;
    friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend constexpr Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    friend constexpr Color operator*(float s, Color x) { return x * s; }

    static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, grey, clear;
};

inline constexpr Color Color::white{1.f, 1.f, 1.f, 1.f};
inline constexpr Color Color::black{0.f, 0.f, 0.f, 1.f};
inline constexpr Color Color::red{1.f, 0.f, 0.f, 1.f};
inline constexpr Color Color::green{0.f, 1.f, 0.f, 1.f};
inline constexpr Color Color::blue{0.f, 0.f, 1.f, 1.f};
// The game's warm yellow (#FFEB04), used for item names and the message list; the rich-text
// name "yellow" is the pure #FFFF00.
inline constexpr Color Color::yellow{1.f, 235.f / 255.f, 4.f / 255.f, 1.f};
inline constexpr Color Color::cyan{0.f, 1.f, 1.f, 1.f};
inline constexpr Color Color::magenta{1.f, 0.f, 1.f, 1.f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.f};
inline constexpr Color Color::clear{0.f, 0.f, 0.f, 0.f};

// t clamped to 0..1.
Color Lerp(const Color& from, const Color& to, float t);
Color LerpUnclamped(const Color& from, const Color& to, float t);
// Every channel within eps.
bool Approximately(const Color& x, const Color& y, float eps = 1e-4f);

// Channel as a byte: round(c * 255), clamped to 0..255 (NaN gives 0).
unsigned char ColorChannelToByte(float c);

// "#RRGGBB" / "#RRGGBBAA", upper-case hexadecimal.
std::string ColorToHex(const Color& color);
std::string ColorToHexRGBA(const Color& color);

// Reads "#RRGGBB", "#RRGGBBAA" (either case) or a rich-text colour name ("red", "cyan", "orange"...,
// any case). Leaves `out` untouched and returns false on anything else.
bool ParseHtmlColor(std::string_view text, Color& out);

} // namespace ew
