/*
 * Carries the generated map over into engine objects. BuildIslandTerrain creates the terrain
 * object, gives it the data that MakeIslandTerrainData copies out of the map, adds its collider
 * and border walls, and attaches a navigation surface with a callback that gathers the scene's
 * geometry. The map is only read, and the callback keeps no reference to it.
 */
#include "content/island/IslandScene.h"

#include "content/island/IslandNavigation.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavMeshSceneGeometry.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/terrain/Terrain.h"

namespace ew::content {

std::shared_ptr<TerrainData> MakeIslandTerrainData(const IslandMap& map) {
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(map.heightmapResolution);
    data->SetSize(map.size);
    data->SetNormalizedHeights(map.heights);
    std::vector<TerrainLayer> layers;
    for (auto& name : map.layers) layers.push_back({name});
    data->SetLayers(std::move(layers));
    data->SetAlphamapResolution(map.alphamapResolution);
    // Weight hides the map's packed layout, so the cells are copied one value at a time: 256 * 256
    // cells with 3 layers make 196,608 calls.
    for (int z = 0; z < map.alphamapResolution; ++z)
        for (int x = 0; x < map.alphamapResolution; ++x)
            for (int l = 0; l < static_cast<int>(map.layers.size()); ++l) data->SetAlpha(x, z, l, map.Weight(x, z, l));
    std::vector<TreePrototype> prototypes;
    for (auto& name : map.treePrototypes) prototypes.push_back({name});
    data->SetTreePrototypes(std::move(prototypes));
    std::vector<TreeInstance> trees;
    trees.reserve(map.trees.size());
    // Positions stay normalized here; they are not turned into metres.
    for (const IslandTree& t : map.trees) trees.push_back({t.normalizedPosition, t.prototype, t.widthScale, t.heightScale, 0.f});
    data->SetTreeInstances(std::move(trees));
    return data;
}

namespace {

// The heightfield ends at its border with nothing under it, so whoever walks out along the sea
// floor would fall for ever. Four walls stand just outside it, from under the sea floor to well
// above the highest hill.
void BuildWorldEdges(SceneObject& terrain, const IslandMap& map) {
    constexpr float kThickness = 4.f;
    constexpr float kBelow = 20.f;
    constexpr float kAbove = 40.f;
    // For a 60 m terrain at height 0 the walls are 120 m tall, centred at 40 m, and so reach from
    // -20 m to 100 m.
    const float height = kBelow + map.size.y + kAbove;
    const float centreY = map.position.y - kBelow + height * 0.5f;
    const float midX = map.position.x + map.size.x * 0.5f;
    const float midZ = map.position.z + map.size.z * 0.5f;
    // The extra thickness at both ends makes the walls overlap at the corners and leaves no gap
    // there: 512 m of terrain gets 520 m of wall.
    const float spanX = map.size.x + 2.f * kThickness;
    const float spanZ = map.size.z + 2.f * kThickness;
    struct Wall {
        Vector3 centre;
        Vector3 size;
    };
    // Each centre lies half a thickness outside the border, so the inner faces meet the terrain's
    // edge exactly.
    const Wall walls[] = {
        {{map.position.x - kThickness * 0.5f, centreY, midZ}, {kThickness, height, spanZ}},
        {{map.position.x + map.size.x + kThickness * 0.5f, centreY, midZ}, {kThickness, height, spanZ}},
        {{midX, centreY, map.position.z - kThickness * 0.5f}, {spanX, height, kThickness}},
        {{midX, centreY, map.position.z + map.size.z + kThickness * 0.5f}, {spanX, height, kThickness}},
    };
    for (const Wall& wall : walls) {
        SceneObject& edge = terrain.GetScene().CreateObject("World Edge");
        // The centre already includes the map's position, so it is a world position and not an
        // offset from the terrain.
        edge.GetTransform().SetPosition(wall.centre);
        edge.GetTransform().SetParent(&terrain.GetTransform());
        edge.AddComponent<BoxCollider>().SetSize(wall.size);
    }
}

} // namespace

SceneObject& BuildIslandTerrain(Scene& scene, const IslandMap& map) {
    SceneObject& o = scene.CreateObject("Terrain");
    o.GetTransform().SetPosition(map.position);
    o.AddComponent<Terrain>().SetData(MakeIslandTerrainData(map));
    o.AddComponent<TerrainCollider>();
    BuildWorldEdges(o, map);
    SceneGeometryOptions options;
    // A default tree has both scales at 1, so this is the unscaled trunk: 0.6 m wide and 4 m tall.
    options.treeTrunkSize = IslandTrunkSize(IslandTree{});
    // The options are captured by value because the surface keeps the callback after this
    // function's local copy is gone.
    o.AddComponent<NavMeshSurface>(IslandNavMeshSettings(map), [options](const Scene& s, NavMeshGeometry& g) {
        GatherSceneGeometry(s, g, options);
    });
    return o;
}

} // namespace ew::content
