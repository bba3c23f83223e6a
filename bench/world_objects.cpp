// What the island's shared world objects cost a device: making the mineable copy of every painted
// tree, the rocks, lamps and crates when the map loads, and a frame with all of them in the scene.
#include "content/island/IslandMap.h"
#include "content/island/IslandScene.h"
#include "content/scenes/GameContent.h"
#include "content/world/WorldObjects.h"
#include "engine/core/Core.h"
#include "engine/terrain/Terrain.h"
#include "game/world/objects/MineableObject.h"
#include "game/world/objects/TreeManager.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ew;

constexpr int kWorldScene = 7;
constexpr int kEmptyScene = 8;

// The island's terrain without its navigation mesh, and the world objects on it.
void BuildWorld(Scene& scene, const content::IslandMap& map) {
    SceneObject& terrain = scene.CreateObject("Terrain");
    terrain.GetTransform().SetPosition(map.position);
    terrain.AddComponent<Terrain>().SetData(content::MakeIslandTerrainData(map));
    content::BuildWorldObjects(scene, map, terrain);
}

struct World {
    World() : app(AppOptions{.name = "bench", .seed = 1u, .consoleLog = false}) {
        content::RegisterGameContent(app);
        const content::IslandMap map = content::GenerateIsland();
        app.Scenes().Register(kWorldScene, "World", [map](Scene& scene) { BuildWorld(scene, map); });
        app.Scenes().Register(kEmptyScene, "Empty", [](Scene&) {});
    }
    App app;
};

void BM_LoadIslandWorldObjects(benchmark::State& state) {
    World world;
    std::size_t trees = 0;
    for (auto _ : state) {
        world.app.Scenes().LoadSceneNow(kWorldScene);
        state.PauseTiming();
        const auto* manager = world.app.Scenes().ActiveScene().FindFirstComponent<game::TreeManager>();
        trees = manager ? manager->m_Trees.size() : 0;
        world.app.Scenes().LoadSceneNow(kEmptyScene);
        state.ResumeTiming();
    }
    state.counters["trees"] = static_cast<double>(trees);
}
BENCHMARK(BM_LoadIslandWorldObjects)->Unit(benchmark::kMillisecond);

void BM_FrameWithIslandWorldObjects(benchmark::State& state) {
    World world;
    world.app.Scenes().LoadSceneNow(kWorldScene);
    world.app.Step(1.f / 60.f);
    for (auto _ : state) world.app.Step(1.f / 60.f);
    state.counters["mineables"] =
        static_cast<double>(world.app.Scenes().ActiveScene().FindComponents<game::MineableObject>().size());
}
BENCHMARK(BM_FrameWithIslandWorldObjects)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
