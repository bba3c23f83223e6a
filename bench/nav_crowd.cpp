// Creatures on the island, per frame: navigation agents walking in small herds, with and without
// walking round each other, and the island's real creatures (brain, senses, agent, animation,
// pose) made from their templates, as one device holds them.
#include "content/creatures/CreatureGroups.h"
#include "content/creatures/CreatureTemplates.h"
#include "content/island/IslandMap.h"
#include "content/island/IslandNavigation.h"
#include "content/island/IslandScene.h"
#include "engine/core/Core.h"
#include "engine/math/Rotation.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshService.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace ew;

constexpr float kFrame = 1.f / 60.f;

// Herd centres: the island's creature groups, as the map places them.
std::vector<Vector3> HerdCentres(const content::IslandMap& map) {
    std::vector<Vector3> out;
    for (const content::CreatureGroupPlan& plan : content::PlanCreatureGroups(map)) out.push_back(plan.position);
    return out;
}

struct IslandDevice {
    IslandDevice() : app(AppOptions{.name = "bench", .consoleLog = false}), map(content::GenerateIsland()) {
        content::RegisterCreatureTemplates(app);
        app.Scenes().Register(1, "Island", [this](Scene& s) { content::BuildIslandTerrain(s, map); });
        app.Scenes().LoadSceneNow(1);
        app.Step(kFrame);
        centres = HerdCentres(map);
    }
    Vector3 Near(const Vector3& centre, float radius) {
        Vector2 d = app.GetRandom().InsideUnitCircle() * radius;
        NavMeshHit hit;
        Vector3 p = centre + Vector3(d.x, 0.f, d.y);
        if (NavMeshService::Of(app).SamplePosition(p, 10.f, hit)) return hit.position;
        return centre;
    }
    App app;
    content::IslandMap map;
    std::vector<Vector3> centres;
};

// Agents alone: 4 to a herd, each walking to a point of its herd and on to the next once there.
void BM_HerdAgentsFrame(benchmark::State& state) {
    IslandDevice d;
    const bool avoid = state.range(0) != 0;
    const int count = static_cast<int>(state.range(1));
    std::vector<NavMeshAgent*> agents;
    std::vector<Vector3> homes;
    for (int i = 0; i < count; ++i) {
        const Vector3 home = d.centres[static_cast<std::size_t>(i / 4) % d.centres.size()];
        SceneObject& o = d.app.Scenes().ActiveScene().CreateObject("Agent");
        o.GetTransform().SetPosition(d.Near(home, 6.f));
        auto& agent = o.AddComponent<NavMeshAgent>();
        agent.SetRadius(0.45f);
        agent.SetSpeed(2.f);
        agent.SetAvoidance(avoid);
        agents.push_back(&agent);
        homes.push_back(home);
    }
    d.app.Step(kFrame);
    for (auto _ : state) {
        for (std::size_t i = 0; i < agents.size(); ++i)
            if (agents[i]->RemainingDistance() < 0.5f) agents[i]->SetDestination(d.Near(homes[i], 8.f));
        d.app.Step(kFrame);
    }
    state.counters["in_crowd"] = NavMeshService::Of(d.app).CrowdCount();
}
BENCHMARK(BM_HerdAgentsFrame)
    ->ArgNames({"avoid", "agents"})
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({1, 200})
    ->Unit(benchmark::kMicrosecond);

// The island's creatures, a mix of the four kinds round every group, as one device runs them: the
// whole frame of a device that holds nothing else.
void BM_IslandCreaturesFrame(benchmark::State& state) {
    IslandDevice d;
    const int count = static_cast<int>(state.range(0));
    const char* kinds[] = {content::kDeerName, content::kBoarName, content::kWolfName, content::kCannibalName};
    for (int i = 0; i < count; ++i) {
        const Vector3 home = d.centres[static_cast<std::size_t>(i) % d.centres.size()];
        d.app.Instantiate(std::string("Animals/") + kinds[i % 4], d.Near(home, 8.f),
                          Euler(0.f, d.app.GetRandom().Range(-360.f, 360.f), 0.f));
    }
    for (int i = 0; i < 60; ++i) d.app.Step(kFrame); // they start and set off
    for (auto _ : state) d.app.Step(kFrame);
    state.counters["in_crowd"] = NavMeshService::Of(d.app).CrowdCount();
}
BENCHMARK(BM_IslandCreaturesFrame)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
