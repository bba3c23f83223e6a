// Creatures on the island: what their brains, senses and movement cost a frame.
//
// One device with the island's terrain and navigation mesh and N creatures around the players'
// spawn points: half of them predators (chase, attack, patrol), half shy animals (flee, find food,
// eat, patrol), hungry every 20 s. Two players walk circles through them, so predators chase
// (a path every frame), animals flee and the rest patrol. Each iteration is one whole frame of
// the device (brains, senses, agents, physics, animation); N = 0 is the same island without
// creatures, so the difference is what the creatures cost. BM_CreatureMinds times only the
// brains and their settings (senses, hunger, the paths their actions ask for) of the same frame;
// the counter rest_us is the remainder of the frame (agents walking, animation).
#include "content/island/IslandMap.h"
#include "content/island/IslandScene.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Core.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshService.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "game/core/AIEventHandler.h"
#include "game/core/PlayerEventHandler.h"
#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"
#include "game/world/ai/actions/Attack.h"
#include "game/world/ai/actions/Chase.h"
#include "game/world/ai/actions/Eat.h"
#include "game/world/ai/actions/FindFood.h"
#include "game/world/ai/actions/Flee.h"
#include "game/world/ai/actions/Patrol.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace ew;

constexpr float kFrame = 1.f / 60.f;
constexpr int kPlayerLayer = 8;

std::shared_ptr<const AnimatorController> Animation() {
    auto c = std::make_shared<AnimatorController>("Creature");
    for (const char* b : {game::EntityAnimation::kWalk, game::EntityAnimation::kRun, game::EntityAnimation::kEat})
        c->AddBool(b);
    c->AddTrigger(game::EntityAnimation::kAttack);
    c->AddState("Idle", 1.f, 0, true);
    c->AddState("Bite", 0.6f, 0, false, "Idle");
    c->AddEvent("Bite", 0.3f, game::AISettings::kDamageEvent);
    c->AddTriggerTransition(game::EntityAnimation::kAttack, "Bite");
    return c;
}

struct Kinds {
    Kinds() {
        predator.actions = {std::make_shared<game::Chase>(), std::make_shared<game::Attack>()};
        predator.goals = {std::make_shared<game::KillPlayer>()};
        predator.fallback = Patrol();
        auto food = std::make_shared<game::FindFood>();
        food->m_PointMaxRadius = 15;
        auto avoid = std::make_shared<game::AvoidPlayer>();
        avoid->m_PriorityRange = Vector2(0.f, 5.f);
        auto hunger = std::make_shared<game::SatisfyHunger>();
        hunger->m_PriorityRange = Vector2(0.f, 3.f);
        animal.actions = {std::make_shared<game::Flee>(), food, std::make_shared<game::Eat>()};
        animal.goals = {avoid, hunger};
        animal.fallback = Patrol();
    }
    static std::shared_ptr<game::Patrol> Patrol() {
        auto p = std::make_shared<game::Patrol>();
        p->m_PointMaxRadius = 25;
        p->m_WaitTime = Vector2(2.f, 5.f);
        return p;
    }
    struct Kind {
        game::ActionList actions;
        game::GoalList goals;
        std::shared_ptr<game::Action> fallback;
    };
    Kind predator, animal;
};

struct Island {
    explicit Island(int creatures) : app(AppOptions{.name = "bench", .seed = 7, .consoleLog = false}) {
        map = content::GenerateIsland();
        app.Scenes().Register(1, "Island", [this](Scene& s) { content::BuildIslandTerrain(s, map); });
        app.Scenes().LoadSceneNow(1);
        if (!NavMeshService::Of(app).HasMesh())
            if (auto* surface = app.Scenes().ActiveScene().FindFirstComponent<NavMeshSurface>()) surface->Build();
        Scene& scene = app.Scenes().ActiveScene();
        for (int i = 0; i < 2 && i < static_cast<int>(map.spawnPoints.size()); ++i) {
            SceneObject& p = scene.CreateObject("Player" + std::to_string(i));
            p.SetLayer(kPlayerLayer);
            p.AddComponent<game::PlayerEventHandler>();
            auto& box = p.AddComponent<BoxCollider>();
            box.SetCenter(Vector3(0.f, 0.9f, 0.f));
            box.SetSize(Vector3(0.6f, 1.8f, 0.6f));
            players.emplace_back(p);
            centres.push_back(Ground(map.spawnPoints[static_cast<std::size_t>(i)].position));
        }
        Kinds kinds;
        auto animation = Animation();
        auto& random = app.GetRandom();
        for (int i = 0; i < creatures; ++i) {
            const Vector3 centre = centres[static_cast<std::size_t>(i) % centres.size()];
            const Vector2 off = random.InsideUnitCircle() * 30.f;
            NavMeshHit hit;
            Vector3 at = Ground(centre + Vector3(off.x, 0.f, off.y));
            if (NavMeshService::Of(app).SamplePosition(at, 10.f, hit)) at = hit.position;
            SceneObject& o = scene.CreateObject(i % 2 ? "Deer" : "Wolf");
            o.GetTransform().SetPosition(at);
            o.AddComponent<game::AIEventHandler>();
            auto& agent = o.AddComponent<NavMeshAgent>();
            agent.SetStoppingDistance(1.f);
            o.AddComponent<Animator>(animation);
            auto& settings = o.AddComponent<game::AISettings>();
            settings.m_Detection.m_ViewRadius = 15;
            settings.m_Detection.m_SpotMask = LayerBit(kPlayerLayer);
            settings.m_Vitals.m_HungerRegenerationTime = 20.f;
            auto& brain = o.AddComponent<game::AIBrain>();
            const Kinds::Kind& kind = i % 2 ? kinds.animal : kinds.predator;
            brain.m_AvailableActions = kind.actions;
            brain.m_AvailableGoals = kind.goals;
            brain.m_Fallback = kind.fallback;
        }
        for (int f = 0; f < 120; ++f) Step(); // every brain has started and planned
    }
    Vector3 Ground(const Vector3& p) const { return Vector3(p.x, map.GroundHeight(p.x, p.z), p.z); }
    void Step() {
        // The players walk circles of 12 m round their spawn points.
        const float t = static_cast<float>(app.Time().Time());
        for (std::size_t i = 0; i < players.size(); ++i)
            if (SceneObject* p = players[i].Get())
                p->GetTransform().SetPosition(Ground(centres[i] + 12.f * Vector3(std::cos(0.3f * t), 0.f, std::sin(0.3f * t))));
        app.Step(kFrame);
    }
    int Count(const char* action) {
        int n = 0;
        for (auto* brain : app.Scenes().ActiveScene().FindComponents<game::AIBrain>())
            if (!brain->GetActionQueue().empty() && brain->GetActionQueue().front()->Name() == action) ++n;
        return n;
    }

    App app;
    content::IslandMap map;
    std::vector<Ref<SceneObject>> players;
    std::vector<Vector3> centres;
};

void BM_CreatureMinds(benchmark::State& state) {
    Island island(static_cast<int>(state.range(0)));
    Scene& scene = island.app.Scenes().ActiveScene();
    std::vector<game::AISettings*> settings = scene.FindComponents<game::AISettings>();
    std::vector<game::AIBrain*> brains = scene.FindComponents<game::AIBrain>();
    // The frame loop leaves them alone; the loop below runs them where it would.
    for (auto* s : settings) s->SetEnabled(false);
    for (auto* b : brains) b->SetEnabled(false);
    double rest = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < brains.size(); ++i) {
            settings[i]->Step();
            brains[i]->Think();
        }
        const auto minds = std::chrono::steady_clock::now();
        island.Step();
        rest += std::chrono::duration<double>(std::chrono::steady_clock::now() - minds).count();
        state.SetIterationTime(std::chrono::duration<double>(minds - start).count());
    }
    state.counters["rest_us"] = rest * 1e6 / static_cast<double>(state.iterations());
    state.counters["chasing"] = island.Count("Chase") + island.Count("Attack");
    state.counters["fleeing"] = island.Count("Flee");
}
BENCHMARK(BM_CreatureMinds)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_CreaturesFrame(benchmark::State& state) {
    Island island(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        island.Step();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["chasing"] = island.Count("Chase") + island.Count("Attack");
    state.counters["fleeing"] = island.Count("Flee");
    state.counters["feeding"] = island.Count("FindFood") + island.Count("Eat");
    state.counters["patrolling"] = island.Count("Patrol");
}
BENCHMARK(BM_CreaturesFrame)->Arg(0)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
