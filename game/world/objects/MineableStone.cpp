/*
 * Breaks a rock once, setting m_Gone before leaving the remains, and removes it through its
 * manager, or on this device alone when it has none.
 */
#include "game/world/objects/MineableStone.h"

#include "engine/core/SceneObject.h"
#include "game/world/objects/RocksManager.h"

namespace ew::game {

void MineableStone::SetRock(int i, RocksManager& manager) {
    index = i;
    rocksManager = Ref<RocksManager>(manager);
}

void MineableStone::DestroyObject() {
    if (m_Gone) return;
    m_Gone = true;
    CreateDestroyedObject();
    if (RocksManager* manager = rocksManager.Get()) manager->DestroyRock(index);
    else DestroyObjectRPC();
}

} // namespace ew::game
