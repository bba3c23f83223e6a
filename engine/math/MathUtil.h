#pragma once
// Scalar and vector helpers with the semantics gameplay code expects (degrees, clamped lerps,
// half-to-even rounding). Everything takes its time step explicitly: there is no global clock.
#include "engine/math/MathTypes.h"

#include <limits>

namespace ew {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// ---- scalars -----------------------------------------------------------------------------------
constexpr float Clamp(float value, float lo, float hi) { return value < lo ? lo : (value > hi ? hi : value); }
constexpr int Clamp(int value, int lo, int hi) { return value < lo ? lo : (value > hi ? hi : value); }
constexpr float Clamp01(float value) { return Clamp(value, 0.f, 1.f); }

constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// t clamped to 0..1.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Where value lies between a and b, clamped to 0..1; 0 when a == b.
float InverseLerp(float a, float b, float value);

// Steps current toward target by at most maxDelta (a negative maxDelta moves away).
float MoveTowards(float current, float target, float maxDelta);
// Signed shortest difference target - current in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
// Like MoveTowards, for angles in degrees, taking the short way round.
float MoveTowardsAngle(float current, float target, float maxDelta);
// Like Lerp, for angles in degrees, taking the short way round.
float LerpAngle(float a, float b, float t);

// t wrapped into [0, length).
float Repeat(float t, float length);
// t bounced back and forth between 0 and length.
float PingPong(float t, float length);

// Critically damped spring toward target (Game Programming Gems 4, 1.10). velocity is the caller's
// state. deltaTime <= 0 leaves current and velocity unchanged.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = kInfinity);

// Equal within a relative 1e-6 or a few of the smallest floats.
bool Approximately(float a, float b);

// 1 for zero and positives, -1 for negatives.
constexpr float Sign(float f) { return f >= 0.f ? 1.f : -1.f; }

// Nearest whole number, a half going to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
// Does not depend on the process's floating-point rounding mode.
float RoundHalfToEven(float f);
// Whole-number conversions; out-of-range values saturate to the int limits, NaN gives 0.
int RoundToInt(float f); // half to even
int FloorToInt(float f);
int CeilToInt(float f);

// ---- vectors -----------------------------------------------------------------------------------
float Dot(const Vector3& a, const Vector3& b);
Vector3 Cross(const Vector3& a, const Vector3& b);
float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
float Magnitude(const Vector2& v);
float SqrMagnitude(const Vector2& v);
// Unit vector, or zero for vectors shorter than 1e-5 (never NaN).
Vector3 Normalized(const Vector3& v);
Vector2 Normalized(const Vector2& v);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
float Distance(const Vector3& a, const Vector3& b);
float Distance(const Vector2& a, const Vector2& b);
// Component of v along onNormal (zero when onNormal is about zero).
Vector3 Project(const Vector3& v, const Vector3& onNormal);
// v with its component along planeNormal removed.
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t); // t clamped to 0..1
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed = kInfinity);

} // namespace ew
