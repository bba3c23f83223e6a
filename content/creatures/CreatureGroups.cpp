#include "content/creatures/CreatureGroups.h"

#include "content/creatures/CreatureTemplates.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "game/world/groups/AIGroup.h"
#include "net/client/NetworkView.h"

#include <glm/geometric.hpp>

namespace ew::content {
namespace {

Vector3 Centre(const IslandMap& map) { return map.position + Vector3(map.size.x * 0.5f, 0.f, map.size.z * 0.5f); }

// From a spawn point, `inland` metres toward the middle of the island and `aside` metres to the
// left of that line, on the ground.
Vector3 Inland(const IslandMap& map, const IslandSpawnPoint& spawn, float inland, float aside = 0.f) {
    const Vector3 centre = Centre(map);
    Vector3 flat{centre.x - spawn.position.x, 0.f, centre.z - spawn.position.z};
    const float length = glm::length(flat);
    if (length > 1e-3f) flat /= length;
    const Vector3 left{-flat.z, 0.f, flat.x};
    Vector3 at = spawn.position + flat * std::min(inland, length) + left * aside;
    at.y = map.GroundHeight(at.x, at.z);
    return at;
}

// That share of the way from a spawn point to the middle of the island.
Vector3 PartWay(const IslandMap& map, const IslandSpawnPoint& spawn, float share) {
    const Vector3 centre = Centre(map);
    return Inland(map, spawn, share * glm::length(Vector2(centre.x - spawn.position.x, centre.z - spawn.position.z)));
}

} // namespace

std::vector<CreatureGroupPlan> PlanCreatureGroups(const IslandMap& map) {
    std::vector<CreatureGroupPlan> plans;
    for (std::size_t i = 0; i < map.spawnPoints.size(); ++i) {
        const IslandSpawnPoint& spawn = map.spawnPoints[i];
        // Grazers close enough to a new player to be met in the first minute; they run from people.
        // Two herds, a few metres seaward of the spawn point and some way inland of it: whichever
        // way a player who has just come looks or walks off, one of them lies behind, so it comes
        // at the groups' first look.
        for (const auto& [herd, inland] : {std::pair{"Shore Grazers ", -5.f}, std::pair{"Meadow Grazers ", 16.f}})
            plans.push_back({.name = herd + std::to_string(i),
                             .position = Inland(map, spawn, inland),
                             .templates = {kDeerName, kBoarName},
                             .groupRadius = 8.f,
                             // Wide enough to still count a player who has walked some way off by
                             // the first look.
                             .detectRadius = 20.f,
                             .maxCount = 2,
                             .mode = game::SpawnMode::AllDay,
                             .spawnInterval = 30.f});
        // Every other way inland, a pack of wolves.
        if (i % 2 == 0)
            plans.push_back({.name = "Wolves " + std::to_string(i),
                             .position = PartWay(map, spawn, 0.4f),
                             .templates = {kWolfName},
                             .groupRadius = 10.f,
                             .detectRadius = 15.f,
                             .maxCount = 2,
                             .mode = game::SpawnMode::AllDay,
                             .spawnInterval = 45.f});
        else
            plans.push_back({.name = "Cannibals " + std::to_string(i),
                             .position = PartWay(map, spawn, 0.7f),
                             .templates = {kCannibalName},
                             .groupRadius = 12.f,
                             .detectRadius = 15.f,
                             .maxCount = 3,
                             .mode = game::SpawnMode::AtNight,
                             .spawnInterval = 40.f});
    }
    return plans;
}

std::vector<game::AIGroup*> BuildCreatureGroups(Scene& scene, const std::vector<CreatureGroupPlan>& plans) {
    std::vector<game::AIGroup*> groups;
    SceneObject& parent = scene.CreateObject("Creature Groups");
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const CreatureGroupPlan& plan = plans[i];
        SceneObject& o = scene.CreateObject(plan.name, &parent);
        o.GetTransform().SetPosition(plan.position);
        o.AddComponent<net::NetworkView>().SetSceneViewId(kFirstGroupViewId + static_cast<std::int32_t>(i));
        auto& group = o.AddComponent<game::AIGroup>();
        group.m_Prefabs = plan.templates;
        group.m_GroupRadius = plan.groupRadius;
        group.m_DetectRadius = plan.detectRadius;
        group.m_MaxCount = plan.maxCount;
        group.m_SpawnMode = plan.mode;
        group.m_SpawnInterval = plan.spawnInterval;
        groups.push_back(&group);
    }
    return groups;
}

} // namespace ew::content
