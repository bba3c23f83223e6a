/*
 * Implements scalar, angle and vector helpers that keep no state of their own; SmoothDamp's
 * velocity belongs to the caller and must be passed back on each step. The angle functions rest on
 * DeltaAngle, which wraps through Repeat, and the integer conversions share one saturating cast.
 * Many branches exist to avoid dividing by zero or to settle exactly on a target.
 */
#include "engine/math/MathUtil.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace ew {

float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.f;
    // The range may run backwards: a = 20, b = 10, value = 15 gives -5 / -10 = 0.5.
    return Clamp01((value - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    // Returning target itself avoids overshoot and rounding residue. A negative maxDelta never
    // passes this test, so the step below leads away: from 2 toward 5 by -2 gives 0.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Repeat(float t, float length) {
    // floor rounds down, so negatives wrap upwards: -30 with length 360 gives -30 + 360 = 330. The
    // clamp absorbs rounding error at the ends.
    return Clamp(t - std::floor(t / length) * length, 0.f, length);
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.f);
    // With length 5, t = 7 stays 7 in the doubled period and gives 5 - |7 - 5| = 3.
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20; from 350 to 10 it is 20
    // already.
    if (delta > 180.f) delta -= 360.f;
    return delta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    // Within reach the result is target as given, not its equivalent near current: 350 toward 10
    // by 30 returns 10, while by 5 it returns 355.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    // Written as a negation so that a NaN step is refused too.
    if (!(deltaTime > 0.f)) return current;
    // Keeps the division for omega finite when smoothTime is zero or negative.
    smoothTime = std::fmax(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    // Close to exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.368.
    float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    float change = Clamp(current - target, -maxChange, maxChange);
    // Pulls the target close enough to respect maxSpeed: from 0 toward 100 with maxSpeed 10 and
    // smoothTime 0.5, the spring aims at 5. The overshoot test still needs the original.
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the real target.
    if ((originalTarget - current > 0.f) == (output > originalTarget)) {
        // Reached when output has passed the target from the side current was on. Zero velocity
        // lets the next step start at rest.
        output = originalTarget;
        velocity = 0.f;
    }
    return output;
}

bool Approximately(float a, float b) {
    // The tolerance grows with the larger value, about 0.001 at 1000. The tiny lower bound is what
    // makes two zeros equal under the strict comparison.
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), FLT_TRUE_MIN * 8.f);
}

float RoundHalfToEven(float f) {
    if (!std::isfinite(f)) return f;
    // In double the fraction below is exact for every float.
    double x = f;
    double whole = std::floor(x);
    double fraction = x - whole;
    // 2.5 stays 2 and 3.5 becomes 4. For -2.5 the floor is -3 and fmod gives -1, hence the test
    // against zero rather than 1; the result is -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return static_cast<float>(whole);
}

namespace {
// Converting an out-of-range or NaN double to int is undefined behaviour, so those cases return
// before the cast.
int SaturatingToInt(double whole) {
    if (std::isnan(whole)) return 0;
    if (whole <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (whole >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(whole);
}
} // namespace

int RoundToInt(float f) { return SaturatingToInt(RoundHalfToEven(f)); }
int FloorToInt(float f) { return SaturatingToInt(std::floor(static_cast<double>(f))); }
int CeilToInt(float f) { return SaturatingToInt(std::ceil(static_cast<double>(f))); }

// ---- vectors -----------------------------------------------------------------------------------
float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
float Magnitude(const Vector3& v) { return std::sqrt(SqrMagnitude(v)); }
float SqrMagnitude(const Vector2& v) { return glm::dot(v, v); }
float Magnitude(const Vector2& v) { return std::sqrt(SqrMagnitude(v)); }

Vector3 Normalized(const Vector3& v) {
    float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vec3::zero;
}

Vector2 Normalized(const Vector2& v) {
    float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector2(0.f, 0.f);
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float sqr = SqrMagnitude(v);
    // The root is taken only for vectors that are too long: (3, 4, 0) limited to 2.5 is scaled by
    // 0.5 to (1.5, 2, 0).
    if (sqr > maxLength * maxLength) return v * (maxLength / std::sqrt(sqr));
    return v;
}

float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }
float Distance(const Vector2& a, const Vector2& b) { return Magnitude(a - b); }

Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    float sqr = SqrMagnitude(onNormal);
    if (sqr < FLT_EPSILON) return Vec3::zero;
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) along (2,
    // 0, 0) gives 6 / 4 = 1.5 and so (3, 0, 0).
    return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    Vector3 toTarget = target - current;
    float sqr = SqrMagnitude(toTarget);
    // The zero test prevents a division by zero below. The sign test is needed because squaring
    // would hide a negative step, which must move away.
    if (sqr == 0.f || (maxDistanceDelta >= 0.f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + toTarget / std::sqrt(sqr) * maxDistanceDelta;
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& targetIn, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0.f)) return current;
    smoothTime = std::fmax(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    // Limited by length rather than per axis, so the direction to the target is kept.
    Vector3 change = ClampMagnitude(current - targetIn, maxSpeed * smoothTime);
    Vector3 target = current - change;
    Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;
    // Never overshoot the real target.
    if (Dot(targetIn - current, output - targetIn) > 0.f) {
        // A positive dot product means output lies beyond the target in the direction of travel.
        output = targetIn;
        velocity = Vec3::zero;
    }
    return output;
}

} // namespace ew
