#pragma once
// The physics of one device: owns every Bullet object behind the collider, rigid body and
// character controller components, steps the bodies on the fixed step, answers queries and
// delivers trigger and collision events (see PhysicsListener).
//
// Queries see the world as it is when they are asked: objects moved since the last query or
// step are brought in first. Overlap queries list colliders in their order of entry into the
// world, so the same scene gives the same list on every device.
#include "engine/core/App.h"
#include "engine/math/MathTypes.h"
#include "engine/math/Ray.h"
#include "engine/math/Shapes.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/RaycastHit.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace ew {

class Camera;
class CharacterController;
class Collider;
class RigidBody;

namespace detail {
struct PhysicsEntry;
}

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

// One hit of a swept character capsule.
struct SweepHit {
    Vector3 point{0.f};
    Vector3 normal{0.f};
    float distance = 0.f; // how far the capsule travelled before touching
    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr;
};

class PhysicsWorld final : public AppService {
public:
    // The device's world, made on first use.
    static PhysicsWorld& Of(App& app);

    explicit PhysicsWorld(App& app);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    App& GetApp() const { return m_App; }
    PhysicsLayers& Layers() { return m_Layers; }
    const PhysicsLayers& Layers() const { return m_Layers; }

    Vector3 Gravity() const { return m_Gravity; }
    void SetGravity(const Vector3& gravity);
    // What QueryTriggers::UseGlobal means; on by default.
    bool QueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }

    // Layers that do not collide still meet queries that ask for them.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const { return !m_Layers.Collide(layerA, layerB); }
    // Two colliders that ignore each other neither collide nor trigger; the character controller
    // passes through colliders it ignores.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

    // ---- Queries ----
    // The nearest hit along the ray within maxDistance.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfiniteDistance, LayerMask mask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool Raycast(const Ray& ray, float maxDistance = kInfiniteDistance, LayerMask mask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Every collider the ray crosses (its first hit on each), nearest first.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfiniteDistance,
                                       LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    // A sphere moved along the ray: the first collider it touches. Colliders the sphere overlaps
    // at its start are not hit.
    bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = kInfiniteDistance,
                    LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Colliders that touch or overlap the sphere or the box (half extents, rotated), in order of entry.
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation,
                                      LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool CheckSphere(const Vector3& center, float radius, LayerMask mask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::UseGlobal);
    // The camera's ray through a viewport point ((0, 0) bottom left, (1, 1) top right).
    static Ray ViewportRay(const Camera& camera, const Vector2& viewportPoint);
    bool RaycastFromViewport(const Camera& camera, const Vector2& viewportPoint, RaycastHit& hit,
                             float maxDistance = kInfiniteDistance, LayerMask mask = kAllLayers,
                             QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Brings objects moved since the last look into the world (queries and steps do this themselves).
    void SyncTransforms();
    // One physics step: bodies move, transforms are written back, events delivered. The app runs
    // it on every fixed step; tests may call it directly.
    void Simulate(float deltaSeconds);
    ServiceStage Stage() const override { return ServiceStage::Physics; }
    void OnPhysicsStep(float deltaSeconds) override { Simulate(deltaSeconds); }

    // ---- For the character controller ----
    // Sweeps the controller's capsule (as it is now, without skin) from its centre along a
    // displacement: the first solid collider that blocks it, skipping triggers, colliders on layers
    // its layer does not collide with, and colliders it ignores.
    bool SweepController(const CharacterController& controller, const Vector3& fromCenter, const Vector3& delta,
                         SweepHit& hit);
    // A ray that sees what the controller collides with (not itself, not triggers).
    bool RaycastForController(const CharacterController& controller, const Ray& ray, float maxDistance, SweepHit& hit);
    // The smallest push that takes the capsule at that centre out of the solid colliders it
    // overlaps (zero when free), found in a few passes.
    Vector3 ResolveControllerPenetration(const CharacterController& controller, const Vector3& center);

    // Counts, for tests and the debug panel.
    int ColliderCount() const;
    int BodyCount() const;

    // Bullet's side of the world; opaque outside the physics sources.
    struct Impl;

private:
    friend class Collider;
    friend class RigidBody;
    friend class CharacterController;

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Rebuild(Collider& collider);
    void Register(RigidBody& body);
    void Unregister(RigidBody& body);
    void ApplySettings(RigidBody& body);
    // The controller moved itself: its capsule follows without a look at every other object.
    bool InSync() const;
    void ControllerMoved(CharacterController& controller, bool wasInSync);
    Bounds WorldBounds(const Collider& collider);

    App& m_App;
    PhysicsLayers m_Layers;
    Vector3 m_Gravity{0.f, -9.81f, 0.f};
    bool m_QueriesHitTriggers = true;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace ew
