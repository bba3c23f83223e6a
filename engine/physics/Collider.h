#pragma once
// Colliders: shapes on scene objects that the device's PhysicsWorld collides and queries.
// A collider is a thin front-end: the world owns every Bullet object. It follows its object's
// world pose (position, rotation, scale) and uses its object's layer. A collider on an object with
// an enabled RigidBody, or below one, is part of that body; trigger colliders never push anything
// and only report overlaps (see PhysicsListener).
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Shapes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ew {

class PhysicsWorld;
class RigidBody;
class TerrainData;

namespace detail {
struct PhysicsEntry;
}

enum class ColliderShape { Box, Sphere, Capsule, Mesh, Terrain, Controller };

class Collider : public Component {
public:
    ~Collider() override;

    virtual ColliderShape Shape() const = 0;

    bool IsTrigger() const { return m_Trigger; }
    void SetTrigger(bool trigger);
    // Offset of the shape from the object's origin, in the object's space.
    const Vector3& Center() const { return m_Center; }
    void SetCenter(const Vector3& center);

    // The body this collider belongs to, or none for a static collider.
    RigidBody* AttachedRigidBody() const;
    // World box around the shape as the physics sees it; empty while not in the world.
    Bounds WorldBounds() const;
    // Order of entry into the world: overlap queries list colliders by it.
    uint64_t Order() const { return m_Order; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Subclasses call this when their dimensions change.
    void ShapeChanged();
    // The world it is in, or none while disabled.
    PhysicsWorld* World() const { return m_World; }

private:
    friend class PhysicsWorld;
    bool m_Trigger = false;
    Vector3 m_Center{0.f};
    PhysicsWorld* m_World = nullptr;
    detail::PhysicsEntry* m_Entry = nullptr; // owned by the world
    int m_ChildIndex = -1;                   // place in its body's compound shape
    uint64_t m_Order = 0;
    std::vector<Ref<Collider>> m_Ignored;    // colliders it does not collide with
};

class BoxCollider : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Box; }
    // Full size along each axis, before the object's scale.
    const Vector3& Size() const { return m_Size; }
    void SetSize(const Vector3& size);

private:
    Vector3 m_Size{1.f};
};

class SphereCollider : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Sphere; }
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);

private:
    float m_Radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Capsule; }
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);
    // End to end, caps included; never less than twice the radius.
    float Height() const { return m_Height; }
    void SetHeight(float height);
    // The axis it stands along: 0 x, 1 y, 2 z.
    int Direction() const { return m_Direction; }
    void SetDirection(int axis);

private:
    float m_Radius = 0.5f;
    float m_Height = 2.f;
    int m_Direction = 1;
};

// Triangles in the collider's object space: three indices per triangle.
struct CollisionMesh {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
};

class MeshCollider : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Mesh; }
    const std::shared_ptr<const CollisionMesh>& Mesh() const { return m_Mesh; }
    void SetMesh(std::shared_ptr<const CollisionMesh> mesh);
    // A convex collider uses the hull of the vertices. Mesh colliders that belong to a rigid body
    // (kinematic ones too) are always treated as convex.
    bool Convex() const { return m_Convex; }
    void SetConvex(bool convex);

private:
    std::shared_ptr<const CollisionMesh> m_Mesh;
    bool m_Convex = false;
};

// The heightfield of a terrain. Without data of its own it takes the data of a Terrain on the
// same object. Like the terrain, it ignores its object's rotation and scale.
class TerrainCollider : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Terrain; }
    std::shared_ptr<TerrainData> Data() const;
    void SetData(std::shared_ptr<TerrainData> data);
    // Call after editing the heights, so the collider picks them up.
    void Refresh() { ShapeChanged(); }

private:
    std::shared_ptr<TerrainData> m_Data;
};

} // namespace ew
