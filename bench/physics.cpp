// Ray casts, sphere overlaps and controller moves against the island with 500 colliders.
#include "content/island/IslandMap.h"
#include "content/island/IslandScene.h"
#include "engine/core/Core.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/terrain/Terrain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace ew;

// The game's island, with 500 colliders scattered over its land and sea.
struct Island {
    // The fixed seed gives the same props and probes in every run, which keeps results comparable.
    App app{AppOptions{.name = "bench", .seed = 7, .consoleLog = false}};
    // Bound to the app's own world, so app has to be declared, and thus constructed, first.
    PhysicsWorld& world = PhysicsWorld::Of(app);
    content::IslandMap map = content::GenerateIsland();
    Terrain* terrain = nullptr;
    std::vector<Vector3> probes; // (x, z) spread over the map

    // Leaves y at 0 for the caller to set from the terrain. The margin keeps points off the edges:
    // on a map 500 wide starting at 0, a margin of 10 gives x from 10 to 490.
    Vector3 RandomPointOnMap(Random& rng, float margin) const {
        return {rng.Range(map.position.x + margin, map.position.x + map.size.x - margin), 0.f,
                rng.Range(map.position.z + margin, map.position.z + map.size.z - margin)};
    }

    Island() {
        Scene& scene = app.Scenes().ActiveScene();
        terrain = content::BuildIslandTerrain(scene, map).GetComponent<Terrain>();
        Random& rng = app.GetRandom();
        for (int i = 0; i < 500; ++i) {
            Vector3 at = RandomPointOnMap(rng, 10.f);
            // A box 2 high or a sphere of radius 1 centred here just reaches down to the ground at
            // this point.
            at.y = terrain->SampleHeight(at) + 1.f;
            SceneObject& o = scene.CreateObject("Prop");
            o.GetTransform().SetPosition(at);
            // Deals the shapes out in turn: of 500 props, 167 are boxes, 167 spheres and 166
            // capsules.
            switch (i % 3) {
            case 0: o.AddComponent<BoxCollider>().SetSize({2.f, 2.f, 2.f}); break;
            case 1: o.AddComponent<SphereCollider>().SetRadius(1.f); break;
            default: o.AddComponent<CapsuleCollider>(); break;
            }
        }
        // The count is a power of two so that the benchmarks can wrap their index with & 4095:
        // index 4096 becomes 0 again. Change the count and the masks together.
        for (int i = 0; i < 4096; ++i) probes.push_back(RandomPointOnMap(rng, 5.f));
        // A few frames, as in play: the broadphase settles its trees while stepping.
        for (int i = 0; i < 50; ++i) app.Step(0.02f);
    }
};

// Each benchmark builds its own island.
class IslandBench : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        // The library calls SetUp before each run of a benchmark, including the short ones that
        // find the iteration count. The check builds the island only the first time, and TearDown
        // leaves it in place for the next run.
        if (!island) island = std::make_unique<Island>();
    }
    void TearDown(const benchmark::State&) override {}
    std::unique_ptr<Island> island;
};

BENCHMARK_F(IslandBench, RaycastDown)(benchmark::State& state) {
    Island& island = *this->island;
    size_t i = 0, hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        const Vector3& p = island.probes[i++ & 4095];
        // Starts at height 100 and reaches down to -100. The hits are summed and handed over after
        // the loop, so the casts can't be optimised away.
        hits += island.world.Raycast(Ray{{p.x, 100.f, p.z}, Vec3::down}, hit, 200.f);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    benchmark::DoNotOptimize(hits);
}

BENCHMARK_F(IslandBench, RaycastAcross)(benchmark::State& state) {
    // Crosshair-like rays: 50 m, nearly level, just above the ground.
    Island& island = *this->island;
    size_t i = 0, hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        const Vector3& p = island.probes[i++ & 4095];
        // The height lookup is timed along with the ray here.
        Vector3 from(p.x, island.terrain->SampleHeight(p) + 1.7f, p.z);
        // Turns about 21 degrees per pass, so neighbouring rays share no direction. The slight
        // downward slope drops 1.7 m in 34 m, so over level ground a ray lands before its 50 m are
        // up.
        float a = static_cast<float>(i) * 0.37f;
        hits += island.world.Raycast(Ray{from, glm::normalize(Vector3(std::cos(a), -0.05f, std::sin(a)))}, hit, 50.f);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    benchmark::DoNotOptimize(hits);
}

BENCHMARK_F(IslandBench, OverlapSphere)(benchmark::State& state) {
    Island& island = *this->island;
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const Vector3& p = island.probes[i++ & 4095];
        Vector3 at(p.x, island.terrain->SampleHeight(p) + 1.f, p.z);
        // Building the returned list is part of the measured cost.
        found += island.world.OverlapSphere(at, 5.f).size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    benchmark::DoNotOptimize(found);
}

BENCHMARK_F(IslandBench, ControllerMove)(benchmark::State& state) {
    Island& island = *this->island;
    Scene& scene = island.app.Scenes().ActiveScene();
    SceneObject& player = scene.CreateObject("Player");
    Vector3 start = island.map.position + island.map.size * 0.5f; // inland, in the middle of the island
    // The height from the line above is replaced; the controller starts 0.1 over the ground and
    // the first move presses it down.
    start.y = island.terrain->SampleHeight(start) + 0.1f;
    player.GetTransform().SetPosition(start);
    auto& cc = player.AddComponent<CharacterController>();
    cc.SetCenter({0.f, 1.f, 0.f});
    int frame = 0;
    for (auto _ : state) {
        // Walks a wide circle at 5 m/s with gravity, as a player's motor would each frame.
        float a = static_cast<float>(frame++) * 0.002f;
        // A step of 0.1 is 5 m/s at 0.02 s a frame. Turning 0.002 radians each time makes a circle
        // of radius 50, closed after about 3,142 moves. The app isn't stepped between moves, so
        // only Move is timed.
        cc.Move(Vector3(std::cos(a) * 0.1f, -0.2f, std::sin(a) * 0.1f));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    // The island stays for later runs of this body, so without this each run would leave one more
    // controller at the start point.
    island.app.Destroy(player);
    island.app.Step(0.02f);
}

} // namespace

BENCHMARK_MAIN();
