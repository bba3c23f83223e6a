/*
 * Moves the owner's player through a character controller and eases the copies on other clients
 * toward a streamed pose. Each frame the owner applies the velocity worked out the frame before,
 * reports the outcome to the hub, and lets a ladder, falling or ground step work out the next
 * velocity. Running, jumping and crouching go through tryers that Start registers on the hub.
 * Contacts supply the surface normal for slopes and sliding. SerializeState joins the two halves:
 * it writes the owner's state and stores the targets UpdateRemoteCopy follows.
 */
#include "game/player/CCDrivenController.h"

#include "engine/animation/Animator.h"
#include "engine/base/Log.h"
#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Rotation.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/InventoryController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ew::game {

namespace {
constexpr float kRemoteEaseRate = 9.f;      // per second, toward the streamed pose
constexpr float kAnimationDampTime = 0.1f;  // seconds, for the body's movement floats
constexpr float kLadderWalkOffSpeed = 3.f;  // stepping off a ladder on the ground
constexpr float kPushLift = 0.35f;          // pushes lift a little so things slide rather than dig in
constexpr float kSlideRecovery = 10.f;      // how fast sliding dies down on walkable ground
constexpr float kWalkThreshold = 0.1f;      // squared target speed above which the player walks

Vector2 ClampLength(const Vector2& v, float maxLength) {
    float sq = glm::dot(v, v);
    // Comparing squares avoids the root for short vectors, and a zero vector leaves here before
    // the division. (1, 1) with a limit of 1 becomes about (0.71, 0.71).
    if (sq <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(sq));
}

// An exact test is enough: without input the target velocities are set to exactly zero, not eased
// there.
bool IsZero(const Vector3& v) { return glm::dot(v, v) == 0.f; }
} // namespace

void CCDrivenController::Awake() {
    if (!m_Controller) m_Controller = Ref<CharacterController>(GetComponent<CharacterController>());
    const Transform& t = GetTransform();
    // Until the first state arrives, a copy eases toward these, so they start as its own pose and
    // it stays where it was created.
    correctPlayerPos = t.Position();
    correctPlayerRot = t.Rotation();
}

void CCDrivenController::Start() {
    auto* view = GetComponentInParent<net::NetworkView>(true);
    // Without a network view the object counts as owned and is driven locally.
    m_IsOwner = !view || view->IsMine();
    if (CharacterController* cc = m_Controller.Get()) {
        // The height found here is the standing height that TryStop_Crouch returns to.
        m_UncrouchedHeight = cc->Height();
        m_Height = m_UncrouchedHeight;
    }
    if (!m_IsOwner) {
        // Moved only by the stream.
        if (auto* body = GetComponent<RigidBody>()) body->SetKinematic(true);
        // Copies register no tryers, so the activities below are decided on the owner's side only.
        return;
    }
    PlayerEventHandler* player = Player();
    if (!player) {
        GetLog().Warning("[CCDrivenController] '{}' has no player hub: it will not move", GetObject().Name());
        return;
    }
    if (!m_Controller) GetLog().Warning("[CCDrivenController] '{}' has no character controller", GetObject().Name());
    // A tryer that returns true has already made its change, such as the jump speed or the new
    // height, so it is more than a question.
    player->Jump.AddStartTryer(Tryer<>(*this, &CCDrivenController::TryStart_Jump));
    player->Run.AddStartTryer(Tryer<>(*this, &CCDrivenController::TryStart_Run));
    player->Crouch.AddStartTryer(Tryer<>(*this, &CCDrivenController::TryStart_Crouch));
    player->Crouch.AddStopTryer(Tryer<>(*this, &CCDrivenController::TryStop_Crouch));
    // Movement left over from before the sleep is dropped on waking.
    player->Sleep.AddStopListener(Callback<>(*this, [this] { m_CurrentVelocity = Vector3(0.f); }));
}

void CCDrivenController::Update() {
    const float dt = Time().DeltaTime();
    if (!m_IsOwner) {
        UpdateRemoteCopy(dt);
        return;
    }
    PlayerEventHandler* player = Player();
    CharacterController* cc = m_Controller.Get();
    if (!player || !cc || !cc->IsActiveAndEnabled()) return;
    UpdateMotor(*player, *cc, dt);
}

void CCDrivenController::UpdateMotor(PlayerEventHandler& player, CharacterController& cc, float dt) {
    // The flags and the grounded state below describe this move; what the steps further down work
    // out is applied in the next frame.
    m_LastCollisionFlags = cc.Move(m_CurrentVelocity * dt);
    const bool grounded = cc.IsGrounded();

    // Landing is the first frame with contact below after one that was not grounded. The jump has
    // to end here, or the ground step below would stay switched off.
    if ((m_LastCollisionFlags & kCollisionBelow) && !m_PreviouslyGrounded) {
        if (player.Jump.Active()) player.Jump.ForceStop();
        // The hub still holds last frame's velocity: the speed the fall reached.
        player.Land.Send(std::abs(player.Velocity.Get().y));
    }

    player.IsGrounded.Set(grounded);
    // Has to come after the landing report, which reads the old value.
    player.Velocity.Set(cc.Velocity());

    // A ladder in reach goes before both ground and air, so no gravity is added while one is near.
    if (const Transform* ladder = CurrentLadder()) {
        player.Walk.ForceStop();
        player.Run.ForceStop();
        if (player.Crouch.Active()) player.Crouch.TryStop();
        // A jump that began on the ground ends when it reaches a ladder. One that pushed off a
        // ladder goes on, although that ladder is still near for a moment.
        if (player.Jump.Active() && m_JumpedFrom == JumpedFrom::Ground) player.Jump.ForceStop();
        LadderStep(player, *ladder, grounded, dt);
    } else if (!grounded) {
        player.Walk.ForceStop();
        player.Run.ForceStop();
        FallingStep(player, dt);
    } else if (!player.Jump.Active()) {
        // Left out while a jump is active: the body can still count as grounded just after
        // take-off, and easing toward the walking velocity would eat into the jump speed.
        GroundStep(player, cc, dt);
    }

    // Stored last, because both the landing test and FallingStep need the value of the frame
    // before.
    m_PreviouslyGrounded = grounded;
}

void CCDrivenController::CalculateDesiredVelocity(PlayerEventHandler& player) {
    const Vector2 input = ClampLength(player.MovementInput.Get(), 1.f);
    if (glm::dot(input, input) == 0.f) {
        m_DesiredSpeed = 0.f;
        m_DesiredVelocity = Vector3(0.f);
        return;
    }
    // Not normalised: half the stick is half the speed.
    const Vector3 direction = GetTransform().TransformDirection(Vector3(input.x, 0.f, input.y));
    m_DesiredSpeed = m_ForwardSpeed * player.MovementSpeedFactor.Get();
    // The later line wins: diagonally forward uses the sideways speed, and a move with any
    // backward part uses the backward speed.
    if (input.x != 0.f) m_DesiredSpeed = m_SidewaysSpeed;
    if (input.y < 0.f) m_DesiredSpeed = m_BackwardSpeed;
    if (player.Run.Active() && (m_DesiredSpeed == m_ForwardSpeed || m_DesiredSpeed == m_SidewaysSpeed))
        m_DesiredSpeed *= m_RunSpeedMultiplier;
    // Applied after the direction is settled, so crouching slows movement in each direction by the
    // same factor.
    if (player.Crouch.Active()) m_DesiredSpeed *= m_CrouchSpeedMultiplier;
    m_DesiredVelocity = direction * m_DesiredSpeed;
}

void CCDrivenController::GroundStep(PlayerEventHandler& player, CharacterController& cc, float dt) {
    CalculateDesiredVelocity(player);
    // An open inventory does not freeze the player: the target becomes zero and the current speed
    // is damped away.
    Vector3 target = InventoryClosed() ? m_DesiredVelocity : Vector3(0.f);

    const float surfaceAngle = Angle(Vec3::up, m_LastSurfaceNormal);
    const float slopeLimit = cc.SlopeLimit();
    // The curve is read at the share of the slope limit: 22.5 degrees under a limit of 45 reads it
    // at 0.5. A limit of zero counts as being at the limit, which avoids the division.
    target *= m_SlopeMultiplier.Evaluate(slopeLimit > 0.f ? surfaceAngle / slopeLimit : 1.f);

    const float rate = IsZero(target) ? m_Damping : m_Acceleration;
    // Closes part of the gap each frame: a rate of 5 at 0.02 seconds covers a tenth of it.
    m_CurrentVelocity = Lerp(m_CurrentVelocity, target, rate * dt);

    const float targetSq = glm::dot(target, target);
    // The threshold is squared, so walking begins at a target speed of about 0.32. Walking and
    // running exclude each other, and the next line ends the walk once a run is active.
    if (targetSq > kWalkThreshold && !player.Run.Active()) player.Walk.ForceStart();
    if (player.Walk.Active() && (targetSq < kWalkThreshold || player.Run.Active())) player.Walk.ForceStop();

    if (player.Run.Active()) {
        const bool backward = player.MovementInput.Get().y < 0.f;
        // Starting a run needs forward input, but keeping it up does not: purely sideways input
        // goes on running. The speed is exactly zero only without input or with a zero setting.
        if (player.Stamina.Get() == 0.f || backward || m_DesiredSpeed == 0.f) player.Run.ForceStop();
    }

    if (m_EnableSliding) {
        // Up to the limit the slide dies down; above it, it builds up from frame to frame. The
        // normal plus down points out from the slope and downward: at 45 degrees (0.71, 0.71, 0)
        // gives (0.71, -0.29, 0), while flat ground gives nothing.
        if (surfaceAngle <= m_SlideLimit)
            m_SlideVelocity = Lerp(m_SlideVelocity, Vector3(0.f), kSlideRecovery * dt);
        else
            m_SlideVelocity += (m_LastSurfaceNormal + Vec3::down) * m_SlidingSpeed * dt;
        m_CurrentVelocity += m_SlideVelocity;
    }

    // A steady downward speed keeps the next move in contact with the ground; without it, walking
    // downhill would keep turning into short falls. It also replaces any vertical part the slide
    // added.
    if (!player.Jump.Active()) m_CurrentVelocity.y = -m_AntiBumpFactor;
}

void CCDrivenController::FallingStep(PlayerEventHandler& player, float dt) {
    // Walked off an edge: the fall starts from rest, not from the pull that kept us on the ground.
    if (m_PreviouslyGrounded && !player.Jump.Active()) m_CurrentVelocity.y = 0.f;
    // The desired velocity is not recalculated in the air, so this pushes in the direction last
    // worked out on the ground.
    m_CurrentVelocity += m_DesiredVelocity * m_Acceleration * m_AirControl * dt;
    m_CurrentVelocity.y -= m_Gravity * dt;
}

void CCDrivenController::LadderStep(PlayerEventHandler& player, const Transform& ladder, bool grounded, float dt) {
    // Stays zero with the inventory open, so the player is damped to a halt on the ladder and does
    // not fall.
    Vector3 desired(0.f);
    if (InventoryClosed()) {
        const Vector2 input = ClampLength(player.MovementInput.Get(), 1.f);
        const Vector3 look = player.LookDirection.Get();
        const Vector3 ladderForward = ladder.Forward();
        // The ladder's forward axis points into it from the climbing side, so zero or more means
        // the player is looking toward it.
        const float facing = glm::dot(ladderForward, look);
        // Backing off while facing the ladder, or walking forward while facing away. Off the
        // ground the same input still climbs.
        const bool steppingAway = (facing >= 0.f && input.y < 0.f) || (facing < 0.f && input.y > 0.f);
        if (steppingAway && grounded) {
            desired = GetTransform().Forward() * input.y * kLadderWalkOffSpeed;
        } else {
            const Vector3 right = ladder.Right();
            Vector3 sideways = right * input.x * m_SpeedOnLadder / 2.f;
            // Facing away, the player's right is the ladder's left, so the sign is turned to keep
            // the controls the right way round.
            if (facing < 0.f) sideways = -sideways;
            Vector3 v = sideways + look * input.y * m_SpeedOnLadder;
            // Whatever the look, the part of the move that is not sideways goes along the ladder.
            const Vector3 alongLadder = v - Project(v, right);
            // The rotation that lays the remaining part onto the ladder's axis is applied to the
            // whole move, and the sign of its height chooses up or down. With forward input,
            // looking upward climbs and looking downward descends.
            v = FromToRotation(alongLadder, ladder.Up() * Sign(v.y)) * v;
            // Added only with input: otherwise the target would not be zero and an idle player
            // would not be damped to rest.
            if (glm::dot(input, input) > 0.f) v += ladderForward; // keeps the player against the ladder
            desired = v;
        }
    }
    const float rate = IsZero(desired) ? m_Damping : m_Acceleration;
    m_CurrentVelocity = Lerp(m_CurrentVelocity, desired, rate * dt);
}

const Transform* CCDrivenController::CurrentLadder() const {
    PlayerEventHandler* player = Player();
    if (!player) return nullptr;
    // A ladder destroyed while still in the list has an empty reference and is passed over, so the
    // first live one counts.
    for (const Ref<SceneObject>& ladder : player->NearLadders)
        if (SceneObject* o = ladder.Get()) return &o->GetTransform();
    return nullptr;
}

bool CCDrivenController::InventoryClosed() const {
    return InventoryIsClosed(GetApp());
}

// ---- Activity tryers -------------------------------------------------------------------------------

bool CCDrivenController::TryStart_Run() {
    PlayerEventHandler* player = Player();
    if (!player) return false;
    return m_EnableRunning && InventoryClosed() && player->MovementInput.Get().y > 0.f &&
           player->Stamina.Get() > 0.f && player->IsGrounded.Get() && !player->Crouch.Active() &&
           !player->Aim.Active();
}

bool CCDrivenController::TryStart_Jump() {
    PlayerEventHandler* player = Player();
    if (!player || !m_EnableJumping || player->Stamina.Get() <= 5.f) return false;
    const Transform* ladder = CurrentLadder();
    if (!player->IsGrounded.Get() && !ladder) return false;
    // Standing up is a real change of height, so it is tried last, when nothing else can refuse
    // the jump. Too little headroom or a crouch begun a moment ago refuses it.
    if (player->Crouch.Active() && !player->Crouch.TryStop()) return false;

    // Clears the downward speed GroundStep leaves behind, which would otherwise be taken off the
    // jump height.
    m_CurrentVelocity.y = 0.f;
    if (!ladder) {
        m_CurrentVelocity += Vec3::up * CalculateJumpSpeed(m_JumpHeight);
        m_JumpedFrom = JumpedFrom::Ground;
    } else {
        // Pushes against the ladder's forward axis, the opposite of the pull that holds the player
        // to it in LadderStep.
        m_CurrentVelocity += -ladder->Forward() * m_JumpSpeedFromLadder;
        m_JumpedFrom = JumpedFrom::Ladder;
    }
    return true;
}

float CCDrivenController::CalculateJumpSpeed(float heightToReach) const {
    // The take-off speed that gravity uses up exactly at the wanted height: with gravity 20 and
    // height 1 it is about 6.3. A negative height counts as zero, which keeps the root defined.
    return std::sqrt(2.f * m_Gravity * std::max(0.f, heightToReach));
}

bool CCDrivenController::TryStart_Crouch() {
    PlayerEventHandler* player = Player();
    if (!player || !m_EnableCrouching || CurrentLadder()) return false;
    const double now = Time().Time();
    // Crouching and standing up share this timer, so a new change is refused until the last one
    // has had its full duration.
    if (!(now - m_LastTimeToggledCrouching > m_CrouchDuration)) return false;
    if (!player->IsGrounded.Get() || player->Run.Active()) return false;
    StartHeightChange(m_CrouchHeight);
    m_LastTimeToggledCrouching = now;
    // This flag is what SerializeState sends, so copies show the crouch.
    m_Crouched = true;
    return true;
}

bool CCDrivenController::TryStop_Crouch() {
    const double now = Time().Time();
    if (!(now - m_LastTimeToggledCrouching > m_CrouchDuration)) return false;
    // Looks for headroom above the capsule over the height to be regained: from 1.0 back to 1.8
    // needs 0.8 free.
    if (CheckForObstacles(true, std::abs(m_CrouchHeight - m_UncrouchedHeight))) return false;
    StartHeightChange(m_UncrouchedHeight);
    m_LastTimeToggledCrouching = now;
    m_Crouched = false;
    return true;
}

// ---- Height routine --------------------------------------------------------------------------------

void CCDrivenController::StartHeightChange(float targetHeight) {
    // Two routines running at once would pull the height in different directions. The new one
    // carries on from the height reached so far.
    if (m_HeightRoutine) StopRoutine(m_HeightRoutine);
    m_HeightRoutine = StartRoutine(C_SetHeight(targetHeight));
}

Routine CCDrivenController::C_SetHeight(float targetHeight) {
    CharacterController* cc = m_Controller.Get();
    if (!cc) co_return;
    // The lower bound keeps a crouch duration of zero from dividing by zero; the change is then
    // practically immediate.
    const float duration = std::max(m_CrouchDuration, 1e-4f);
    // Set so that the remaining change takes the whole duration: 1.8 to 1.0 in 0.4 seconds is 2
    // per second.
    const float rate = std::abs(targetHeight - m_Height) / duration;
    // MoveTowards stops exactly on the target, so the difference does reach zero and the loop
    // ends.
    while (std::abs(m_Height - targetHeight) > std::numeric_limits<float>::denorm_min()) {
        m_Height = MoveTowards(m_Height, targetHeight, rate * Time().DeltaTime());
        // The controller can go away between frames, so it is looked up again after each wait.
        if (!(cc = m_Controller.Get())) co_return;
        cc->SetHeight(m_Height);
        // With the centre at half the height, the bottom of the capsule stays put and only the top
        // moves.
        cc->SetCenter(Vec3::up * (m_Height / 2.f));
        co_await NextFrame{};
    }
}

// ---- Obstacles ------------------------------------------------------------------------------------

bool CCDrivenController::CheckForObstacles(bool checkAbove, float maxDistance) {
    RaycastHit hit;
    return CheckForObstacles(checkAbove, maxDistance, hit);
}

bool CCDrivenController::CheckForObstacles(bool checkAbove, float maxDistance, RaycastHit& hit) {
    CharacterController* cc = m_Controller.Get();
    // Without a controller there is no radius to test with, and the way is reported as free.
    if (!cc) return false;
    Vector3 origin = GetTransform().Position();
    // The position is taken as the feet, so adding the height starts the upward test at the top of
    // the capsule.
    if (checkAbove) origin += Vec3::up * cc->Height();
    PhysicsWorld& world = PhysicsWorld::Of(GetApp());
    const Ray ray{origin, checkAbove ? Vec3::up : Vec3::down};
    // Triggers are ignored, so a ladder's trigger volume does not count as an obstacle.
    return world.SphereCast(ray, cc->Radius(), hit, maxDistance, kAllLayers, QueryTriggers::Ignore);
}

// ---- Contacts -------------------------------------------------------------------------------------

void CCDrivenController::OnTriggerEnter(Collider& other) {
    if (!m_IsOwner || !other.GetObject().CompareTag("Ladder")) return;
    if (PlayerEventHandler* player = Player()) player->NearLadders.emplace_back(&other.GetObject());
}

void CCDrivenController::OnTriggerExit(Collider& other) {
    if (!m_IsOwner || !other.GetObject().CompareTag("Ladder")) return;
    PlayerEventHandler* player = Player();
    if (player && !player->NearLadders.empty()) player->NearLadders.pop_front();
}

void CCDrivenController::OnControllerColliderHit(const ControllerColliderHit& hit) {
    if (!m_IsOwner) return;
    // Stored before the checks below, since ground without a movable body matters for slopes too.
    // GroundStep uses it until the next contact replaces it.
    m_LastSurfaceNormal = hit.normal;
    RigidBody* body = hit.rigidBody.Get();
    CharacterController* cc = m_Controller.Get();
    if (!body || body->IsKinematic() || !cc) return;
    const float speed = glm::length(cc->Velocity());
    // The push grows with the player's actual speed, so standing against an object does not move
    // it.
    body->AddForceAtPosition((hit.moveDirection + Vec3::up * kPushLift) * m_PushForce * speed, hit.point);
}

// ---- Network half ---------------------------------------------------------------------------------

void CCDrivenController::SerializeState(net::NetworkStream& stream, const net::MessageInfo&) {
    if (stream.IsWriting()) {
        const Transform& t = GetTransform();
        CharacterController* cc = m_Controller.Get();
        // The reading half below has to take the values in exactly this order and with these
        // types.
        stream.Write(t.Position());
        stream.Write(t.Rotation());
        // Sent in the player's own axes, so that a copy can use x and z directly as sideways and
        // forward movement for its animation.
        stream.Write(t.InverseTransformDirection(m_CurrentVelocity));
        // Without a controller it reports grounded, which keeps copies out of the jump animation.
        stream.Write(cc ? cc->IsGrounded() : true);
        stream.Write(m_Crouched);
        return;
    }
    // Read into locals first, so a state that breaks off halfway leaves the previous targets
    // whole.
    Vector3 position(0.f), direction(0.f);
    Quaternion rotation(1.f, 0.f, 0.f, 0.f);
    bool grounded = false, crouched = false;
    if (!stream.Read(position) || !stream.Read(rotation) || !stream.Read(direction) || !stream.Read(grounded) ||
        !stream.Read(crouched))
        return; // the service logs the stream error
    const float rotationLength = glm::length(rotation);
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(rotationLength > 1e-4f)) {
        GetLog().Warning("[CCDrivenController] dropped a streamed state of '{}': its rotation has no length",
                         GetObject().Name());
        return;
    }
    correctPlayerPos = position;
    correctPlayerRot = rotation / rotationLength;
    networkDirection = direction;
    networkIsGrounded = grounded;
    networkCrouch = crouched;
}

void CCDrivenController::UpdateRemoteCopy(float dt) {
    // At 60 frames per second this is about 0.15 of the remaining way. The cap matters in frames
    // longer than a ninth of a second, which would otherwise overshoot the target.
    const float t = std::min(1.f, kRemoteEaseRate * dt);
    Transform& transform = GetTransform();
    transform.SetPositionAndRotation(Lerp(transform.Position(), correctPlayerPos, t),
                                     Nlerp(transform.Rotation(), correctPlayerRot, t));
    Animator* body = animator.Get();
    if (!body) return;
    // The damping smooths the jumps between streamed values; the two flags below switch at once.
    body->SetFloat("Z", networkDirection.z, kAnimationDampTime, dt);
    body->SetFloat("X", networkDirection.x, kAnimationDampTime, dt);
    body->SetBool("Crouch", networkCrouch);
    body->SetBool("Jump", !networkIsGrounded);
}

} // namespace ew::game
