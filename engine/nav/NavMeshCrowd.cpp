/*
 * Wraps a Detour crowd that moves agents round each other while each agent keeps its own path. Add
 * gives a slot; for every update, Set loads an agent's place and wanted velocity, Update moves all
 * of them, and Result reads back position, polygon and velocity. The crowd steers by requested
 * velocity only and is given no destinations. If setup fails, m_Ready stays false and the other
 * calls do nothing.
 */
#include "engine/nav/NavMeshCrowd.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>

namespace ew {

namespace {

// Coarse sampling: a few rings round the wanted velocity are enough for animals in the open, and
// cost a fraction of the finer settings.
dtObstacleAvoidanceParams AvoidanceParams() {
    dtObstacleAvoidanceParams p{};
    p.velBias = 0.5f;
    p.weightDesVel = 2.f;
    p.weightCurVel = 0.5f;
    p.weightSide = 0.75f;
    p.weightToi = 2.5f;
    p.horizTime = 2.f;
    p.gridSize = 33;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 1;
    return p;
}

// One NaN or infinite component makes the sum non-finite, so a single test covers all three.
bool Finite(const Vector3& v) { return std::isfinite(v.x + v.y + v.z); }

dtCrowdAgentParams ParamsOf(const NavMeshCrowd::Member& m) {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.01f, m.radius);
    p.height = std::max(0.01f, m.height);
    p.maxAcceleration = std::max(0.01f, m.acceleration);
    p.maxSpeed = std::max(0.f, m.maxSpeed);
    // Ranges scale with size: a radius of 0.5 looks for neighbours and walls within 6 m.
    p.collisionQueryRange = p.radius * 12.f;
    p.pathOptimizationRange = p.radius * 30.f;
    p.separationWeight = 2.f;
    p.updateFlags = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // Both zeros refer to the entries the constructor fills: avoidance settings 0 and query filter
    // 0.
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

} // namespace

NavMeshCrowd::NavMeshCrowd(dtNavMesh& mesh, int capacity, float maxRadius, unsigned short walkFlags)
    : m_Capacity(std::max(1, capacity)) {
    m_Crowd = dtAllocCrowd();
    if (!m_Crowd || !m_Crowd->init(m_Capacity, std::max(0.1f, maxRadius), &mesh)) return;
    const dtObstacleAvoidanceParams params = AvoidanceParams();
    m_Crowd->setObstacleAvoidanceParams(0, &params);
    // Limits the crowd to polygons carrying one of the walkFlags.
    if (dtQueryFilter* filter = m_Crowd->getEditableFilter(0)) filter->setIncludeFlags(walkFlags);
    m_Ready = true;
}

NavMeshCrowd::~NavMeshCrowd() { dtFreeCrowd(m_Crowd); }

// Removed slots turn inactive and can be handed out again, so a slot number must be dropped after
// Remove.
bool NavMeshCrowd::Valid(int slot) const {
    if (!m_Ready || slot < 0 || slot >= m_Capacity) return false;
    const dtCrowdAgent* agent = m_Crowd->getAgent(slot);
    return agent && agent->active;
}

int NavMeshCrowd::Add(const Member& member) {
    if (!m_Ready || !Finite(member.position)) return -1;
    const dtCrowdAgentParams params = ParamsOf(member);
    const int slot = m_Crowd->addAgent(&member.position.x, &params);
    // Detour returns -1 when all m_Capacity places are taken.
    if (slot < 0) return -1;
    ++m_Count;
    // addAgent looks up a nearby polygon by itself; Set replaces that with the member's own
    // polygon and adds the wanted velocity.
    Set(slot, member);
    return slot;
}

void NavMeshCrowd::Remove(int slot) {
    if (!Valid(slot)) return;
    m_Crowd->removeAgent(slot);
    --m_Count;
}

void NavMeshCrowd::Set(int slot, const Member& member) {
    if (!Valid(slot) || !Finite(member.position) || member.polygon == 0) return;
    dtCrowdAgent* agent = m_Crowd->getEditableAgent(slot);
    const dtCrowdAgentParams params = ParamsOf(member);
    m_Crowd->updateAgentParameters(slot, &params);
    // The agent's own place on the mesh is the truth; the crowd starts every update from it.
    std::copy_n(&member.position.x, 3, agent->npos);
    // The corridor must start at the same polygon and point as npos, because the move is carried
    // out along it.
    agent->corridor.reset(static_cast<dtPolyRef>(member.polygon), &member.position.x);
    // Detour moves only agents in the walking state, and addAgent leaves another state if it found
    // no polygon.
    agent->state = DT_CROWDAGENT_STATE_WALKING;
    // Clearing the current velocity stops the agent now; a wanted velocity of zero alone would let
    // it glide on while braking.
    if (member.halt) std::fill_n(agent->vel, 3, 0.f);
    const Vector3 wanted = Finite(member.velocity) ? member.velocity : Vector3(0.f);
    m_Crowd->requestMoveVelocity(slot, &wanted.x);
}

void NavMeshCrowd::Update(float dt) {
    // Infinite time is refused as well as zero, negative and NaN, since it would spoil every
    // position at once.
    if (!m_Ready || m_Count == 0 || !(dt > 0.f) || !std::isfinite(dt)) return;
    m_Crowd->update(dt, nullptr);
}

NavMeshCrowd::Step NavMeshCrowd::Result(int slot) const {
    Step out;
    if (!Valid(slot)) return out;
    const dtCrowdAgent* agent = m_Crowd->getAgent(slot);
    out.position = Vector3(agent->npos[0], agent->npos[1], agent->npos[2]);
    // This is 0 if the corridor is empty, which FinishCrowdStep takes as no result.
    out.polygon = agent->corridor.getFirstPoly();
    out.velocity = Vector3(agent->vel[0], agent->vel[1], agent->vel[2]);
    return out;
}

} // namespace ew
