/*
 * Holds the colliders' settings and passes every change on to the physics world. Enabling a
 * collider registers it, disabling or destroying it unregisters it, and in between the dimension
 * setters store their value and finish with ShapeChanged, which asks the world for a rebuild.
 * Outside a world the setters only store.
 */
#include "engine/physics/Collider.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/PhysicsEntry.h"
#include "engine/terrain/Terrain.h"

#include <cmath>

namespace ew {

namespace {
// NaN, infinity, zero and negatives all give the fallback, so a bad radius or height keeps the
// current one.
float Positive(float v, float fallback) { return std::isfinite(v) && v > 0.f ? v : fallback; }
} // namespace

Collider::~Collider() {
    // The derived part is already destroyed here, so Unregister must not call Shape(), which is
    // pure virtual at this level.
    if (m_World) m_World->Unregister(*this);
}

void Collider::OnEnable() { PhysicsWorld::Of(GetApp()).Register(*this); }

void Collider::OnDisable() {
    if (m_World) m_World->Unregister(*this);
}

void Collider::ShapeChanged() {
    if (m_World) m_World->Rebuild(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (m_Trigger == trigger) return;
    m_Trigger = trigger;
    // Joining or leaving a body's shape: enter the world again.
    if (m_World) {
        // Held in a local because m_World belongs to the registration that Unregister ends.
        PhysicsWorld* world = m_World;
        world->Unregister(*this);
        world->Register(*this);
    }
}

void Collider::SetCenter(const Vector3& center) {
    m_Center = center;
    ShapeChanged();
}

RigidBody* Collider::AttachedRigidBody() const {
    if (!m_Entry) return nullptr;
    return m_Entry->body;
}

Bounds Collider::WorldBounds() const { return m_World ? m_World->WorldBounds(*this) : Bounds(); }

void BoxCollider::SetSize(const Vector3& size) {
    m_Size = glm::abs(size);
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    m_Radius = Positive(radius, m_Radius);
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    m_Radius = Positive(radius, m_Radius);
    // A radius of 1.5 on a height of 2 raises the height to 3; a smaller radius later does not
    // lower it again.
    m_Height = std::max(m_Height, 2.f * m_Radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    m_Height = std::max(Positive(height, m_Height), 2.f * m_Radius);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    m_Direction = std::clamp(axis, 0, 2);
    ShapeChanged();
}

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
    m_Mesh = std::move(mesh);
    ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
    m_Convex = convex;
    ShapeChanged();
}

std::shared_ptr<TerrainData> TerrainCollider::Data() const {
    if (m_Data) return m_Data;
    if (auto* terrain = GetComponent<Terrain>()) return terrain->SharedData();
    return nullptr;
}

void TerrainCollider::SetData(std::shared_ptr<TerrainData> data) {
    m_Data = std::move(data);
    ShapeChanged();
}

} // namespace ew
