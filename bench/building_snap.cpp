// The building preview's work in one frame (snapping to the best-aimed socket, the overlap and
// terrain checks, the colour) with 0, 100 or 500 placed pieces within the builder's reach.
#include "content/building/BuildingContent.h"
#include "content/scenes/GameContent.h"
#include "engine/core/Core.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/BuildingPiece.h"
#include "game/building/PlayerBuilder.h"
#include "game/core/GameStatics.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/ItemDatabase.h"
#include "game/items/SavableItem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

using namespace ew;

struct Site {
    App app{AppOptions{.name = "bench", .seed = 3, .consoleLog = false}};
    game::BuildingHelpers* helpers = nullptr;
    Camera* camera = nullptr;

    explicit Site(int pieces) {
        content::RegisterBuildingContent(app);
        Scene& scene = app.Scenes().ActiveScene();
        SceneObject& ground = scene.CreateObject("Terrain");
        ground.GetTransform().SetPosition(Vector3(-50.f, -10.f, -50.f));
        auto& terrain = ground.AddComponent<Terrain>();
        terrain.Data().SetHeightmapResolution(101);
        terrain.Data().SetSize({100.f, 20.f, 100.f});
        for (int z = 0; z < 101; ++z)
            for (int x = 0; x < 101; ++x) terrain.Data().SetHeight(x, z, 10.f);
        ground.AddComponent<TerrainCollider>();
        content::BuildingPart part = content::BuildBuildingPart(scene);
        helpers = part.helpers;

        SceneObject& player = scene.CreateObject("Player");
        auto& hub = player.AddComponent<game::PlayerEventHandler>();
        SceneObject& eye = scene.CreateObject("Eye", &player);
        eye.GetTransform().SetLocalPosition(Vector3(0.f, 1.6f, 0.f));
        camera = &eye.AddComponent<Camera>();
        game::GameStatics::Of(app).LocalPlayer = Ref<game::PlayerEventHandler>(hub);
        game::GameStatics::Of(app).WorldCamera = Ref<Camera>(*camera);

        // Pieces as they stand after a while of building: foundations and walls all round,
        // every one of them within reach.
        Random& rng = app.GetRandom();
        for (int i = 0; i < pieces; ++i) {
            const float angle = rng.Range(0.f, 6.2831853f), distance = rng.Range(2.f, 7.5f);
            const Vector3 at(std::sin(angle) * distance, rng.Range(0.f, 4.f), std::cos(angle) * distance);
            const char* kind = i % 2 ? "Building/Wall" : "Building/Foundation";
            app.Instantiate(kind, at, Euler(0.f, 90.f * static_cast<float>(rng.Range(0, 4)), 0.f),
                            &part.buildings->GetTransform());
        }
        app.Step(1.f / 60.f);
        part.builder->SetPlayer();
        auto database = content::GameItemDatabase(app);
        hub.EquippedItem.Set(std::make_shared<game::SavableItem>(database->GetItemByName("Building Plan"), 1));
        hub.SelectedBuildable.Set(Ref<game::BuildingPiece>(helpers->FindPieceTemplate("Wall")));
        hub.CanShowObjectPreview.Set(true);
        app.Step(1.f / 60.f);
    }

    // The aim sweeps round, so every frame looks at other sockets.
    void Turn(int frame) {
        const float yaw = static_cast<float>(frame % 360);
        camera->GetTransform().SetRotation(Euler(25.f, yaw, 0.f));
    }
};

void BM_PreviewSnapping(benchmark::State& state) {
    Site site(static_cast<int>(state.range(0)));
    int frame = 0;
    int snapped = 0;
    for (auto _ : state) {
        site.Turn(frame++);
        site.helpers->m_HasSocket = false;
        site.helpers->LookForSnaps();
        snapped += site.helpers->m_HasSocket ? 1 : 0;
    }
    state.counters["snapped"] = benchmark::Counter(static_cast<double>(snapped), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PreviewSnapping)->Arg(0)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// All the builder does in a frame: snapping, the placement check, the pulse and the colour.
void BM_PreviewFrame(benchmark::State& state) {
    Site site(static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        site.Turn(frame++);
        site.helpers->m_HasSocket = false;
        site.helpers->LookForSnaps();
        site.helpers->ManageCollision();
        site.helpers->UpdatePulseAndColor();
        benchmark::DoNotOptimize(site.helpers->m_PlacementAllowed);
    }
}
BENCHMARK(BM_PreviewFrame)->Arg(0)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// The snapping alone, with the physics already told where everything is: what snapping adds to a
// frame in which something else (the player's motor, the physics step) has brought the world in.
void BM_PreviewSnappingSynced(benchmark::State& state) {
    Site site(static_cast<int>(state.range(0)));
    PhysicsWorld& physics = PhysicsWorld::Of(site.app);
    int frame = 0;
    for (auto _ : state) {
        site.Turn(frame++);
        physics.SyncTransforms();
        const auto start = std::chrono::steady_clock::now();
        site.helpers->m_HasSocket = false;
        site.helpers->LookForSnaps();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_PreviewSnappingSynced)->Arg(0)->Arg(100)->Arg(500)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One sync of the physics world after something moved, with that many pieces standing.
void BM_PhysicsSyncAfterAMove(benchmark::State& state) {
    Site site(static_cast<int>(state.range(0)));
    PhysicsWorld& physics = PhysicsWorld::Of(site.app);
    int frame = 0;
    for (auto _ : state) {
        site.Turn(frame++);
        physics.SyncTransforms();
    }
    state.counters["colliders"] = physics.ColliderCount();
}
BENCHMARK(BM_PhysicsSyncAfterAMove)->Arg(0)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
