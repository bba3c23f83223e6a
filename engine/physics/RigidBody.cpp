/*
 * Keeps a body's physics settings and passes motion calls to the Bullet body that the world holds
 * for it. Setters store a checked value, then hand it on through SettingsChanged; with no world,
 * the value just waits in the component. Calls that read or change motion go through m_Entry, and
 * without an entry they do nothing or return zero or false. Pushes also skip kinematic bodies and
 * wake the body they act on. Moving goes through the object's transform instead of Bullet.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsEntry.h"

#include <cmath>

namespace ew {

using detail::FromBt;
using detail::ToBt;

namespace {
bool BodyFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

// Covers a body destroyed while still registered, so the world is not left with a pointer to it.
RigidBody::~RigidBody() {
    if (m_World) m_World->Unregister(*this);
}

void RigidBody::OnEnable() { PhysicsWorld::Of(GetApp()).Register(*this); }

void RigidBody::OnDisable() {
    if (m_World) m_World->Unregister(*this);
}

void RigidBody::SettingsChanged() {
    if (m_World) m_World->ApplySettings(*this);
}

void RigidBody::SetMass(float mass) {
    // NaN has to be caught before the clamp, since std::max(NaN, 1e-4f) returns NaN. A mass of 0
    // becomes 0.0001, while NaN or infinity keeps the old mass.
    m_Mass = std::isfinite(mass) ? std::max(mass, 1e-4f) : m_Mass;
    SettingsChanged();
}

void RigidBody::SetKinematic(bool kinematic) {
    if (m_Kinematic == kinematic) return;
    m_Kinematic = kinematic;
    SettingsChanged();
}

void RigidBody::SetUseGravity(bool useGravity) {
    m_UseGravity = useGravity;
    SettingsChanged();
}

void RigidBody::SetDrag(float drag) {
    m_Drag = std::isfinite(drag) ? std::max(0.f, drag) : m_Drag;
    SettingsChanged();
}

void RigidBody::SetAngularDrag(float drag) {
    m_AngularDrag = std::isfinite(drag) ? std::max(0.f, drag) : m_AngularDrag;
    SettingsChanged();
}

void RigidBody::SetConstraints(unsigned freezeFlags) {
    // Bits outside the six flags are dropped: 71 & 63 gives 7, which freezes all three position
    // axes.
    m_Constraints = freezeFlags & kFreezeAll;
    SettingsChanged();
}

Vector3 RigidBody::Velocity() const { return m_Entry ? FromBt(m_Entry->Rigid()->getLinearVelocity()) : Vector3(0.f); }

void RigidBody::SetVelocity(const Vector3& velocity) {
    if (!m_Entry || m_Kinematic || !BodyFinite(velocity)) return;
    // Bullet applies the linear factor to forces but not to a velocity set directly, so it is
    // applied here: (3, 2, 0) with factor (1, 0, 1) sets (3, 0, 0).
    m_Entry->Rigid()->setLinearVelocity(ToBt(velocity) * m_Entry->Rigid()->getLinearFactor());
    m_Entry->Rigid()->activate(true);
}

Vector3 RigidBody::AngularVelocity() const {
    return m_Entry ? FromBt(m_Entry->Rigid()->getAngularVelocity()) : Vector3(0.f);
}

void RigidBody::SetAngularVelocity(const Vector3& radiansPerSecond) {
    if (!m_Entry || m_Kinematic || !BodyFinite(radiansPerSecond)) return;
    m_Entry->Rigid()->setAngularVelocity(ToBt(radiansPerSecond) * m_Entry->Rigid()->getAngularFactor());
    m_Entry->Rigid()->activate(true);
}

Vector3 RigidBody::PointVelocity(const Vector3& worldPoint) const {
    if (!m_Entry) return Vector3(0.f);
    btRigidBody* b = m_Entry->Rigid();
    // Bullet wants the offset from the centre of mass, along world axes. A body spinning at (0, 0,
    // 2) in place gives (0, 2, 0) at offset (1, 0, 0).
    return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
}

void RigidBody::AddForce(const Vector3& force, ForceMode mode) {
    if (!m_Entry || m_Kinematic || !BodyFinite(force)) return;
    btRigidBody* b = m_Entry->Rigid();
    btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    // Bullet divides by the mass, so multiplying first cancels it: acceleration 2 on mass 4 is
    // force 8, and 8 / 4 is 2 again.
    case ForceMode::Acceleration: b->applyCentralForce(f * m_Mass); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(f * m_Mass); break;
    }
    // A sleeping body is not integrated, so without this the push would have no visible effect.
    b->activate(true);
}

void RigidBody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (!m_Entry || m_Kinematic || !BodyFinite(force) || !BodyFinite(worldPoint)) return;
    btRigidBody* b = m_Entry->Rigid();
    btVector3 f = ToBt(force);
    btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force: b->applyForce(f, rel); break;
    case ForceMode::Acceleration: b->applyForce(f * m_Mass, rel); break;
    case ForceMode::Impulse: b->applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(f * m_Mass, rel); break;
    }
    b->activate(true);
}

void RigidBody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!m_Entry || m_Kinematic || !BodyFinite(torque)) return;
    btRigidBody* b = m_Entry->Rigid();
    btVector3 t = ToBt(torque);
    switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    // Whatever the mass: scale by the inertia so the change is the same for any body.
    case ForceMode::Acceleration: b->applyTorque(b->getInvInertiaTensorWorld().inverse() * t); break;
    case ForceMode::VelocityChange: b->applyTorqueImpulse(b->getInvInertiaTensorWorld().inverse() * t); break;
    }
    b->activate(true);
}

void RigidBody::MovePosition(const Vector3& position) {
    // The world picks the new pose up from the transform; a position with NaN or infinity is
    // ignored.
    if (BodyFinite(position)) GetTransform().SetPosition(position);
}

void RigidBody::MoveRotation(const Quaternion& rotation) { GetTransform().SetRotation(rotation); }

bool RigidBody::IsSleeping() const {
    return m_Entry && !m_Kinematic && m_Entry->Rigid()->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::WakeUp() {
    if (m_Entry && !m_Kinematic) m_Entry->Rigid()->activate(true);
}

void RigidBody::Sleep() {
    if (!m_Entry || m_Kinematic) return;
    btRigidBody* b = m_Entry->Rigid();
    // Both velocities are cleared first, or the body would carry on with its old motion when
    // woken.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

} // namespace ew
