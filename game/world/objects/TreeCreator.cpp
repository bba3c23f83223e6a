/*
 * Builds a mineable copy for a painted terrain tree and ties its fall back to the terrain.
 * CreateTree instantiates the template under a shared container, matches the painted scale and
 * listens to the copy's Destroyed message. When that fires, On_TreeDestroyed hides the painted
 * tree and has the manager tell the other players. CreateTree must come first, since it also sets
 * the treeManager that On_TreeDestroyed sends through.
 */
#include "game/world/objects/TreeCreator.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Rotation.h"
#include "engine/terrain/Terrain.h"
#include "game/world/objects/MineableObject.h"
#include "game/world/objects/TreeManager.h"

namespace ew::game {

namespace {

constexpr const char* kContainerName = "Trees";

// A direct child of that name first, then depth-first through the children in order.
SceneObject* FindContainer(SceneObject& parent) {
    for (const auto& child : parent.Children())
        if (child->Name() == kContainerName) return child.get();
    for (const auto& child : parent.Children())
        if (SceneObject* found = FindContainer(*child)) return found;
    return nullptr;
}

} // namespace

MineableObject* TreeCreator::CreateTree(TreeManager& manager, Terrain& terrain, const TreeInstance& treeInstance,
                                        int treeIndex) {
    // Returning none leaves the manager's entry for this tree empty, and the tree stays as
    // painted.
    if (m_Prefab.empty()) {
        manager.GetLog().Error("A tree creator has no tree template; trees of prototype {} cannot be felled",
                               m_PrototypeIndex);
        return nullptr;
    }
    SceneObject& terrainObject = terrain.GetObject();
    SceneObject* container = FindContainer(terrainObject);
    if (!container) {
        // Made on first need, then found again by name for the trees that follow.
        container = &terrain.GetScene().CreateObject(kContainerName, &terrainObject);
        container->GetTransform().SetPosition(terrain.Position());
    }
    // Where the tree is painted: the terrain's corner plus its normalized place over the size.
    const Vector3 position = terrain.NormalizedToWorld(treeInstance.position) + m_PositionOffset;
    App& app = manager.GetApp();
    SceneObject* copy = app.Instantiate(m_Prefab, position, Euler(m_RotationOffset), &container->GetTransform());
    MineableObject* tree = copy ? copy->GetComponentInChildren<MineableObject>(true) : nullptr;
    if (!tree) {
        manager.GetLog().Error("Tree template '{}' made no mineable tree; trees of prototype {} cannot be felled",
                               m_Prefab, m_PrototypeIndex);
        // A copy without a mineable part would only stand in the way, so it is removed.
        if (copy) app.Destroy(*copy);
        return nullptr;
    }
    // As big as the painted tree, so the trunk is where it is drawn.
    copy->GetTransform().SetLocalScale(Vector3(treeInstance.widthScale, treeInstance.heightScale, treeInstance.widthScale));
    treeManager = Ref<TreeManager>(manager);
    // Found again when the tree falls: the creator list may have moved since.
    Ref<TreeManager> owner(manager);
    Ref<Terrain> painted(terrain);
    // Captured by value: the caller's reference need not live until the tree falls.
    const TreeInstance felled = treeInstance;
    const int index = treeIndex;
    const int kind = m_PrototypeIndex;
    // Destroyed comes only from DestroyObject, so a tree felled by a peer through DestroyObjectRPC
    // does not run this and sends nothing back.
    tree->Destroyed.AddListener(Callback<>(manager, [owner, painted, felled, index, kind] {
        TreeManager* m = owner.Get();
        Terrain* t = painted.Get();
        TreeCreator* creator = m ? m->GetTreeCreator(kind) : nullptr;
        if (creator && t) creator->On_TreeDestroyed(*t, felled, index);
    }));
    return tree;
}

void TreeCreator::On_TreeDestroyed(Terrain& terrain, const TreeInstance& treeInstance, int treeIndex) {
    TreeInstance gone = treeInstance;
    // Scaled to nothing rather than erased: erasing would shift the indices of the trees after it,
    // which every device uses to name trees.
    gone.widthScale = 0.f;
    gone.heightScale = 0.f;
    terrain.Data().SetTreeInstance(treeIndex, gone);
    if (TreeManager* manager = treeManager.Get()) manager->SendTreeDestroyed(treeIndex);
}

} // namespace ew::game
