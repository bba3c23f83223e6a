#pragma once
// Moves its object over the device's navigation mesh toward a destination. The path is found
// at once when the destination is set, so RemainingDistance() is right on that same frame.
// Each frame (after Update) the agent speeds up or slows down within Acceleration() toward
// Speed(), braking to stop at StoppingDistance() from the end, follows the path's corners on the
// mesh surface and, when UpdateRotation(), turns its object toward where it goes at AngularSpeed().
// An agent that is not on the mesh (none built yet, or too far from it) snaps onto it as soon as
// it can. Agents with Avoidance() walk round each other (and never stand in one another);
// the others pass through everything that is not the mesh's edge.
#include "engine/core/Component.h"
#include "engine/nav/NavMeshCrowd.h"
#include "engine/nav/NavMeshService.h"

#include <vector>

namespace ew {

class NavMeshAgent : public Component {
public:
    // ---- authored settings --------------------------------------------------------------------
    float Speed() const { return m_Speed; }
    void SetSpeed(float metresPerSecond);           // at least 0
    float AngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float degreesPerSecond);   // at least 0
    float Acceleration() const { return m_Acceleration; }
    void SetAcceleration(float metresPerSecond2);   // at least 0.01
    float StoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float metres);         // at least 0
    float Radius() const { return m_Radius; }
    void SetRadius(float metres);                   // at least 0.01
    float Height() const { return m_Height; }
    void SetHeight(float metres);                   // at least 0.01
    // Height of the object's origin above the mesh.
    float BaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float metres) { m_BaseOffset = metres; }
    bool AutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool brake) { m_AutoBraking = brake; }
    // Whether the agent moves and turns its object; when off it only simulates NextPosition().
    bool UpdatePosition() const { return m_UpdatePosition; }
    void SetUpdatePosition(bool update) { m_UpdatePosition = update; }
    bool UpdateRotation() const { return m_UpdateRotation; }
    void SetUpdateRotation(bool update) { m_UpdateRotation = update; }
    // Steers round the other agents that avoid, keeping its own path. Off by default.
    bool Avoidance() const { return m_Avoidance; }
    void SetAvoidance(bool avoid) { m_Avoidance = avoid; }

    // ---- paths --------------------------------------------------------------------------------
    // Finds the path now. False (and no path) when the agent is not on the mesh or nothing is
    // reachable near the point; a partial path leads to the reachable point nearest to it.
    bool SetDestination(const Vector3& target);
    const Vector3& Destination() const { return m_Destination; }
    bool HasPath() const { return !m_Corners.empty(); }
    // Always false: paths are found synchronously.
    bool PathPending() const { return false; }
    NavMeshPathStatus PathStatus() const { return m_Status; }
    // The remaining corners, starting with the next one.
    std::vector<Vector3> RemainingCorners() const;
    // Along the path from the agent to its end; 0 without a path.
    float RemainingDistance() const;
    void ResetPath();

    bool IsStopped() const { return m_Stopped; }
    void SetIsStopped(bool stopped) { m_Stopped = stopped; }
    // Brakes to a halt and keeps the path; Resume goes on along it.
    void Stop() { m_Stopped = true; }
    void Resume() { m_Stopped = false; }

    // Puts the agent on the mesh at the point nearest to `position` (within a few metres), with
    // no path. False, logged, when there is no mesh there.
    bool Warp(const Vector3& position);
    bool IsOnNavMesh() const;

    // Metres per second along the path as last stepped.
    const Vector3& Velocity() const { return m_Velocity; }
    // Sets the speed along the path (the direction stays the path's).
    void SetVelocity(const Vector3& velocity);
    // Where the simulated agent is (on the mesh, without the base offset).
    const Vector3& NextPosition() const { return m_Location.position; }
    // Moves the simulated agent toward `position` along the mesh surface (stopped by its
    // edges), and its object too when UpdatePosition().
    void SetNextPosition(const Vector3& position);

    // One simulation step; the navigation service calls it every frame.
    void Step(float deltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavMeshService;
    bool EnsureOnMesh();
    void Apply(float deltaTime, const Vector3& direction);
    // A step taken with the crowd: what the agent wants (false: it takes no step this frame),
    // then where the crowd put it.
    bool PlanCrowdStep(float deltaTime, NavMeshCrowd::Member& member);
    void FinishCrowdStep(float deltaTime, const NavMeshCrowd::Step& step);

    float m_Speed = 3.5f;
    float m_AngularSpeed = 120.f;
    float m_Acceleration = 8.f;
    float m_StoppingDistance = 0.f;
    float m_Radius = 0.5f;
    float m_Height = 2.f;
    float m_BaseOffset = 0.f;
    bool m_AutoBraking = true;
    bool m_UpdatePosition = true;
    bool m_UpdateRotation = true;
    bool m_Stopped = false;
    bool m_Avoidance = false;

    NavMeshLocation m_Location;
    Vector3 m_LastWritten{0.f};
    Vector3 m_Destination{0.f};
    std::vector<Vector3> m_Corners; // the path; m_Next is the corner being walked to
    size_t m_Next = 0;
    NavMeshPathStatus m_Status = NavMeshPathStatus::Invalid;
    float m_CurrentSpeed = 0.f;
    Vector3 m_Velocity{0.f};
    // Its place in the navigation service's crowd (-1: none), for the crowd it was given.
    int m_CrowdSlot = -1;
    uint32_t m_CrowdGeneration = 0;
    float m_RepathCooldown = 0.f;
};

} // namespace ew
