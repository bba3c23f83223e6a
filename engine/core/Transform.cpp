/*
 * Stores position, rotation and scale relative to the parent and derives world values on demand by
 * walking up the parent chain. World setters convert to local values first, so nothing is cached
 * and moving a parent needs no update of its children. Each change stamps this transform with the
 * app's version, and LastMoved combines the stamps along the chain. Reparenting and sibling order
 * work on the owning lists of the scene objects, and reparenting also triggers activation hooks
 * when the active state changes.
 */
#include "engine/core/Transform.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace ew {

namespace {
// Divides per axis and gives 0 where the divisor is nearly 0, so a flattened axis yields 0 instead
// of infinity or NaN: (6, 4, 5) by (2, 0, 5) gives (3, 0, 1).
Vector3 SafeDivide(const Vector3& a, const Vector3& b) {
    auto div = [](float x, float y) { return std::abs(y) < 1e-12f ? 0.f : x / y; };
    return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}
} // namespace

void Transform::Moved() {
    App& app = m_Owner.GetScene().GetApp();
    app.NoteTransformMoved();
    // Stamps this transform alone; descendants see the move through LastMoved.
    m_MovedAt = app.TransformVersion();
}

uint64_t Transform::LastMoved() const {
    uint64_t latest = m_MovedAt;
    // A move of any ancestor also moves this one in the world: with own stamp 4 and parent stamp 7
    // the result is 7.
    for (const Transform* t = Parent(); t; t = t->Parent()) latest = std::max(latest, t->m_MovedAt);
    return latest;
}

void Transform::SetLocalPosition(const Vector3& p) {
    m_LocalPosition = p;
    Moved();
}

void Transform::SetLocalScale(const Vector3& s) {
    m_LocalScale = s;
    Moved();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    // Rotations are kept at unit length, since rotating by a quaternion of another length would
    // distort vectors.
    m_LocalRotation = glm::normalize(q);
    Moved();
}

Vector3 Transform::LocalEulerAngles() const { return ToEuler(m_LocalRotation); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) {
    m_LocalRotation = Euler(degrees);
    Moved();
}

Transform* Transform::Parent() const {
    SceneObject* p = m_Owner.Parent();
    return p ? &p->GetTransform() : nullptr;
}

Vector3 Transform::Position() const {
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(m_LocalPosition) : m_LocalPosition;
}

Quaternion Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent ? glm::normalize(parent->Rotation() * m_LocalRotation) : m_LocalRotation;
}

// Multiplies scales axis by axis and ignores rotations in between, so under a rotated, unevenly
// scaled parent it is an approximation; the matrix holds the exact result.
Vector3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? parent->LossyScale() * m_LocalScale : m_LocalScale;
}

void Transform::SetPosition(const Vector3& p) {
    const Transform* parent = Parent();
    m_LocalPosition = parent ? parent->InverseTransformPoint(p) : p;
    Moved();
}

void Transform::SetRotation(const Quaternion& q) {
    const Transform* parent = Parent();
    // World rotation is parent times local, so the parent's inverse goes on the left to recover
    // the local part.
    m_LocalRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * q : q);
    Moved();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::EulerAngles() const { return ToEuler(Rotation()); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Euler(degrees)); }

Vector3 Transform::Forward() const { return Rotation() * Vec3::forward; }
Vector3 Transform::Right() const { return Rotation() * Vec3::right; }
Vector3 Transform::Up() const { return Rotation() * Vec3::up; }

Matrix4 Transform::LocalToWorldMatrix() const {
    // Read from right to left: scale, then rotate, then move, the same order as TransformPoint.
    // Another order would make the two disagree.
    Matrix4 local = glm::translate(Matrix4(1.f), m_LocalPosition) * glm::mat4_cast(m_LocalRotation) *
                    glm::scale(Matrix4(1.f), m_LocalScale);
    const Transform* parent = Parent();
    return parent ? parent->LocalToWorldMatrix() * local : local;
}

Matrix4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vector3 Transform::TransformPoint(const Vector3& p) const {
    // With no rotation, a parent at x = 10 with scale 2 takes a child's local x = 1 to 1 * 2 + 10
    // = 12.
    Vector3 local = m_LocalRotation * (m_LocalScale * p) + m_LocalPosition;
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(local) : local;
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    const Transform* parent = Parent();
    // Undoes the outermost ancestor first, then this level in reverse order: move, rotation,
    // scale. World x = 12 under a parent at 10 with scale 2 gives (12 - 10) / 2 = 1.
    Vector3 inParent = parent ? parent->InverseTransformPoint(p) : p;
    return SafeDivide(glm::inverse(m_LocalRotation) * (inParent - m_LocalPosition), m_LocalScale);
}

// Rotates only, so the length is kept; TransformVector also applies scale, and neither adds a
// position.
Vector3 Transform::TransformDirection(const Vector3& d) const { return Rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(Rotation()) * d; }

Vector3 Transform::TransformVector(const Vector3& v) const {
    Vector3 local = m_LocalRotation * (m_LocalScale * v);
    const Transform* parent = Parent();
    return parent ? parent->TransformVector(local) : local;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    const Transform* parent = Parent();
    Vector3 inParent = parent ? parent->InverseTransformVector(v) : v;
    return SafeDivide(glm::inverse(m_LocalRotation) * inParent, m_LocalScale);
}

void Transform::Translate(const Vector3& delta, bool inWorldSpace) {
    SetPosition(Position() + (inWorldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool inWorldSpace) {
    Quaternion r = Euler(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the object's own
    // axes.
    if (inWorldSpace) SetRotation(r * Rotation());
    else m_LocalRotation = glm::normalize(m_LocalRotation * r);
    Moved();
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    Vector3 dir = worldTarget - Position();
    // Compares the squared distance, so a target within about 1e-6 units gives no usable direction
    // and the rotation is left as it was.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(LookRotation(dir, worldUp));
}

Transform& Transform::Root() {
    Transform* t = this;
    while (Transform* p = t->Parent()) t = p;
    return *t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == Parent()) return;
    // Refuse cycles: an object cannot go under itself or its own descendant.
    if (parent && (parent == this || parent->IsChildOf(*this))) return;

    // World values are read before detaching, because afterwards the old parent chain they depend
    // on is gone.
    Vector3 worldPos = Position();
    Quaternion worldRot = Rotation();
    Vector3 worldScale = LossyScale();
    bool wasActive = m_Owner.ActiveInHierarchy();

    // This pointer keeps the object, and with it this transform, alive until the new owner takes
    // it.
    std::unique_ptr<SceneObject> self = m_Owner.DetachFromOwner();
    if (parent) {
        parent->m_Owner.AdoptChild(std::move(self), parent->ChildCount());
    } else {
        // Detaching leaves the scene pointer alone, so an object without a new parent becomes the
        // last root of the scene it was already in.
        Scene& scene = m_Owner.GetScene();
        scene.m_Roots.push_back(std::move(self));
    }

    // Otherwise the local values stay as they are and the object shifts in the world with its new
    // parent.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Transform* p = Parent();
        // World scale 6 under a parent of scale 2 becomes local 3. An axis on which the parent's
        // scale is 0 gets 0 and cannot keep its world size.
        m_LocalScale = p ? SafeDivide(worldScale, p->LossyScale()) : worldScale;
    }

    Moved();
    bool nowActive = m_Owner.ActiveInHierarchy();
    // Hooks run last, when parent, scene and position are final, so they see the object in its new
    // place.
    if (wasActive != nowActive) m_Owner.PropagateActivation(nowActive);
}

int Transform::ChildCount() const { return static_cast<int>(m_Owner.Children().size()); }

Transform* Transform::GetChild(int index) const {
    auto& children = m_Owner.Children();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return &children[index]->GetTransform();
}

int Transform::GetSiblingIndex() const {
    auto& siblings = m_Owner.Siblings();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == &m_Owner) return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    auto& siblings = m_Owner.Siblings();
    int from = GetSiblingIndex();
    // The list holds at least this object, so the upper bound is never below 0.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == index) return;
    auto self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + from);
    // The index counts positions after the removal: moving A to 2 in A, B, C, D leaves B, C, D and
    // then gives B, C, A, D.
    siblings.insert(siblings.begin() + index, std::move(self));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(m_Owner.Siblings().size()) - 1); }

// A transform counts as its own child here, so callers that need a strict descendant must rule out
// equality.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &ancestor) return true;
    return false;
}

namespace {
// Checks a child and then its whole subtree before the next sibling, so a deep match under the
// first child beats a shallow one under the second.
Transform* FindDepthFirst(const SceneObject& object, std::string_view name) {
    for (auto& child : object.Children()) {
        if (child->Name() == name) return &child->GetTransform();
        if (Transform* t = FindDepthFirst(*child, name)) return t;
    }
    return nullptr;
}
} // namespace

Transform* Transform::Find(std::string_view name) const {
    // With "Body/Arm", Body must be a direct child, and the first one of that name is taken
    // without trying others. Arm is then looked up from Body by the rules for a plain name.
    if (auto slash = name.find('/'); slash != std::string_view::npos) {
        Transform* first = nullptr;
        for (auto& child : m_Owner.Children())
            if (child->Name() == name.substr(0, slash)) { first = &child->GetTransform(); break; }
        return first ? first->Find(name.substr(slash + 1)) : nullptr;
    }
    // Direct children are tried before the deep search, so a near match wins over one nested under
    // an earlier sibling.
    for (auto& child : m_Owner.Children())
        if (child->Name() == name) return &child->GetTransform();
    return FindDepthFirst(m_Owner, name);
}

} // namespace ew
