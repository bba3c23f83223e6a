#pragma once
// Turns the terrain's painted trees of one kind into mineable trees: one local copy of its
// template per painted tree, standing where the tree is painted. When the copy is felled the
// painted tree goes and the other players are told through the tree manager.
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"

#include <string>

namespace ew {
class Terrain;
struct TreeInstance;
} // namespace ew

namespace ew::game {

class MineableObject;
class TreeManager;

class TreeCreator {
public:
    int m_PrototypeIndex = 0; // the terrain tree kind it handles
    // Template path of a mineable tree; empty: this kind's trees stay painted and cannot be felled.
    std::string m_Prefab;
    Vector3 m_PositionOffset{0.f};
    Vector3 m_RotationOffset{0.f}; // Euler angles, degrees
    Ref<TreeManager> treeManager;

    int PrototypeIndex() const { return m_PrototypeIndex; }

    // The mineable copy of terrain tree `treeIndex`, under the terrain's "Trees" container; none
    // (logged) without a template.
    MineableObject* CreateTree(TreeManager& manager, Terrain& terrain, const TreeInstance& treeInstance, int treeIndex);
    // The copy of terrain tree `treeIndex` was felled on this device.
    void On_TreeDestroyed(Terrain& terrain, const TreeInstance& treeInstance, int treeIndex);
};

} // namespace ew::game
