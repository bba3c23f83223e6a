#pragma once
// The device's navigation mesh (Recast/Detour behind our own types): built once per scene from
// its geometry, queried for nearest points and paths, and stepping every navigation agent once
// per frame, after the components' Update and before LateUpdate.
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/nav/NavMeshGeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ew {

class NavMeshAgent;
class NavMeshCrowd;

struct NavMeshHit {
    Vector3 position{0.f};
    float distance = 0.f;
    bool hit = false;
};

enum class NavMeshPathStatus { Complete, Partial, Invalid };

struct NavMeshPath {
    std::vector<Vector3> corners; // from the start point to the end point
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
    float Length() const;
};

// A point on the mesh and the polygon it lies in; only meaningful for the mesh generation it
// came from.
struct NavMeshLocation {
    uint64_t polygon = 0;
    Vector3 position{0.f};
    uint32_t generation = 0;
    bool Valid() const { return polygon != 0; }
};

class NavMeshService : public AppService {
public:
    explicit NavMeshService(App& app);
    ~NavMeshService() override;

    // The device's service, added on first use.
    static NavMeshService& Of(App& app);

    // Replaces the mesh; logs the build time. False (and no mesh) when nothing is walkable.
    bool Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings = {});
    void Clear();
    bool HasMesh() const;
    const NavMeshBuildSettings& Settings() const { return m_Settings; }
    double LastBuildMilliseconds() const { return m_LastBuildMs; }
    int TileCount() const;
    int PolygonCount() const;
    // Changes with every build and clear.
    uint32_t Generation() const { return m_Generation; }

    // The nearest point of the mesh within maxDistance of the point.
    bool SamplePosition(const Vector3& point, float maxDistance, NavMeshHit& hit) const;
    // The path between the mesh points nearest to from and to (searched within 2 m across and
    // agentHeight up and down). A goal off the reachable mesh gives a partial path to the reachable
    // point nearest to it.
    bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const;

    // For agents: the nearest mesh point within the box of half-size `extents` around a point, and
    // a move along the surface from a location toward a target (stopped by the mesh's edges).
    NavMeshLocation Locate(const Vector3& point, const Vector3& extents) const;
    NavMeshLocation MoveAlongSurface(const NavMeshLocation& from, const Vector3& target) const;
    bool PathFrom(const NavMeshLocation& from, const Vector3& to, NavMeshPath& path) const;

    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    // Agents that avoid each other, stepped together; at most this many at once (the rest walk
    // through the others).
    static constexpr int kCrowdCapacity = 256;
    int CrowdCount() const;
    ServiceStage Stage() const override { return ServiceStage::Navigation; }
    void OnAfterUpdate() override;

private:
    struct Detour;
    // The crowd for the current mesh, made when the first avoiding agent steps on it.
    NavMeshCrowd* Crowd();
    // Gives the agent its place in the crowd for this step; false when it steps alone.
    bool JoinCrowd(NavMeshAgent& agent, float dt);
    void LeaveCrowd(NavMeshAgent& agent);

    App& m_App;
    std::unique_ptr<Detour> m_Detour;
    // After the mesh: it steers on it, so it goes first.
    std::unique_ptr<NavMeshCrowd> m_Crowd;
    uint32_t m_CrowdGeneration = 0;
    bool m_CrowdFullTold = false;
    NavMeshBuildSettings m_Settings;
    double m_LastBuildMs = 0.0;
    uint32_t m_Generation = 1;
    std::vector<Ref<NavMeshAgent>> m_Agents;
};

} // namespace ew
