#pragma once
// How a creature moves: through its navigation agent, walking or running, with the animation
// parameter that goes with the pace.
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "game/core/ET.h"

namespace ew {
class NavMeshAgent;
class Transform;
} // namespace ew

namespace ew::game {

class AIBrain;

class EntityMovement {
public:
    // The agent brakes to a halt at its stopping distance, give or take rounding: that far counts
    // as there.
    static constexpr float kArrivalTolerance = 1e-3f;
    // Whether the agent stands within its stopping distance of the end of its path.
    static bool HasArrived(const NavMeshAgent& agent);

    // ---- authored
    float m_WalkSpeed = 1.5f;
    float m_RunSpeed = 5.f;

    const Vector3& CurrentDestination() const { return m_CurrentDestination; }
    ET::AIMovementState MovementState() const { return m_MovementState; }
    void SetMovementState(ET::AIMovementState state) { m_MovementState = state; }
    NavMeshAgent* Agent() const { return m_Agent.Get(); }

    // Takes the brain's navigation agent.
    void Initialize(AIBrain& brain);
    // Keeps the agent's simulated position near the creature.
    void Update(const Transform& transform);
    // Sets the agent's destination, at a run when fastMove and the creature can run, else at a walk.
    void MoveTo(const Vector3& position, bool fastMove);
    // The agent is within its stopping distance of the end; with isStop the pace's animation stops
    // and the creature counts as idle.
    bool ReachedDestination(bool isStop);
    // Switches off the pace's animation and makes the creature idle.
    void StopPace();

private:
    Vector3 m_CurrentDestination{0.f};
    ET::AIMovementState m_MovementState = ET::AIMovementState::Idle;
    Ref<AIBrain> m_Brain;
    Ref<NavMeshAgent> m_Agent;
};

} // namespace ew::game
