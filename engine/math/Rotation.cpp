/*
 * Turns Euler angles, axes and directions into quaternions and back, and measures or limits the
 * turn between two orientations. Degrees become radians just before glm is called, while the
 * vector form of RotateTowards takes radians directly. Vectors too short to normalise are caught
 * before any division, and arguments of acos and asin are clamped so that rounding cannot yield
 * NaN. Angle and Slerp together drive the quaternion form of RotateTowards.
 */
#include "engine/math/Rotation.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace ew {

namespace {
constexpr float kDegToRad = glm::pi<float>() / 180.f;
constexpr float kRadToDeg = 180.f / glm::pi<float>();

// Maps any finite angle into [0, 360): -90 becomes 270 and 725 becomes 5. fmod keeps the sign of
// its input, hence the first correction.
float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.f);
    if (r < 0.f) r += 360.f;
    if (r >= 360.f) r -= 360.f; // fmod of a tiny negative can round up to 360
    return r;
}
} // namespace

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    float len = glm::length(axis);
    if (len < 1e-9f) return IdentityRotation();
    return glm::angleAxis(degrees * kDegToRad, axis / len);
}

// ToEuler's matrix terms hold only for this product order, so change both together.
Quaternion Euler(float x, float y, float z) {
    return AngleAxis(y, Vec3::up) * AngleAxis(x, Vec3::right) * AngleAxis(z, Vec3::forward);
}

Vector3 ToEuler(const Quaternion& q) {
    // R = Ry * Rx * Rz; glm matrices are column-major, m[col][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    float m12 = m[2][1];
    // The element is -sin(x), so pitch lies in -90..90 before wrapping; -10 comes out as 350.
    float x = std::asin(std::clamp(-m12, -1.f, 1.f));
    float y, z;
    if (std::abs(m12) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: pitch is +-90 degrees, fold roll into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        // At +90 only y - z can be recovered: x = 90, y = 30, z = 10 comes back as yaw 20, roll 0.
        z = 0.f;
    }
    return {Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    float flen = glm::length(forward);
    if (flen < 1e-9f) return IdentityRotation();
    Vector3 f = forward / flen;
    Vector3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking along `up`: any right axis will do; pick one that is stable.
        r = glm::cross(std::abs(f.y) < 0.999f ? Vec3::up : Vec3::forward, f);
    }
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-9f || lt < 1e-9f) return IdentityRotation();
    return glm::rotation(from / lf, to / lt);
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation; abs picks the shorter arc and keeps the result within 180.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
    return 2.f * std::acos(d) * kRadToDeg;
}

float Angle(const Vector3& a, const Vector3& b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.f;
    float c = std::clamp(glm::dot(a, b) / denom, -1.f, 1.f);
    return std::acos(c) * kRadToDeg;
}

float SignedAngle(const Vector3& a, const Vector3& b, const Vector3& axis) {
    float unsignedAngle = Angle(a, b);
    // A zero dot product counts as positive, so the sign is never 0.
    float sign = glm::dot(axis, glm::cross(a, b)) < 0.f ? -1.f : 1.f;
    return unsignedAngle * sign;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, std::clamp(t, 0.f, 1.f)));
}

Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    Quaternion bb = glm::dot(a, b) < 0.f ? -b : b;
    Quaternion r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t);
    return glm::normalize(r);
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle < 1e-6f) return to;
    // With 90 degrees between them and maxDegrees 30, t is 1/3; a larger limit stops at the
    // target.
    return Slerp(from, to, std::min(1.f, maxDegrees / angle));
}

Vector3 RotateTowards(const Vector3& from, const Vector3& to, float maxRadians, float maxMagnitudeDelta) {
    float lf = glm::length(from), lt = glm::length(to);
    // Length and direction are limited separately: from 2 to 5 with a delta of 1 gives 3.
    float mag = lf + std::clamp(lt - lf, -maxMagnitudeDelta, maxMagnitudeDelta);
    if (lf < 1e-9f || lt < 1e-9f) {
        Vector3 d = to - from;
        float dl = glm::length(d);
        // A zero vector has no direction to turn, so this moves in a straight line instead.
        return dl <= maxMagnitudeDelta || dl < 1e-9f ? to : from + d / dl * maxMagnitudeDelta;
    }
    Vector3 nf = from / lf, nt = to / lt;
    float angle = std::acos(std::clamp(glm::dot(nf, nt), -1.f, 1.f));
    Vector3 dir;
    if (angle <= maxRadians || angle < 1e-6f) {
        dir = nt;
    } else {
        Vector3 axis = glm::cross(nf, nt);
        // Opposite vectors have no cross product to turn about, so a perpendicular axis is chosen.
        if (glm::length(axis) < 1e-6f) axis = glm::cross(nf, std::abs(nf.y) < 0.999f ? Vec3::up : Vec3::right);
        dir = glm::angleAxis(maxRadians, glm::normalize(axis)) * nf;
    }
    return dir * mag;
}

} // namespace ew
