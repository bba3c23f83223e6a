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
    for (int z = 0; z < map.alphamapResolution; ++z)
        for (int x = 0; x < map.alphamapResolution; ++x)
            for (int l = 0; l < static_cast<int>(map.layers.size()); ++l) data->SetAlpha(x, z, l, map.Weight(x, z, l));
    std::vector<TreePrototype> prototypes;
    for (auto& name : map.treePrototypes) prototypes.push_back({name});
    data->SetTreePrototypes(std::move(prototypes));
    std::vector<TreeInstance> trees;
    trees.reserve(map.trees.size());
    for (const IslandTree& t : map.trees) trees.push_back({t.normalizedPosition, t.prototype, t.widthScale, t.heightScale, 0.f});
    data->SetTreeInstances(std::move(trees));
    return data;
}

SceneObject& BuildIslandTerrain(Scene& scene, const IslandMap& map) {
    SceneObject& o = scene.CreateObject("Terrain");
    o.GetTransform().SetPosition(map.position);
    o.AddComponent<Terrain>().SetData(MakeIslandTerrainData(map));
    o.AddComponent<TerrainCollider>();
    SceneGeometryOptions options;
    options.treeTrunkSize = IslandTrunkSize(IslandTree{});
    o.AddComponent<NavMeshSurface>(IslandNavMeshSettings(map), [options](const Scene& s, NavMeshGeometry& g) {
        GatherSceneGeometry(s, g, options);
    });
    return o;
}

} // namespace ew::content
