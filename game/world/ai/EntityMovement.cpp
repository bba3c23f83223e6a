/*
 * Steers the navigation agent and keeps the walk or run animation in step with it. MoveTo sets
 * destination, speed, animation flags and movement state together, and StopPace later reads that
 * state to choose which flag to switch off. The animation is looked up through the brain's
 * settings on each call, so movement still works without it.
 */
#include "game/world/ai/EntityMovement.h"

#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"
#include "game/world/ai/EntityAnimation.h"

namespace ew::game {

namespace {
EntityAnimation* AnimationOf(const Ref<AIBrain>& brain) {
    AIBrain* b = brain.Get();
    AISettings* settings = b ? b->Settings() : nullptr;
    return settings ? &settings->Animation() : nullptr;
}
} // namespace

void EntityMovement::Initialize(AIBrain& brain) {
    m_Brain = Ref<AIBrain>(brain);
    m_Agent = Ref<NavMeshAgent>(brain.Agent());
}

void EntityMovement::Update(const Transform& transform) {
    NavMeshAgent* agent = m_Agent.Get();
    if (!agent) return;
    const Vector3 position = transform.Position();
    const Vector3 next = agent->NextPosition();
    // Closes a tenth of the gap per step once it exceeds the agent's radius: with a radius of 0.5
    // and the agent 2 m ahead, it is put back to 1.8 m ahead.
    if (Distance(next, position) > agent->Radius()) agent->SetNextPosition(position + 0.9f * (next - position));
}

void EntityMovement::MoveTo(const Vector3& position, bool fastMove) {
    NavMeshAgent* agent = m_Agent.Get();
    if (!agent) return;
    agent->SetDestination(position);
    m_CurrentDestination = position;
    EntityAnimation* animation = AnimationOf(m_Brain);
    if (!animation) return;
    // A run becomes a walk where the controller has no run parameter. With neither parameter the
    // destination is still set, but speed and state stay as they were.
    if (fastMove && animation->ParameterExists(EntityAnimation::kRun)) {
        agent->SetSpeed(m_RunSpeed);
        animation->ToggleBool(EntityAnimation::kRun, true);
        animation->ToggleBool(EntityAnimation::kWalk, false);
        m_MovementState = ET::AIMovementState::Running;
    } else if (animation->ParameterExists(EntityAnimation::kWalk)) {
        agent->SetSpeed(m_WalkSpeed);
        animation->ToggleBool(EntityAnimation::kWalk, true);
        // One pace at a time: an action dropped mid-run (a flight that lost its target) never
        // switched its run off.
        animation->ToggleBool(EntityAnimation::kRun, false);
        m_MovementState = ET::AIMovementState::Walking;
    }
}

bool EntityMovement::HasArrived(const NavMeshAgent& agent) {
    return agent.RemainingDistance() <= agent.StoppingDistance() + kArrivalTolerance;
}

bool EntityMovement::ReachedDestination(bool isStop) {
    const NavMeshAgent* agent = m_Agent.Get();
    // Without an agent the creature counts as arrived, so a caller waiting for the end of a path
    // is not held forever.
    if (!agent) return true;
    const bool reached = HasArrived(*agent);
    if (reached && isStop) StopPace();
    return reached;
}

void EntityMovement::StopPace() {
    if (EntityAnimation* animation = AnimationOf(m_Brain))
        animation->ToggleBool(m_MovementState == ET::AIMovementState::Running ? EntityAnimation::kRun : EntityAnimation::kWalk,
                              false);
    // Must come after the toggle, which still needs the old state to pick the flag.
    m_MovementState = ET::AIMovementState::Idle;
}

} // namespace ew::game
