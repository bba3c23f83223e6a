/*
 * Creates mineable copies for the terrain's trees and keeps their removal in step between devices.
 * Awake saves the original tree list and fills m_Trees through the creators. A local fall arrives
 * from TreeCreator and leaves through SendTreeDestroyed; a remote one arrives in DestroyRPC and
 * goes through Fell, which sends nothing.
 */
#include "game/world/objects/TreeManager.h"

#include "engine/core/SceneObject.h"
#include "engine/terrain/Terrain.h"
#include "game/world/objects/MineableObject.h"

namespace ew::game {

TreeCreator* TreeManager::GetTreeCreator(int prototypeIndex) {
    for (TreeCreator& creator : m_TreeCreators)
        if (creator.PrototypeIndex() == prototypeIndex) return &creator;
    return nullptr;
}

void TreeManager::Awake() {
    if (auto* view = GetComponent<net::NetworkView>()) view->RegisterRpc("DestroyRPC", *this, &TreeManager::DestroyRPC);
    Terrain* terrain = GetComponent<Terrain>();
    m_Terrain = Ref<Terrain>(terrain);
    if (terrain) m_TerrainData = terrain->SharedData();
    if (!terrain) {
        GetLog().Error("The tree manager on '{}' has no terrain beside it; no tree can be felled", GetObject().Name());
        return;
    }
    // Copied before any tree is felled, since OnDestroy writes this list back.
    m_InitialTrees = terrain->Data().TreeInstances();
    // Every terrain tree has its entry, so a terrain index is a place in m_Trees even where a kind
    // has no creator.
    m_Trees.assign(m_InitialTrees.size(), Ref<MineableObject>());
    for (std::size_t i = 0; i < m_InitialTrees.size(); ++i) {
        TreeCreator* creator = GetTreeCreator(m_InitialTrees[i].prototypeIndex);
        // The entry stays empty, so tree 5 is still m_Trees[5] when tree 4 has no creator.
        if (!creator) continue;
        m_Trees[i] = Ref<MineableObject>(creator->CreateTree(*this, *terrain, m_InitialTrees[i], static_cast<int>(i)));
    }
}

void TreeManager::OnDestroy() {
    // The painted trees stand again for the next scene that uses this terrain data.
    // Held apart from the terrain, which may go first.
    if (m_TerrainData) m_TerrainData->SetTreeInstances(m_InitialTrees);
}

void TreeManager::SendTreeDestroyed(int index) {
    auto* view = GetComponent<net::NetworkView>();
    net::NetworkService* network = Network();
    if (view && network && network->InRoom()) view->RPC("DestroyRPC", net::RpcTargets::OthersBuffered, std::int32_t{index});
}

void TreeManager::DestroyRPC(std::int32_t index, const net::MessageInfo& info) {
    // Fell indexes m_Trees without a check, so the range must be tested here. Without a terrain
    // the list is empty and every index is dropped.
    if (index < 0 || index >= static_cast<std::int32_t>(m_Trees.size())) {
        GetLog().Warning("Dropped \"DestroyRPC\" from actor {}: no terrain tree {} (the terrain has {})",
                         info.sender.actor, index, m_Trees.size());
        return;
    }
    Fell(index);
}

void TreeManager::Fell(int index) {
    // DestroyObjectRPC rather than DestroyObject: no second set of remains and no Destroyed
    // message, which would send the removal out again.
    if (MineableObject* tree = m_Trees[static_cast<std::size_t>(index)].Get()) tree->DestroyObjectRPC();
    Terrain* terrain = m_Terrain.Get();
    if (!terrain) return;
    // Done even when there is no mineable copy, so the painted tree disappears here too. Repeating
    // it changes nothing.
    TreeInstance gone = terrain->Data().GetTreeInstance(index);
    gone.widthScale = 0.f;
    gone.heightScale = 0.f;
    terrain->Data().SetTreeInstance(index, gone);
}

} // namespace ew::game
