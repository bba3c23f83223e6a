/*
 * Builds a tiled Detour navigation mesh from triangles, answers position and path queries on it,
 * and moves the agents once a frame. Build sorts the triangles into tiles, runs Recast on them in
 * worker threads, then adds the results to the mesh on the calling thread. Locations carry the
 * generation of the mesh they came from, and the queries that take one refuse it once the mesh has
 * been replaced. The crowd is made over the current mesh on first need and goes with it; crowd
 * slots have a generation of their own. OnAfterUpdate steers avoiding agents through the crowd and
 * lets the rest step alone.
 */
#include "engine/nav/NavMeshService.h"

#include "engine/base/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavMeshCrowd.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace ew {

namespace {

constexpr int kMaxPathPolygons = 4096;
constexpr int kMaxCorners = 1024;
constexpr int kQueryNodes = 16384;
// BuildTile sets this flag on walkable polygons, and both the query filter and the crowd ask for
// it, so the three must agree.
constexpr unsigned short kWalkFlag = 1;
constexpr float kInf = std::numeric_limits<float>::infinity();

// A null data means that the tile gave no polygons. Otherwise the block belongs to whoever holds
// the result, until Build hands it to the mesh or frees it.
struct TileResult {
    unsigned char* data = nullptr;
    int size = 0;
};

// One tile through the Recast pipeline, on a worker thread: everything here is local to the call.
TileResult BuildTile(const NavMeshGeometry& geometry, const std::vector<int>& tileTriangles,
                     const std::vector<unsigned char>& areas, const rcConfig& base, int tx, int ty,
                     const NavMeshBuildSettings& settings) {
    TileResult out;
    if (tileTriangles.empty()) return out;
    rcContext ctx(false);
    rcConfig cfg = base;
    // The tile is widened by the border on all four sides so that its edge is worked out with the
    // neighbouring ground in view. With 64 cells of 0.3 m and a border of 5, a tile covers 19.2 m
    // but its heightfield is 74 cells wide.
    const float tileWorld = cfg.tileSize * cfg.cs;
    cfg.bmin[0] = base.bmin[0] + tx * tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmin[2] = base.bmin[2] + ty * tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = base.bmin[0] + (tx + 1) * tileWorld + cfg.borderSize * cfg.cs;
    cfg.bmax[2] = base.bmin[2] + (ty + 1) * tileWorld + cfg.borderSize * cfg.cs;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;

    std::vector<int> tris;
    std::vector<unsigned char> triAreas;
    tris.reserve(tileTriangles.size() * 3);
    const auto& all = geometry.Triangles();
    // Areas are copied in step with the triangles, as Recast expects one per triangle. Unwalkable
    // triangles go in too, so that walls and steep ground still block what they cover.
    for (int t : tileTriangles) {
        tris.insert(tris.end(), {all[t * 3], all[t * 3 + 1], all[t * 3 + 2]});
        triAreas.push_back(areas[t]);
    }

    rcHeightfield* solid = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    auto cleanup = [&] {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    };
    bool ok = rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) &&
              rcRasterizeTriangles(&ctx, geometry.Vertices().data(), geometry.VertexCount(), tris.data(),
                                   triAreas.data(), static_cast<int>(triAreas.size()), *solid, cfg.walkableClimb);
    if (ok) {
        // The filters have to run before the compact heightfield is built, because that step keeps
        // only the spans still marked walkable.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
        ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) &&
             rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) && rcBuildDistanceField(&ctx, *chf) &&
             rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea) &&
             rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    }
    // A tile without contours is no failure; it just leaves the result empty.
    if (ok && cset->nconts > 0) {
        ok = rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) &&
             rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
        if (ok && pmesh->npolys > 0) {
            // Recast leaves the flags at zero, and the query filter would turn away every polygon
            // without this.
            for (int i = 0; i < pmesh->npolys; ++i)
                pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
            dtNavMeshCreateParams params{};
            params.verts = pmesh->verts;
            params.vertCount = pmesh->nverts;
            params.polys = pmesh->polys;
            params.polyAreas = pmesh->areas;
            params.polyFlags = pmesh->flags;
            params.polyCount = pmesh->npolys;
            params.nvp = pmesh->nvp;
            params.detailMeshes = dmesh->meshes;
            params.detailVerts = dmesh->verts;
            params.detailVertsCount = dmesh->nverts;
            params.detailTris = dmesh->tris;
            params.detailTriCount = dmesh->ntris;
            params.walkableHeight = settings.agentHeight;
            params.walkableRadius = settings.agentRadius;
            params.walkableClimb = settings.agentClimb;
            params.tileX = tx;
            params.tileY = ty;
            // The bounds come from the polygon mesh and not from cfg, since the contour step has
            // already taken the border off them.
            rcVcopy(params.bmin, pmesh->bmin);
            rcVcopy(params.bmax, pmesh->bmax);
            params.cs = cfg.cs;
            params.ch = cfg.ch;
            params.buildBvTree = true;
            if (!dtCreateNavMeshData(&params, &out.data, &out.size)) out = {};
        }
    }
    cleanup();
    return out;
}

// Gives the bits needed to number v things: 5 passes 1, 2 and 4, stops at 8 and returns 3. Both 0
// and 1 give 0.
int CeilLog2(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

Vector3 ToVector(const float* v) { return {v[0], v[1], v[2]}; }

} // namespace

// Adds up the straight stretches between corners: (0,0,0), (3,0,0), (3,0,4) gives 7. A path of no
// corners or one has length 0.
float NavMeshPath::Length() const {
    float total = 0.f;
    for (size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
    return total;
}

// Owns the mesh and the query that reads it, and frees the query first. Build can drop a half-made
// one at any point after creating it, and the destructor cleans up.
struct NavMeshService::Detour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    Detour() { filter.setIncludeFlags(kWalkFlag); }
    ~Detour() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

NavMeshService::NavMeshService(App& app) : m_App(app) {}
NavMeshService::~NavMeshService() = default;

// Makes the service on the first call and registers it with the app, so later calls find the same
// one.
NavMeshService& NavMeshService::Of(App& app) {
    if (auto* s = app.Service<NavMeshService>()) return *s;
    return app.SetService(std::make_unique<NavMeshService>(app));
}

void NavMeshService::Clear() {
    // The crowd was made over this mesh, so it has to go first. Raising the generation then makes
    // locations handed out earlier stale, even if a new mesh happens to reuse their polygon
    // numbers.
    m_Crowd.reset();
    m_Detour.reset();
    ++m_Generation;
}

bool NavMeshService::HasMesh() const { return m_Detour != nullptr; }

bool NavMeshService::Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& requested) {
    const auto started = std::chrono::steady_clock::now();
    // The old mesh goes before anything is checked, so a build that fails leaves no mesh at all
    // rather than the previous one.
    Clear();
    NavMeshBuildSettings s = requested;
    s.cellSize = std::max(0.05f, s.cellSize);
    s.cellHeight = std::max(0.05f, s.cellHeight);
    s.tileSize = std::clamp(s.tileSize, 16, 512);
    s.maxSlope = std::clamp(s.maxSlope, 0.f, 89.f);
    s.agentRadius = std::max(0.f, s.agentRadius);
    // Recast needs at least three voxels of clearance, so with a cellHeight of 0.2 the height
    // cannot drop below 0.6.
    s.agentHeight = std::max(s.cellHeight * 3, s.agentHeight);
    s.agentClimb = std::max(0.f, s.agentClimb);
    // The clamped values are the ones kept, because later path searches and the crowd take the
    // agent's size from here.
    m_Settings = s;

    const int nt = geometry.TriangleCount();
    std::vector<unsigned char> areas(nt, 0);
    rcContext ctx(false);
    // Only triangles within the slope limit are marked; the others keep the 0 they were filled
    // with, which is Recast's null area.
    rcMarkWalkableTriangles(&ctx, s.maxSlope, geometry.Vertices().data(), geometry.VertexCount(),
                            geometry.Triangles().data(), nt, areas.data());
    const auto& v = geometry.Vertices();
    const auto& t = geometry.Triangles();
    bool anyWalkable = false;
    for (int i = 0; i < nt; ++i) {
        // A triangle is ruled out only when its highest corner lies below the limit, so one that
        // crosses the shoreline stays walkable. The default limit of minus infinity rules out
        // none.
        float top = std::max({v[t[i * 3] * 3 + 1], v[t[i * 3 + 1] * 3 + 1], v[t[i * 3 + 2] * 3 + 1]});
        if (top < s.minWalkableHeight) areas[i] = RC_NULL_AREA;
        anyWalkable = anyWalkable || areas[i] != RC_NULL_AREA;
    }
    if (!anyWalkable) {
        m_App.GetLog().Warning("[NavMesh] - Nothing walkable to build a navigation mesh from.");
        return false;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Rounding goes against the agent: height and radius up, climb down. A radius of 0.5 in cells
    // of 0.3 becomes 2 cells, or 0.6 m, so the agent never gets less room than it asked for.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    // Erosion reaches walkableRadius cells in from an edge, so the border must be wider than that,
    // or neighbouring tiles would shrink away from their shared side.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.detailSampleDist = cfg.cs * 6.f;
    cfg.detailSampleMaxError = cfg.ch;
    const Bounds& b = geometry.GetBounds();
    Vector3 bmin = b.Min(), bmax = b.Max();
    rcVcopy(cfg.bmin, &bmin.x);
    rcVcopy(cfg.bmax, &bmax.x);
    // One voxel below and an agent's height above give flat ground, whose box has no height, a
    // heightfield with some depth.
    cfg.bmin[1] -= cfg.ch;
    cfg.bmax[1] += s.agentHeight;

    const float tileWorld = cfg.tileSize * cfg.cs;
    // Geometry with no width along an axis would give 0 tiles, so there is at least one each way.
    const int tw = std::max(1, static_cast<int>(std::ceil((bmax.x - bmin.x) / tileWorld)));
    const int th = std::max(1, static_cast<int>(std::ceil((bmax.z - bmin.z) / tileWorld)));

    // Walkable triangles (and everything near them, which may block them) go to every tile their
    // footprint, widened by the tile border, touches.
    std::vector<std::vector<int>> buckets(static_cast<size_t>(tw) * th);
    std::vector<char> tileHasGround(buckets.size(), 0);
    const float border = cfg.borderSize * cfg.cs;
    for (int i = 0; i < nt; ++i) {
        float x0 = kInf, x1 = -kInf, z0 = kInf, z1 = -kInf;
        for (int k = 0; k < 3; ++k) {
            const float* p = &v[t[i * 3 + k] * 3];
            x0 = std::min(x0, p[0]);
            x1 = std::max(x1, p[0]);
            z0 = std::min(z0, p[2]);
            z1 = std::max(z1, p[2]);
        }
        // With tiles of 19.2 m and a border of 1.5 m, a triangle from 18 to 19 m reaches from 16.5
        // to 20.5 and goes to tiles 0 and 1. The clamp keeps the widened footprint inside the grid
        // at its outer edges.
        int ax = std::clamp(static_cast<int>((x0 - border - bmin.x) / tileWorld), 0, tw - 1);
        int bx = std::clamp(static_cast<int>((x1 + border - bmin.x) / tileWorld), 0, tw - 1);
        int az = std::clamp(static_cast<int>((z0 - border - bmin.z) / tileWorld), 0, th - 1);
        int bz = std::clamp(static_cast<int>((z1 + border - bmin.z) / tileWorld), 0, th - 1);
        for (int z = az; z <= bz; ++z)
            for (int x = ax; x <= bx; ++x) {
                buckets[static_cast<size_t>(z) * tw + x].push_back(i);
                if (areas[i] != RC_NULL_AREA) tileHasGround[static_cast<size_t>(z) * tw + x] = 1;
            }
    }

    std::vector<TileResult> results(buckets.size());
    std::atomic<size_t> next{0};
    // Each worker draws the next tile number from the atomic counter, so no tile is built twice. A
    // worker writes only the result slot of its own tile and reads everything else, so no lock is
    // needed as long as the vectors do not change size while the pool runs.
    auto worker = [&] {
        for (size_t i = next++; i < buckets.size(); i = next++) {
            if (!tileHasGround[i]) continue;
            results[i] = BuildTile(geometry, buckets[i], areas, cfg, static_cast<int>(i % tw),
                                   static_cast<int>(i / tw), s);
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    int threads = s.threads > 0 ? s.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min<int>(threads, static_cast<int>(buckets.size()));
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread works as well: 3 tiles on 8 cores start two
    // helpers. All are joined before the results are read.
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    for (auto& th2 : pool) th2.join();

    auto detour = std::make_unique<Detour>();
    detour->mesh = dtAllocNavMesh();
    detour->query = dtAllocNavMeshQuery();
    dtNavMeshParams params{};
    // The origin and tile size must be those BuildTile used, as Detour finds the tile under a
    // point from them.
    rcVcopy(params.orig, cfg.bmin);
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    // Tile and polygon numbers share 22 bits of Detour's 32-bit reference, leaving 10 for the
    // salt, the fewest that init accepts. A grid of 100 tiles takes 7 bits, so it has room for 128
    // tiles of 32768 polygons; at the cap of 14 bits a tile may hold only 256.
    const int tileBits = std::min(CeilLog2(static_cast<unsigned>(tw * th)), 14);
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    int tiles = 0, refused = 0;
    bool ok = dtStatusSucceed(detour->mesh->init(&params));
    for (auto& r : results) {
        if (!r.data) continue;
        // With DT_TILE_FREE_DATA the mesh owns the block once it accepts it. A refused block is
        // still ours and is freed here, which also covers every tile when init failed.
        if (ok && dtStatusSucceed(detour->mesh->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            ++tiles;
        } else {
            dtFree(r.data);
            ++refused;
        }
    }
    if (refused > 0)
        m_App.GetLog().Warning("[NavMesh] - {} tiles did not fit the navigation mesh; use larger tiles.", refused);
    ok = ok && tiles > 0 && dtStatusSucceed(detour->query->init(detour->mesh, kQueryNodes));
    if (!ok) {
        m_App.GetLog().Warning("[NavMesh] - The navigation mesh could not be built.");
        return false;
    }
    // The mesh is published only when it is complete, so HasMesh and the queries never see one
    // half built.
    m_Detour = std::move(detour);
    m_LastBuildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    m_App.GetLog().Info("[NavMesh] - Built the navigation mesh in {:.0f} ms: {} tiles, {} polygons.", m_LastBuildMs,
                        TileCount(), PolygonCount());
    return true;
}

int NavMeshService::TileCount() const {
    if (!m_Detour) return 0;
    int n = 0;
    const dtNavMesh* mesh = m_Detour->mesh;
    // The mesh has a power of two of tile slots, so many can be empty; a slot in use has a header.
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile && tile->header) ++n;
    }
    return n;
}

int NavMeshService::PolygonCount() const {
    if (!m_Detour) return 0;
    int n = 0;
    const dtNavMesh* mesh = m_Detour->mesh;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile && tile->header) n += tile->header->polyCount;
    }
    return n;
}

// Finds the nearest walkable polygon within a box reaching extents to each side of the point. When
// there is none, the result carries the current generation but no polygon.
NavMeshLocation NavMeshService::Locate(const Vector3& point, const Vector3& extents) const {
    NavMeshLocation loc;
    loc.generation = m_Generation;
    // Adding the numbers up tests them all at once, since a single NaN or infinity spoils the sum.
    if (!m_Detour || !std::isfinite(point.x + point.y + point.z + extents.x + extents.y + extents.z)) return loc;
    dtPolyRef ref = 0;
    float nearest[3];
    Vector3 ext = glm::max(extents, Vector3(0.01f));
    // Detour reports success even when the box holds no polygon, so the reference has to be tested
    // as well.
    if (dtStatusFailed(m_Detour->query->findNearestPoly(&point.x, &ext.x, &m_Detour->filter, &ref, nearest)) || !ref)
        return loc;
    loc.polygon = ref;
    loc.position = ToVector(nearest);
    return loc;
}

bool NavMeshService::SamplePosition(const Vector3& point, float maxDistance, NavMeshHit& hit) const {
    hit = {};
    // Written as a negated comparison so that a NaN distance is refused too.
    if (!(maxDistance > 0.f) || !std::isfinite(maxDistance)) return false;
    NavMeshLocation loc = Locate(point, Vector3(maxDistance));
    if (!loc.Valid()) return false;
    float d = glm::distance(point, loc.position);
    // The search covers a box, whose corners lie beyond maxDistance. With a limit of 2, a point
    // found 1.9 away in both x and z is about 2.7 off and is refused here.
    if (d > maxDistance) return false;
    hit = {loc.position, d, true};
    return true;
}

NavMeshLocation NavMeshService::MoveAlongSurface(const NavMeshLocation& from, const Vector3& target) const {
    // A location from an earlier mesh is returned unchanged, because its polygon number may mean
    // something else in this one.
    if (!m_Detour || !from.Valid() || from.generation != m_Generation ||
        !std::isfinite(target.x + target.y + target.z))
        return from;
    float result[3];
    dtPolyRef visited[16];
    int visitedCount = 0;
    if (dtStatusFailed(m_Detour->query->moveAlongSurface(static_cast<dtPolyRef>(from.polygon), &from.position.x,
                                                         &target.x, &m_Detour->filter, result, visited,
                                                         &visitedCount, 16)) ||
        visitedCount == 0)
        return from;
    // The last polygon visited becomes the new one, so the next move can start there without
    // another search.
    NavMeshLocation out;
    out.polygon = visited[visitedCount - 1];
    out.position = ToVector(result);
    out.generation = m_Generation;
    // Detour slides in the plane and does not put the end point on the surface, so the height is
    // read from the polygon afterwards.
    float h = 0.f;
    if (dtStatusSucceed(m_Detour->query->getPolyHeight(static_cast<dtPolyRef>(out.polygon), result, &h)))
        out.position.y = h;
    return out;
}

bool NavMeshService::PathFrom(const NavMeshLocation& from, const Vector3& to, NavMeshPath& path) const {
    path = {};
    if (!m_Detour || !from.Valid() || from.generation != m_Generation) return false;
    NavMeshLocation goal = Locate(to, Vector3(2.f, m_Settings.agentHeight, 2.f));
    if (!goal.Valid()) return false;
    dtPolyRef polys[kMaxPathPolygons];
    int count = 0;
    dtStatus status = m_Detour->query->findPath(static_cast<dtPolyRef>(from.polygon), static_cast<dtPolyRef>(goal.polygon),
                                                &from.position.x, &goal.position.x, &m_Detour->filter, polys, &count,
                                                kMaxPathPolygons);
    if (dtStatusFailed(status) || count == 0) return false;
    // When the goal cannot be reached, findPath still succeeds with the way to the polygon nearest
    // it, which shows only in the last polygon. The end is then moved onto that polygon, because
    // the corners must finish inside the corridor.
    bool partial = polys[count - 1] != static_cast<dtPolyRef>(goal.polygon);
    float end[3] = {goal.position.x, goal.position.y, goal.position.z};
    if (partial) {
        float closest[3];
        if (dtStatusSucceed(m_Detour->query->closestPointOnPoly(polys[count - 1], &goal.position.x, closest, nullptr)))
            rcVcopy(end, closest);
    }
    float straight[kMaxCorners * 3];
    int corners = 0;
    // Pulls the chain of polygons tight into corner points, from the start to the end.
    if (dtStatusFailed(m_Detour->query->findStraightPath(&from.position.x, end, polys, count, straight, nullptr,
                                                         nullptr, &corners, kMaxCorners)) ||
        corners == 0)
        return false;
    path.corners.reserve(corners);
    for (int i = 0; i < corners; ++i) path.corners.push_back(ToVector(&straight[i * 3]));
    path.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    return true;
}

bool NavMeshService::CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) const {
    NavMeshLocation start = Locate(from, Vector3(2.f, m_Settings.agentHeight, 2.f));
    if (!start.Valid()) {
        // PathFrom is not reached on this branch, so the caller's old path has to be cleared here.
        path = {};
        return false;
    }
    return PathFrom(start, to, path);
}

void NavMeshService::AddAgent(NavMeshAgent& agent) {
    for (auto& a : m_Agents)
        if (a == &agent) return;
    m_Agents.emplace_back(agent);
}

void NavMeshService::RemoveAgent(NavMeshAgent& agent) {
    // The slot is given back before the agent leaves the list; otherwise the others would keep
    // walking round a member that is gone.
    LeaveCrowd(agent);
    std::erase_if(m_Agents, [&](const Ref<NavMeshAgent>& a) { return !a || a == &agent; });
}

NavMeshCrowd* NavMeshService::Crowd() {
    if (!m_Detour) return nullptr;
    // A crowd that fails to start is kept, so the warning comes once per mesh and not every frame.
    // Callers get null and fall back to stepping alone.
    if (!m_Crowd) {
        m_Crowd = std::make_unique<NavMeshCrowd>(*m_Detour->mesh, kCrowdCapacity, 2.f * m_Settings.agentRadius + 1.f,
                                                 kWalkFlag);
        ++m_CrowdGeneration; // every slot given out before belongs to another crowd
        if (!m_Crowd->Ready()) m_App.GetLog().Warning("[NavMesh] - The crowd could not be made; agents walk through each other.");
    }
    return m_Crowd->Ready() ? m_Crowd.get() : nullptr;
}

int NavMeshService::CrowdCount() const { return m_Crowd ? m_Crowd->Count() : 0; }

bool NavMeshService::JoinCrowd(NavMeshAgent& agent, float dt) {
    NavMeshCrowd::Member member;
    if (!agent.PlanCrowdStep(dt, member)) return false;
    NavMeshCrowd* crowd = Crowd();
    if (!crowd) return false;
    // A slot counts only with the generation of the crowd that gave it. An agent from an earlier
    // crowd falls through and gets a new slot.
    if (agent.m_CrowdSlot >= 0 && agent.m_CrowdGeneration == m_CrowdGeneration) {
        crowd->Set(agent.m_CrowdSlot, member);
        return true;
    }
    const int slot = crowd->Add(member);
    if (slot < 0) {
        if (!m_CrowdFullTold)
            m_App.GetLog().Warning("[NavMesh] - The crowd is full ({} agents); '{}' and later ones walk through the others.",
                                   crowd->Capacity(), agent.GetObject().Name());
        m_CrowdFullTold = true;
        return false;
    }
    agent.m_CrowdSlot = slot;
    agent.m_CrowdGeneration = m_CrowdGeneration;
    return true;
}

void NavMeshService::LeaveCrowd(NavMeshAgent& agent) {
    // A slot number from an earlier crowd may now belong to another agent, so it is only
    // forgotten, not removed.
    if (agent.m_CrowdSlot >= 0 && m_Crowd && agent.m_CrowdGeneration == m_CrowdGeneration)
        m_Crowd->Remove(agent.m_CrowdSlot);
    agent.m_CrowdSlot = -1;
}

void NavMeshService::OnAfterUpdate() {
    // The loop runs on a copy, so an agent that is added or removed during a step cannot upset it.
    auto agents = m_Agents;
    const float dt = m_App.Time().DeltaTime();
    std::vector<NavMeshAgent*> crowded;
    for (auto& a : agents) {
        NavMeshAgent* agent = a.Get();
        if (!agent || !agent->IsActiveAndEnabled()) continue;
        // Members only hand in their wishes here; nobody in the crowd moves until all have done
        // so. An agent that cannot join gives up any slot it held and steps alone at once.
        if (agent->Avoidance() && JoinCrowd(*agent, dt)) {
            crowded.push_back(agent);
            continue;
        }
        LeaveCrowd(*agent);
        agent->Step(dt);
    }
    if (!crowded.empty()) {
        // A non-empty list means that JoinCrowd succeeded at least once, so the crowd exists. One
        // update moves all members, and only then does each read its result.
        m_Crowd->Update(dt);
        for (NavMeshAgent* agent : crowded) agent->FinishCrowdStep(dt, m_Crowd->Result(agent->m_CrowdSlot));
    }
    std::erase_if(m_Agents, [](const Ref<NavMeshAgent>& a) { return !a; });
}

} // namespace ew
