#pragma once
// A capsule that moves only when told to: Move(displacement) sweeps it through the world and
// slides it along what it meets. It climbs steps up to the step offset, walks up slopes up to the
// slope limit, stays a skin width away from surfaces and, because every move is a sweep, never
// passes through a wall however thin or fast. It is itself a collider (queries and triggers see it)
// and is not pushed by anything. Contacts met during a move reach the PhysicsListener components of
// its object (OnControllerColliderHit) once the move is done.
#include "engine/physics/Collider.h"

#include <algorithm>

namespace ew {

enum CollisionFlags : unsigned {
    kCollisionNone = 0,
    kCollisionSides = 1u << 0,
    kCollisionAbove = 1u << 1,
    kCollisionBelow = 1u << 2,
};

class CharacterController : public Collider {
public:
    ColliderShape Shape() const override { return ColliderShape::Controller; }

    // End to end, caps included; never less than twice the radius.
    float Height() const { return m_Height; }
    void SetHeight(float height);
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);
    // Steepest ground it walks up, in degrees (0..90).
    float SlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees);
    // Tallest ledge it steps onto, in metres; kept within the height.
    float StepOffset() const { return m_StepOffset; }
    void SetStepOffset(float metres);
    // Gap kept between the capsule and surfaces.
    float SkinWidth() const { return m_SkinWidth; }
    void SetSkinWidth(float metres);
    // Moves shorter than this do not move at all.
    float MinMoveDistance() const { return m_MinMoveDistance; }
    void SetMinMoveDistance(float metres) { m_MinMoveDistance = std::max(0.f, metres); }

    // Moves by the displacement (world space, metres) and returns where it was blocked.
    unsigned Move(const Vector3& displacement);
    // Touching ground during the last move.
    bool IsGrounded() const { return (m_Flags & kCollisionBelow) != 0; }
    unsigned Flags() const { return m_Flags; }
    // The last move's actual displacement divided by the frame (or step) time.
    const Vector3& Velocity() const { return m_Velocity; }
    // Centre of the capsule in world space.
    Vector3 WorldCenter() const;

private:
    struct Contact;
    struct MoveResult;
    MoveResult Sweep(const Vector3& startCenter, const Vector3& displacement, float stepUp) const;

    float m_Height = 2.f;
    float m_Radius = 0.5f;
    float m_SlopeLimit = 45.f;
    float m_StepOffset = 0.3f;
    float m_SkinWidth = 0.02f;
    float m_MinMoveDistance = 0.f;
    unsigned m_Flags = kCollisionNone;
    Vector3 m_Velocity{0.f};
};

} // namespace ew
