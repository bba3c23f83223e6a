#pragma once
// Position, rotation and scale of a scene object, relative to its parent. The hierarchy itself
// (parent, ordered children) is held by the scene objects; Transform is the spatial view of it.
#include "engine/math/MathTypes.h"

#include <cstdint>
#include <string_view>

namespace ew {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : m_Owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& GetObject() const { return m_Owner; }

    const Vector3& LocalPosition() const { return m_LocalPosition; }
    const Quaternion& LocalRotation() const { return m_LocalRotation; }
    const Vector3& LocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    Vector3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 EulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);

    Vector3 Forward() const;
    Vector3 Right() const;
    Vector3 Up() const;

    Matrix4 LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const;
    // Points get position, rotation and scale; directions rotation only; vectors rotation and scale.
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, bool inWorldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool inWorldSpace = false);
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vec3::up);

    // Hierarchy.
    Transform* Parent() const;
    Transform& Root();
    // Keeping the world pose by default; a parent in another scene moves the object to that scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;
    // A direct child of that name first, then the first match depth-first below; a path "a/b/c"
    // walks direct children one level at a time.
    Transform* Find(std::string_view name) const;

    // The app's transform version when this transform or one of its parents last moved (0 if
    // none ever did): a pose looked at since then is still the pose. MovedAt is this one's own.
    uint64_t LastMoved() const;
    uint64_t MovedAt() const { return m_MovedAt; }

private:
    void Moved();

    SceneObject& m_Owner;
    Vector3 m_LocalPosition{0.f};
    Quaternion m_LocalRotation{1.f, 0.f, 0.f, 0.f};
    Vector3 m_LocalScale{1.f};
    uint64_t m_MovedAt = 0;
};

} // namespace ew
