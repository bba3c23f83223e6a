/*
 * Maps points between world, viewport and screen space and builds the matrices used for drawing.
 * The screen methods only convert by the pixel size and leave the rest to their viewport
 * counterparts. Those work by hand from the tangent of half the field of view and the aspect, so
 * they must stay in step with ProjectionMatrix, which reads the same fields.
 */
#include "engine/render/Camera.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace ew {

namespace {
// std::clamp would hand a NaN straight through; with the current value as fallback, a non-finite
// argument leaves the setting as it was.
float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
} // namespace

void Camera::SetFieldOfView(float degrees) { m_FieldOfView = std::clamp(FiniteOr(degrees, m_FieldOfView), 1.f, 179.f); }

void Camera::SetNearClipPlane(float distance) {
    m_Near = std::max(0.01f, FiniteOr(distance, m_Near));
    // Near pushes far ahead of it: near 2000 with far 1000 moves far to 2000.01.
    m_Far = std::max(m_Far, m_Near + 0.01f);
}

// Here near wins instead: with near 0.3, asking for 0.1 gives 0.31.
void Camera::SetFarClipPlane(float distance) { m_Far = std::max(m_Near + 0.01f, FiniteOr(distance, m_Far)); }

void Camera::SetPixelSize(int width, int height) {
    // A size of 0, as from a minimised window, would make Aspect() and the screen conversions
    // divide by zero.
    m_PixelWidth = std::max(1, width);
    m_PixelHeight = std::max(1, height);
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    // Half the view's height at depth 1: about 0.577 for 60 degrees.
    const float tanHalf = std::tan(m_FieldOfView * 0.5f * kDeg2Rad);
    Vector3 local{(2.f * viewport.x - 1.f) * tanHalf * Aspect(), (2.f * viewport.y - 1.f) * tanHalf, 1.f};
    const Transform& t = GetTransform();
    Quaternion rotation = t.Rotation();
    Ray ray;
    // local has z = 1, so scaling it by m_Near lands exactly on the near plane; a normalised
    // vector would fall short of it away from the centre.
    ray.origin = t.Position() + rotation * (local * m_Near);
    ray.direction = glm::normalize(rotation * local);
    return ray;
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay({screen.x / m_PixelWidth, screen.y / m_PixelHeight, screen.z});
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Transform& t = GetTransform();
    Vector3 local = glm::inverse(t.Rotation()) * (world - t.Position());
    const float tanHalf = std::tan(m_FieldOfView * 0.5f * kDeg2Rad);
    float z = local.z;
    // Keeps a point level with the camera from dividing by zero. The returned z is the true depth;
    // behind the camera x and y come out mirrored, so check z first.
    float safeZ = std::fabs(z) < 1e-6f ? (z < 0.f ? -1e-6f : 1e-6f) : z;
    return {0.5f + 0.5f * local.x / (safeZ * tanHalf * Aspect()), 0.5f + 0.5f * local.y / (safeZ * tanHalf), z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * m_PixelWidth, v.y * m_PixelHeight, v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const float tanHalf = std::tan(m_FieldOfView * 0.5f * kDeg2Rad);
    const float z = viewport.z;
    // Undoes WorldToViewportPoint: the sideways offset grows with depth, and at z = 0 every
    // viewport point gives the camera's own position.
    Vector3 local{(2.f * viewport.x - 1.f) * tanHalf * Aspect() * z, (2.f * viewport.y - 1.f) * tanHalf * z, z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint({screen.x / m_PixelWidth, screen.y / m_PixelHeight, screen.z});
}

Matrix4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    // The inverse of the camera's placement: the position is subtracted first, then the rotation
    // undone.
    Matrix4 rotation = glm::mat4_cast(glm::inverse(t.Rotation()));
    return rotation * glm::translate(Matrix4(1.f), -t.Position());
}

Matrix4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(m_FieldOfView * kDeg2Rad, Aspect(), m_Near, m_Far);
}

Camera* Camera::Main(const Scene& scene) {
    for (Camera* c : scene.FindComponents<Camera>())
        if (c->IsActiveAndEnabled() && c->GetObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

} // namespace ew
