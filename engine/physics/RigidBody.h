#pragma once
// A body moved by the physics step: its colliders (on its object and below it, down to the next
// body) form one shape. Gravity, forces and contacts move it each fixed step and the result is
// written to its object's transform; moving the transform by hand teleports it. A kinematic body
// is not moved by the step: it follows its transform and pushes moving bodies out of its way.
// The world owns the Bullet body; this component holds the settings.
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

namespace ew {

class PhysicsWorld;

namespace detail {
struct PhysicsEntry;
}

enum class ForceMode {
    Force,          // mass * distance / time^2, spread over the step
    Acceleration,   // distance / time^2, whatever the mass
    Impulse,        // mass * distance / time, at once
    VelocityChange, // distance / time, at once, whatever the mass
};

// Freeze flags: motion along or about an axis the body does not take.
enum RigidBodyConstraints : unsigned {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 0,
    kFreezePositionY = 1u << 1,
    kFreezePositionZ = 1u << 2,
    kFreezeRotationX = 1u << 3,
    kFreezeRotationY = 1u << 4,
    kFreezeRotationZ = 1u << 5,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class RigidBody : public Component {
public:
    ~RigidBody() override;

    // Kilograms, at least 1e-4.
    float Mass() const { return m_Mass; }
    void SetMass(float mass);
    bool IsKinematic() const { return m_Kinematic; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool useGravity);
    // Linear and angular damping, 0 (none) and up.
    float Drag() const { return m_Drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    unsigned Constraints() const { return m_Constraints; }
    void SetConstraints(unsigned freezeFlags);

    // World velocity in metres per second; angular velocity in radians per second about world axes.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& radiansPerSecond);
    // The velocity of the body's material at a world point.
    Vector3 PointVelocity(const Vector3& worldPoint) const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // A force at a world point also turns the body about its centre.
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // A kinematic body is placed there at once; a moving body is teleported.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void SettingsChanged();

    float m_Mass = 1.f;
    bool m_Kinematic = false;
    bool m_UseGravity = true;
    float m_Drag = 0.f;
    float m_AngularDrag = 0.05f;
    unsigned m_Constraints = kFreezeNone;
    PhysicsWorld* m_World = nullptr;
    detail::PhysicsEntry* m_Entry = nullptr; // owned by the world
};

} // namespace ew
