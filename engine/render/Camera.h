#pragma once
// A view into the scene: a perspective camera looking along its object's forward (+Z) axis.
// Viewport points run from (0, 0) at the bottom left to (1, 1) at the top right; screen points
// are viewport points times the pixel size; the z of both is the depth in front of the camera.
// The object's scale plays no part.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Ray.h"

namespace ew {

class Scene;

class Camera : public Component {
public:
    // Vertical field of view in degrees, kept within 1..179.
    float FieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees);
    float NearClipPlane() const { return m_Near; }
    float FarClipPlane() const { return m_Far; }
    // Near at least 0.01; far always beyond near.
    void SetNearClipPlane(float distance);
    void SetFarClipPlane(float distance);
    int PixelWidth() const { return m_PixelWidth; }
    int PixelHeight() const { return m_PixelHeight; }
    // The window or target size; at least 1 x 1.
    void SetPixelSize(int width, int height);
    float Aspect() const { return static_cast<float>(m_PixelWidth) / static_cast<float>(m_PixelHeight); }
    // Cameras with a larger depth draw later (on top).
    int Depth() const { return m_Depth; }
    void SetDepth(int depth) { m_Depth = depth; }

    // From the near plane through the viewport point (its z is ignored).
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;
    // x, y in viewport (screen) units, z the distance in front of the camera (negative behind).
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // The point at depth viewport.z in front of the camera under the viewport point.
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;

    // For drawing: world to camera space (left-handed, looking along +Z) and the projection to
    // clip space (depth -1..1).
    Matrix4 WorldToCameraMatrix() const;
    Matrix4 ProjectionMatrix() const;

    // The first active, enabled camera of the scene on an object tagged "MainCamera", or none.
    static Camera* Main(const Scene& scene);

private:
    float m_FieldOfView = 60.f;
    float m_Near = 0.3f;
    float m_Far = 1000.f;
    int m_PixelWidth = 1920;
    int m_PixelHeight = 1080;
    int m_Depth = 0;
};

} // namespace ew
