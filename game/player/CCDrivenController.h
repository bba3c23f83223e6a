#pragma once
// The player's movement: on the owner the motor drives the capsule from the hub's input; on remote
// copies the body eases toward the streamed state.
//
// Remote copies never move their capsule through the controller: the easing sets the transform
// directly and the controller, which only moves when told to, follows it as a collider (so shots and
// rays still find the body). Their rigid body, if any, is made kinematic.
#include "engine/core/Routine.h"
#include "engine/math/Curve.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsListener.h"
#include "engine/physics/RaycastHit.h"
#include "game/core/PlayerBehaviour.h"
#include "net/client/NetworkView.h"

namespace ew {
class Animator;
class Transform;
} // namespace ew

namespace ew::game {

class PlayerEventHandler;

class CCDrivenController : public PlayerBehaviour, public PhysicsListener {
public:
    enum class JumpedFrom { Ground = 0, Ladder = 1 };

    // Values 1 to 5 of the player's state stream: position, rotation, local velocity, grounded, crouched.
    // A read that fails part-way changes nothing.
    void SerializeState(net::NetworkStream& stream, const net::MessageInfo& info);
    bool Crouched() const { return m_Crouched; }

    // Network fields: the last streamed state, read by remote copies.
    Vector3 correctPlayerPos{0.f};
    Quaternion correctPlayerRot{1.f, 0.f, 0.f, 0.f};
    Vector3 networkDirection{0.f};
    bool networkIsGrounded = false;
    bool networkCrouch = false;

    // Authored settings.
    float m_Acceleration = 5.f;
    float m_Damping = 8.f;
    float m_AirControl = 0.15f;
    float m_ForwardSpeed = 4.f;
    float m_SidewaysSpeed = 3.5f;
    float m_BackwardSpeed = 3.f;
    // Speed factor by surface angle divided by the controller's slope limit.
    Curve m_SlopeMultiplier = Curve::Linear(0.f, 1.f, 1.f, 1.f);
    float m_AntiBumpFactor = 1.f;
    bool m_EnableRunning = true;
    float m_RunSpeedMultiplier = 1.8f;
    bool m_EnableJumping = true;
    float m_JumpHeight = 1.f;
    float m_JumpSpeedFromLadder = 5.f;
    bool m_EnableCrouching = true;
    float m_CrouchSpeedMultiplier = 0.7f;
    float m_CrouchHeight = 1.f;
    float m_CrouchDuration = 0.3f; // a height change, and the least time between two toggles
    float m_SpeedOnLadder = 1.f;
    bool m_EnableSliding = true;
    float m_SlideLimit = 32.f; // degrees
    float m_SlidingSpeed = 15.f;
    float m_PushForce = 60.f;
    float m_Gravity = 20.f;
    Ref<Animator> animator;             // the third-person body's, driven on remote copies
    Ref<CharacterController> m_Controller; // the body; the one on this object when not set

    // Activity tryers, installed on the owner's hub.
    bool TryStart_Run();
    bool TryStart_Jump();
    bool TryStart_Crouch();
    bool TryStop_Crouch();
    float CalculateJumpSpeed(float heightToReach) const;

    // A sphere of the controller's radius cast up from the top of the body (or down from its feet)
    // over maxDistance, against everything solid.
    bool CheckForObstacles(bool checkAbove, float maxDistance);
    bool CheckForObstacles(bool checkAbove, float maxDistance, RaycastHit& hit);

    // True on the device that drives this player (and for a player without a network view).
    bool IsOwner() const { return m_IsOwner; }
    const Vector3& CurrentVelocity() const { return m_CurrentVelocity; }
    const Vector3& DesiredVelocity() const { return m_DesiredVelocity; }
    const Vector3& SlideVelocity() const { return m_SlideVelocity; }
    float DesiredSpeed() const { return m_DesiredSpeed; }
    JumpedFrom LastJumpedFrom() const { return m_JumpedFrom; }
    float UncrouchedHeight() const { return m_UncrouchedHeight; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnControllerColliderHit(const ControllerColliderHit& hit) override;

    bool m_Crouched = false;

private:
    void UpdateMotor(PlayerEventHandler& player, CharacterController& cc, float dt);
    void UpdateRemoteCopy(float dt);
    void CalculateDesiredVelocity(PlayerEventHandler& player);
    void GroundStep(PlayerEventHandler& player, CharacterController& cc, float dt);
    void FallingStep(PlayerEventHandler& player, float dt);
    void LadderStep(PlayerEventHandler& player, const Transform& ladder, bool grounded, float dt);
    // The oldest live ladder the player touches, or none.
    const Transform* CurrentLadder() const;
    bool InventoryClosed() const;
    void StartHeightChange(float targetHeight);
    Routine C_SetHeight(float targetHeight);

    float m_DesiredSpeed = 0.f;
    Vector3 m_CurrentVelocity{0.f};
    Vector3 m_SlideVelocity{0.f};
    Vector3 m_DesiredVelocity{0.f};
    Vector3 m_LastSurfaceNormal{0.f};
    unsigned m_LastCollisionFlags = kCollisionNone;
    float m_UncrouchedHeight = 2.f;
    float m_Height = 2.f; // where the height routine has taken the controller
    bool m_PreviouslyGrounded = false;
    // No toggle yet: the first one is never too soon.
    double m_LastTimeToggledCrouching = -1e9;
    JumpedFrom m_JumpedFrom = JumpedFrom::Ground;
    bool m_IsOwner = true;
    RoutineHandle m_HeightRoutine;
};

} // namespace ew::game
