#pragma once
// The terrain's trees as mineable objects, the same on every device: made from the terrain's tree
// list when the manager is created, so a tree's place in m_Trees is its terrain index. A felled
// tree goes on every device: the feller sends "DestroyRPC" with the index, which the room service
// keeps for players who join later. The painted trees come back when the manager goes with its
// scene, so a terrain used again starts whole.
#include "engine/core/Object.h"
#include "engine/terrain/TerrainData.h"
#include "game/world/objects/TreeCreator.h"
#include "net/client/NetworkService.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ew {
class Terrain;
}

namespace ew::game {

class MineableObject;

class TreeManager : public net::NetworkBehaviour {
public:
    std::vector<TreeCreator> m_TreeCreators;
    Ref<Terrain> m_Terrain;
    // One entry per terrain tree; none where its kind has no creator (or the creator no template).
    std::vector<Ref<MineableObject>> m_Trees;
    std::vector<TreeInstance> m_InitialTrees;

    // The first creator for that tree kind, or none.
    TreeCreator* GetTreeCreator(int prototypeIndex);
    // A peer felled terrain tree `index`. Indices outside the terrain's list are dropped; a tree
    // already gone stays gone.
    void DestroyRPC(std::int32_t index, const net::MessageInfo& info);
    // Tells the other players, and later joiners, that terrain tree `index` was felled here.
    void SendTreeDestroyed(int index);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Fell(int index);

    std::shared_ptr<TerrainData> m_TerrainData;
};

} // namespace ew::game
