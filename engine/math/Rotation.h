#pragma once
// Rotations in the engine's conventions: degrees, Euler angles applied Z, then X, then Y,
// positive rotation about X pitches the forward axis down.
#include "engine/math/MathTypes.h"

namespace ew {

Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
// Euler angles in degrees, each in [0, 360).
Vector3 ToEuler(const Quaternion& q);

Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose forward (Z) is `forward` and whose up is as close to `up` as possible.
// A zero forward gives the identity.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::up);
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

// Angle in degrees between two rotations (0..180) or two vectors (0..180; 0 if either is zero).
float Angle(const Quaternion& a, const Quaternion& b);
float Angle(const Vector3& a, const Vector3& b);
// Signed angle from a to b around axis, in degrees.
float SignedAngle(const Vector3& a, const Vector3& b, const Vector3& axis);

// t is clamped to [0, 1]. Nlerp takes the short way and normalises.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
Vector3 RotateTowards(const Vector3& from, const Vector3& to, float maxRadians, float maxMagnitudeDelta);

inline Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }

} // namespace ew
