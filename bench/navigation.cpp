// Navigation on the island: building its mesh at scene load, and path queries across it.
#include "content/island/IslandMap.h"
#include "content/island/IslandNavigation.h"
#include "content/island/IslandScene.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/core/App.h"
#include "engine/nav/NavMeshService.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ew;

// Holds what a mesh build needs, ready made: the generated map, its geometry and the build
// settings. The constructor stops short of building, so the build benchmark can time that step
// alone and the query benchmarks call Build themselves before their loops.
struct Island {
    Island() : app(AppOptions{.name = "bench", .consoleLog = false}), map(content::GenerateIsland()) {
        content::AddIslandGeometry(map, geometry);
        settings = content::IslandNavMeshSettings(map);
    }
    App app;
    content::IslandMap map;
    NavMeshGeometry geometry;
    NavMeshBuildSettings settings;
};

void BM_NavMeshBuildIsland(benchmark::State& state) {
    Island island;
    // Overrides the worker count set by IslandNavMeshSettings with the benchmark's argument.
    island.settings.threads = static_cast<int>(state.range(0));
    auto& nav = NavMeshService::Of(island.app);
    for (auto _ : state) {
        // Each pass builds the whole mesh again from the same geometry, so the counters below
        // describe the last build.
        bool built = nav.Build(island.geometry, island.settings);
        benchmark::DoNotOptimize(built);
    }
    state.counters["tiles"] = nav.TileCount();
    state.counters["polygons"] = nav.PolygonCount();
    state.counters["triangles"] = island.geometry.TriangleCount();
}
// 0: one worker per core; 1: a single thread.
BENCHMARK(BM_NavMeshBuildIsland)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// As at scene load: gather the terrain, its tree trunks and the static colliders, then build.
void BM_IslandSceneLoadNavMesh(benchmark::State& state) {
    App app(AppOptions{.name = "bench", .consoleLog = false});
    const content::IslandMap map = content::GenerateIsland();
    // The builder reads the local map by reference, so the map must stay alive for as long as this
    // scene can be loaded.
    app.Scenes().Register(1, "Island", [&map](Scene& s) { content::BuildIslandTerrain(s, map); });
    app.Scenes().LoadSceneNow(1);
    auto* surface = app.Scenes().ActiveScene().FindFirstComponent<NavMeshSurface>();
    // The scene is loaded once, outside the loop; only the surface's gathering and building is
    // timed.
    for (auto _ : state) benchmark::DoNotOptimize(surface->Build());
    state.counters["polygons"] = NavMeshService::Of(app).PolygonCount();
}
BENCHMARK(BM_IslandSceneLoadNavMesh)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PathAcrossIsland(benchmark::State& state) {
    Island island;
    auto& nav = NavMeshService::Of(island.app);
    nav.Build(island.geometry, island.settings);
    // Opposite spawn points: every path crosses the island's middle.
    const auto& s = island.map.spawnPoints;
    // Pairs of indices into spawnPoints, so the map must give at least eight of them. The two ends
    // lie four apart in the list.
    const std::pair<int, int> routes[] = {{0, 4}, {2, 6}, {1, 5}, {7, 3}};
    NavMeshPath path;
    size_t i = 0;
    double length = 0;
    for (auto _ : state) {
        // Takes the routes in turn: pass 0 asks for 0 to 4, pass 3 for 7 to 3, and pass 4 starts
        // over.
        auto [a, b] = routes[i++ % 4];
        bool found = nav.CalculatePath(s[a].position, s[b].position, path);
        benchmark::DoNotOptimize(found);
        length += path.Length();
    }
    // kIsRate divides the count by the measured time, so 1,000 paths in half a second show as
    // 2,000.
    state.counters["paths_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["mean_length_m"] = length / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PathAcrossIsland)->Unit(benchmark::kMicrosecond);

void BM_SampleNearestPoint(benchmark::State& state) {
    Island island;
    auto& nav = NavMeshService::Of(island.app);
    nav.Build(island.geometry, island.settings);
    NavMeshHit hit;
    float x = 0;
    for (auto _ : state) {
        // Walks east in steps of 1.3 and returns to 0 once past 200, so p.x runs from 160 to about
        // 360.
        x = x > 200.f ? 0.f : x + 1.3f;
        Vector3 p{160.f + x, 30.f, 256.f};
        // Replaces the 30 above with a height just over the ground, which keeps the query within
        // its 10 m reach of the terrain. The lookup is part of the timed work.
        p.y = island.map.GroundHeight(p.x, p.z) + 1.f;
        benchmark::DoNotOptimize(nav.SamplePosition(p, 10.f, hit));
    }
}
BENCHMARK(BM_SampleNearestPoint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
