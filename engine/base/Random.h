#pragma once
// The device's random source (the App owns one). Seeded explicitly, so a seed gives the same
// sequence on every run and every machine; nothing here touches a process-wide generator.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace ew {

class Random {
public:
    explicit Random(std::uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(std::uint32_t seed);
    // A seed from the operating system's entropy source, for a real device's start-up.
    static std::uint32_t EntropySeed();

    // Uniform in [lo, hi): includes lo, excludes hi. Returns lo when hi <= lo.
    int Range(int lo, int hi);
    // Uniform in [lo, hi], both ends included (also when hi < lo: then in [hi, lo]).
    float Range(float lo, float hi);
    // Uniform in [0, 1], both ends included.
    float Value();

    Vector3 InsideUnitSphere(); // uniform in the ball of radius 1
    Vector2 InsideUnitCircle(); // uniform in the disc of radius 1
    Vector3 OnUnitSphere();     // uniform on the sphere's surface
    Quaternion RotationUniform(); // uniform over all rotations

    // Raw 64 bits, for callers that build their own distributions.
    std::uint64_t NextBits();

private:
    // Unit-interval value in [0, 1).
    double Fraction();
    std::uint64_t m_State[4];
};

} // namespace ew
