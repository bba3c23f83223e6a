#pragma once
// Where the island's creatures come from: two herds of grazing animals round every spawn point,
// wolves on the way to the middle of the island and cannibals, at night, nearer to it.
#include "content/island/IslandMap.h"
#include "game/world/groups/SpawnTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ew {
class Scene;
}

namespace ew::game {
class AIGroup;
}

namespace ew::content {

// Scene view ids of the groups: the same on every device, clear of the game controller's.
inline constexpr std::int32_t kFirstGroupViewId = 2000;

struct CreatureGroupPlan {
    std::string name;
    Vector3 position{0.f};
    std::vector<std::string> templates; // names under "Animals/"
    float groupRadius = 10.f;
    float detectRadius = 10.f;
    std::int32_t maxCount = 3;
    game::SpawnMode mode = game::SpawnMode::AllDay;
    float spawnInterval = 30.f;
};

// The same plan on every device: it comes from the map alone.
std::vector<CreatureGroupPlan> PlanCreatureGroups(const IslandMap& map);
// One "Creature Group" object per plan, each with its scene view; in plan order.
std::vector<game::AIGroup*> BuildCreatureGroups(Scene& scene, const std::vector<CreatureGroupPlan>& plans);

} // namespace ew::content
