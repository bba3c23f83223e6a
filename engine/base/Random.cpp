/*
 * Expands a 32-bit seed into 256 bits of state and draws the distributions from it. The sampling
 * methods reach NextBits directly or through Fraction or Value, so each draw advances one shared
 * sequence, and a changed order of calls changes later results. The rejection loops use a varying
 * number of draws.
 */
#include "engine/base/Random.h"

#include <cmath>
#include <random>

namespace ew {

namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must be 1 to 63: at 0 the right shift would be by 64, which is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

constexpr double kTwoPi = 6.283185307179586476925;

} // namespace

void Random::SetSeed(std::uint32_t seed) {
    // xoshiro256** seeded through SplitMix64, so every seed (also 0) gives a well-mixed state.
    std::uint64_t x = seed;
    for (std::uint64_t& word : m_State) word = SplitMix64(x);
}

std::uint32_t Random::EntropySeed() {
    std::random_device device;
    return static_cast<std::uint32_t>(device());
}

std::uint64_t Random::NextBits() {
    std::uint64_t* s = m_State;
    const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

// Keeps the top 53 bits, a double's full precision, so the largest result is 1 - 2^-53.
double Random::Fraction() { return static_cast<double>(NextBits() >> 11) * 0x1.0p-53; }

int Random::Range(int lo, int hi) {
    // Returns without a draw, so an empty range leaves the sequence where it was.
    if (hi <= lo) return lo;
    // Widened first, since hi - lo can overflow an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // For Range(0, 6) limit is 2^64 - 4, a multiple of 6, so the top four raw values are redrawn.
    std::uint64_t bits;
    do bits = NextBits();
    while (bits >= limit);
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(bits % span));
}

float Random::Value() {
    // 2^24 + 1 evenly spaced values from 0 to 1, both ends included.
    constexpr std::uint64_t steps = (1u << 24) + 1;
    return static_cast<float>(static_cast<double>(NextBits() % steps) / static_cast<double>(1u << 24));
}

float Random::Range(float lo, float hi) {
    float t = Value();
    if (t == 1.f) return hi; // exact end, whatever the rounding of lo + (hi - lo)
    return lo + (hi - lo) * t;
}

Vector3 Random::InsideUnitSphere() {
    for (;;) {
        Vector3 p(static_cast<float>(Fraction() * 2.0 - 1.0), static_cast<float>(Fraction() * 2.0 - 1.0),
                  static_cast<float>(Fraction() * 2.0 - 1.0));
        // The ball fills about 52% of the cube, so a point takes roughly two tries on average.
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vector2 Random::InsideUnitCircle() {
    for (;;) {
        Vector2 p(static_cast<float>(Fraction() * 2.0 - 1.0), static_cast<float>(Fraction() * 2.0 - 1.0));
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

Vector3 Random::OnUnitSphere() {
    // Uniform height and angle give a uniform point on the sphere (Archimedes).
    double z = Fraction() * 2.0 - 1.0;
    double angle = Fraction() * kTwoPi;
    double r = std::sqrt(1.0 - z * z);
    return Vector3(static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)),
                   static_cast<float>(z));
}

Quaternion Random::RotationUniform() {
    // Shoemake's subgroup algorithm: three uniforms give a uniform unit quaternion.
    double u1 = Fraction(), u2 = Fraction() * kTwoPi, u3 = Fraction() * kTwoPi;
    // The squares of a and b add up to 1, so the quaternion has unit length before the casts to
    // float.
    double a = std::sqrt(1.0 - u1), b = std::sqrt(u1);
    Quaternion q(static_cast<float>(b * std::cos(u3)), static_cast<float>(a * std::sin(u2)),
                 static_cast<float>(a * std::cos(u2)), static_cast<float>(b * std::sin(u3)));
    return glm::normalize(q);
}

} // namespace ew
