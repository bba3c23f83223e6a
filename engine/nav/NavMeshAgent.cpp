/*
 * Walks an object along a path of corners on the navigation mesh. m_Location is the simulated
 * place on the mesh, and the Transform is written from it with the base offset added.
 * m_LastWritten remembers that place, so a difference at the next step shows that something else
 * moved the object. A step runs either wholly in Step, or in two halves, PlanCrowdStep before the
 * crowd's update and FinishCrowdStep after it; both ways end in Apply. Every entry that needs the
 * mesh first confirms that m_Location belongs to the current mesh generation, or locates the agent
 * afresh.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/base/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Rotation.h"

#include <algorithm>
#include <cmath>

namespace ew {

namespace {
// NaN and infinity keep the fallback, which the setters pass as the current value; finite input is
// raised to the minimum, so a speed of -3 becomes 0.
float NonNegative(float v, float fallback, float minimum = 0.f) {
    return std::isfinite(v) ? std::max(minimum, v) : fallback;
}
// A move of the object by someone else farther than this is a jump, not a slide along the mesh.
constexpr float kJump = 2.f;
// An agent the crowd has pushed this far off its way finds the way again, at most this often.
constexpr float kOffPath = 0.5f;
constexpr float kRepathSeconds = 0.25f;

// Height is ignored, so slopes do not count as being off the path. For p (1, 0, 2) and a segment
// from (0, 0, 0) to (4, 0, 0), t is 0.25 and the distance 2. A segment of almost no length is
// treated as the point a.
float DistanceToSegmentXZ(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-8f ? std::clamp(glm::dot(ap, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(ap - ab * t);
}
} // namespace

void NavMeshAgent::SetSpeed(float v) { m_Speed = NonNegative(v, m_Speed); }
void NavMeshAgent::SetAngularSpeed(float v) { m_AngularSpeed = NonNegative(v, m_AngularSpeed); }
void NavMeshAgent::SetAcceleration(float v) { m_Acceleration = NonNegative(v, m_Acceleration, 0.01f); }
void NavMeshAgent::SetStoppingDistance(float v) { m_StoppingDistance = NonNegative(v, m_StoppingDistance); }
void NavMeshAgent::SetRadius(float v) { m_Radius = NonNegative(v, m_Radius, 0.01f); }
void NavMeshAgent::SetHeight(float v) { m_Height = NonNegative(v, m_Height, 0.01f); }

// Registration does not depend on finding the mesh: if the snap fails here, later steps try again.
void NavMeshAgent::OnEnable() {
    NavMeshService::Of(GetApp()).AddAgent(*this);
    EnsureOnMesh();
}

// Clearing the location as well as the path makes a later enable look up the mesh from the
// object's position then.
void NavMeshAgent::OnDisable() {
    if (auto* nav = GetApp().Service<NavMeshService>()) nav->RemoveAgent(*this);
    ResetPath();
    m_Location = {};
}

// A location holds a polygon of one particular mesh, so it is stale once the service's generation
// changes.
bool NavMeshAgent::IsOnNavMesh() const {
    auto* nav = GetApp().Service<NavMeshService>();
    return nav && m_Location.Valid() && m_Location.generation == nav->Generation();
}

bool NavMeshAgent::EnsureOnMesh() {
    if (IsOnNavMesh()) return true;
    auto& nav = NavMeshService::Of(GetApp());
    if (m_Location.generation != nav.Generation()) ResetPath(); // the mesh it walked on is gone
    if (!nav.HasMesh()) return false;
    // The search box grows with the agent: radius 0.5 searches 2 m sideways, radius 3 searches 6
    // m.
    const float reach = std::max(kJump, 2.f * m_Radius);
    Vector3 foot = GetTransform().Position() - Vector3(0.f, m_BaseOffset, 0.f);
    NavMeshLocation loc = nav.Locate(foot, {reach, std::max(kJump, m_Height), reach});
    if (!loc.Valid()) return false;
    m_Location = loc;
    if (m_UpdatePosition) {
        GetTransform().SetPosition(m_Location.position + Vector3(0.f, m_BaseOffset, 0.f));
        // Stored without the base offset, because callers subtract that offset from the Transform
        // before comparing.
        m_LastWritten = m_Location.position;
    }
    return true;
}

void NavMeshAgent::ResetPath() {
    m_Corners.clear();
    m_Next = 0;
    m_Status = NavMeshPathStatus::Invalid;
}

// The destination is remembered even when no path is found, but the old path is dropped then. If
// the agent is not on the mesh, neither is touched here.
bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (!EnsureOnMesh()) {
        GetLog().Warning("[NavMeshAgent] - '{}' is not on a navigation mesh; the destination was not set.",
                         GetObject().Name());
        return false;
    }
    auto& nav = NavMeshService::Of(GetApp());
    if (m_UpdatePosition) {
        // Start from where the object is now, even if something moved it this frame.
        Vector3 foot = GetTransform().Position() - Vector3(0.f, m_BaseOffset, 0.f);
        if (glm::distance(foot, m_LastWritten) > 1e-3f) SetNextPosition(foot);
    }
    m_Destination = target;
    NavMeshPath path;
    if (!nav.PathFrom(m_Location, target, path)) {
        ResetPath();
        return false;
    }
    m_Corners = std::move(path.corners);
    // Corner 0 is treated as the start, so walking heads for corner 1; the crowd code also reads
    // m_Next - 1 as the start of the current segment.
    m_Next = 1;
    m_Status = path.status;
    return true;
}

std::vector<Vector3> NavMeshAgent::RemainingCorners() const {
    if (m_Next >= m_Corners.size()) return {};
    return {m_Corners.begin() + static_cast<std::ptrdiff_t>(m_Next), m_Corners.end()};
}

// Measured from the simulated position, not from the last corner: 3 m to the next corner and 4 m
// beyond it give 7. Once m_Next has run past the end it is 0, although HasPath() stays true.
float NavMeshAgent::RemainingDistance() const {
    if (m_Next >= m_Corners.size()) return 0.f;
    float total = glm::distance(m_Location.position, m_Corners[m_Next]);
    for (size_t i = m_Next + 1; i < m_Corners.size(); ++i) total += glm::distance(m_Corners[i - 1], m_Corners[i]);
    return total;
}

// On failure the agent keeps its place, path and speed. It needs no valid location beforehand, so
// it can also bring an agent onto the mesh.
bool NavMeshAgent::Warp(const Vector3& position) {
    auto& nav = NavMeshService::Of(GetApp());
    const float reach = std::max(kJump, 2.f * m_Radius);
    NavMeshLocation loc = nav.Locate(position, {reach, std::max(kJump, m_Height), reach});
    if (!loc.Valid()) {
        GetLog().Warning("[NavMeshAgent] - '{}' cannot be warped to ({:.2f}, {:.2f}, {:.2f}): no navigation mesh there.",
                         GetObject().Name(), position.x, position.y, position.z);
        return false;
    }
    m_Location = loc;
    ResetPath();
    m_CurrentSpeed = 0.f;
    m_Velocity = Vec3::zero;
    if (m_UpdatePosition) {
        GetTransform().SetPosition(m_Location.position + Vector3(0.f, m_BaseOffset, 0.f));
        m_LastWritten = m_Location.position;
    }
    return true;
}

void NavMeshAgent::SetVelocity(const Vector3& velocity) {
    float s = glm::length(velocity);
    // Only the length is used. Step then eases from this speed toward the wanted one, and zeroes
    // it if there is no distance left to travel.
    if (std::isfinite(s)) m_CurrentSpeed = s;
}

void NavMeshAgent::SetNextPosition(const Vector3& position) {
    if (!EnsureOnMesh() || !std::isfinite(position.x + position.y + position.z)) return;
    auto& nav = NavMeshService::Of(GetApp());
    // A short move slides along the surface and is held by edges; a longer one is looked up anew
    // and may land across a gap. If that lookup finds nothing, the agent stays and its object is
    // put back. The path is kept in each case.
    if (glm::distance(position, m_Location.position) > kJump) {
        const float reach = std::max(kJump, 2.f * m_Radius);
        NavMeshLocation loc = nav.Locate(position, {reach, std::max(kJump, m_Height), reach});
        if (loc.Valid()) m_Location = loc;
    } else {
        m_Location = nav.MoveAlongSurface(m_Location, position);
    }
    if (m_UpdatePosition) {
        GetTransform().SetPosition(m_Location.position + Vector3(0.f, m_BaseOffset, 0.f));
        m_LastWritten = m_Location.position;
    }
}

void NavMeshAgent::Step(float dt) {
    if (!EnsureOnMesh()) {
        m_CurrentSpeed = 0.f;
        m_Velocity = Vec3::zero;
        return;
    }
    if (m_UpdatePosition) {
        Vector3 foot = GetTransform().Position() - Vector3(0.f, m_BaseOffset, 0.f);
        // The tolerance keeps rounding in the offset arithmetic from passing for an outside move.
        if (glm::distance(foot, m_LastWritten) > 1e-3f) SetNextPosition(foot);
    }
    // Outside moves are taken up before this test, so they count even in a frame with no time.
    // Written this way, it rejects NaN too.
    if (!(dt > 0.f)) return;

    const float toTravel = RemainingDistance() - m_StoppingDistance;
    float desired = (m_Stopped || !HasPath() || toTravel <= 0.f) ? 0.f : m_Speed;
    // Highest speed from which Acceleration() can still stop in the distance left, v = sqrt(2as).
    // At 8 m/s2, 0.25 m left allows 2 m/s, while 1 m allows 4, so the default 3.5 stands.
    if (m_AutoBraking && desired > 0.f) desired = std::min(desired, std::sqrt(2.f * m_Acceleration * toTravel));
    m_CurrentSpeed = MoveTowards(m_CurrentSpeed, desired, m_Acceleration * dt);
    if (toTravel <= 0.f) m_CurrentSpeed = 0.f;

    // Capping by the distance left keeps a long frame from running past the stopping point.
    float step = std::min(m_CurrentSpeed * dt, std::max(0.f, toTravel));
    Vector3 pos = m_Location.position;
    Vector3 direction{0.f};
    // One step may pass several corners: with 1 m to go and a corner 0.4 m away, 0.6 m carries on
    // along the next segment. direction ends as that of the last segment walked.
    while (step > 1e-6f && m_Next < m_Corners.size()) {
        Vector3 seg = m_Corners[m_Next] - pos;
        float d = glm::length(seg);
        if (d > 1e-6f) direction = seg / d;
        if (d <= step) {
            pos = m_Corners[m_Next++];
            step -= d;
        } else {
            pos += direction * step;
            step = 0.f;
        }
    }
    // The corner walk is straight through space; MoveAlongSurface brings its result onto the mesh
    // and updates the polygon with it.
    if (pos != m_Location.position) {
        auto& nav = NavMeshService::Of(GetApp());
        m_Location = nav.MoveAlongSurface(m_Location, pos);
        // Held back by the mesh (a long frame over many small polygons): find the way again from
        // where it is, rather than cut a corner it has already counted as passed.
        if (glm::distance(Vector2(m_Location.position.x, m_Location.position.z), Vector2(pos.x, pos.z)) > 0.05f) {
            NavMeshPath path;
            if (nav.PathFrom(m_Location, m_Destination, path)) {
                m_Corners = std::move(path.corners);
                m_Next = 1;
                m_Status = path.status;
            }
        }
    }
    // Checked again after the move, so Velocity() is already zero in the frame of arrival.
    if (HasPath() && RemainingDistance() <= m_StoppingDistance + 1e-4f) m_CurrentSpeed = 0.f; // arrived
    Apply(dt, direction);
}

void NavMeshAgent::Apply(float dt, const Vector3& direction) {
    m_Velocity = direction * m_CurrentSpeed;
    Transform& t = GetTransform();
    if (m_UpdatePosition) {
        t.SetPosition(m_Location.position + Vector3(0.f, m_BaseOffset, 0.f));
        m_LastWritten = m_Location.position;
    }
    // Turning uses only the horizontal part, so the object stays upright on slopes, and a standing
    // agent keeps its facing. At 120 degrees per second and a dt of 0.02 it turns at most 2.4
    // degrees.
    Vector3 flat{direction.x, 0.f, direction.z};
    if (m_UpdateRotation && m_CurrentSpeed > 0.f && glm::length(flat) > 1e-4f)
        t.SetRotation(RotateTowards(t.Rotation(), LookRotation(glm::normalize(flat)), m_AngularSpeed * dt));
}

// Applies the same stopping and braking rules as Step, but passes on a wanted velocity instead of
// moving. On false, member is left unfilled and must not be used.
bool NavMeshAgent::PlanCrowdStep(float dt, NavMeshCrowd::Member& member) {
    if (!EnsureOnMesh()) return false;
    if (m_UpdatePosition) {
        Vector3 foot = GetTransform().Position() - Vector3(0.f, m_BaseOffset, 0.f);
        if (glm::distance(foot, m_LastWritten) > 1e-3f) SetNextPosition(foot);
    }
    if (!(dt > 0.f)) return false;
    const float toTravel = RemainingDistance() - m_StoppingDistance;
    float desired = (m_Stopped || !HasPath() || toTravel <= 0.f) ? 0.f : m_Speed;
    if (m_AutoBraking && desired > 0.f) desired = std::min(desired, std::sqrt(2.f * m_Acceleration * toTravel));
    Vector3 direction{0.f};
    if (desired > 0.f && m_Next < m_Corners.size()) {
        const Vector3 to = m_Corners[m_Next] - m_Location.position;
        const Vector3 flat{to.x, 0.f, to.z};
        if (const float d = glm::length(flat); d > 1e-4f) direction = flat / d;
    }
    member.position = m_Location.position;
    member.polygon = m_Location.polygon;
    // No easing here: the wanted speed goes over in full, and the crowd limits the change by
    // member.acceleration.
    member.velocity = direction * desired;
    member.radius = m_Radius;
    member.height = m_Height;
    member.maxSpeed = m_Speed;
    member.acceleration = m_Acceleration;
    // Set only on arrival, not for Stop(), so a stopped agent brakes within its acceleration while
    // an arrived one halts at once.
    member.halt = HasPath() && toTravel <= 0.f;
    return true;
}

void NavMeshAgent::FinishCrowdStep(float dt, const NavMeshCrowd::Step& step) {
    auto& nav = NavMeshService::Of(GetApp());
    // A result without a polygon or with a broken position is dropped, and the agent stays where
    // it was.
    if (step.polygon != 0 && std::isfinite(step.position.x + step.position.y + step.position.z)) {
        m_Location.polygon = step.polygon;
        m_Location.position = step.position;
        m_Location.generation = nav.Generation();
    }
    const Vector3& at = m_Location.position;
    const Vector3 flat{step.velocity.x, 0.f, step.velocity.z};
    const float speed = glm::length(flat);

    // Steered round a neighbour, it may pass a corner beside it or step over it: both count.
    const float reach = std::max(0.1f, 2.f * speed * dt);
    // The last corner is never skipped, since arrival there is judged by RemainingDistance().
    // Others count as passed when within reach or when the dot product shows them no longer ahead
    // along their segment.
    while (m_Next >= 1 && m_Next + 1 < m_Corners.size()) {
        const Vector3& corner = m_Corners[m_Next];
        const Vector3& previous = m_Corners[m_Next - 1];
        const Vector2 toCorner(corner.x - at.x, corner.z - at.z), along(corner.x - previous.x, corner.z - previous.z);
        if (glm::length(toCorner) > reach && glm::dot(toCorner, along) > 0.f) break;
        ++m_Next;
    }
    m_RepathCooldown -= dt;
    // If no new path is found, the old corners stay and the next try waits for the cooldown. A
    // radius above 0.5 widens the tolerance to match.
    if (m_RepathCooldown <= 0.f && m_Next >= 1 && m_Next < m_Corners.size() &&
        DistanceToSegmentXZ(at, m_Corners[m_Next - 1], m_Corners[m_Next]) > std::max(kOffPath, m_Radius)) {
        m_RepathCooldown = kRepathSeconds;
        NavMeshPath path;
        if (nav.PathFrom(m_Location, m_Destination, path)) {
            m_Corners = std::move(path.corners);
            m_Next = 1;
            m_Status = path.status;
        }
    }
    m_CurrentSpeed = speed;
    if (HasPath() && RemainingDistance() <= m_StoppingDistance + 1e-4f) m_CurrentSpeed = 0.f; // arrived
    Apply(dt, speed > 1e-4f ? flat / speed : Vector3(0.f));
}

} // namespace ew
