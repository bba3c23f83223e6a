#pragma once
// The engine's vector types are GLM's. Conventions that saved and transmitted data depend on:
// Y up, Z forward, X right, left-handed; angles in degrees; Euler angles applied Z, then X, then Y;
// positive pitch (rotation about X) looks down.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ew {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Vector3Int = glm::ivec3;
using Quaternion = glm::quat; // glm::quat(w, x, y, z)
using Matrix4 = glm::mat4;

namespace Vec3 {
inline constexpr Vector3 zero{0.f, 0.f, 0.f};
inline constexpr Vector3 one{1.f, 1.f, 1.f};
inline constexpr Vector3 up{0.f, 1.f, 0.f};
inline constexpr Vector3 down{0.f, -1.f, 0.f};
inline constexpr Vector3 forward{0.f, 0.f, 1.f};
inline constexpr Vector3 back{0.f, 0.f, -1.f};
inline constexpr Vector3 right{1.f, 0.f, 0.f};
inline constexpr Vector3 left{-1.f, 0.f, 0.f};
} // namespace Vec3

inline Quaternion IdentityRotation() { return Quaternion(1.f, 0.f, 0.f, 0.f); }

} // namespace ew
