#pragma once
// A rock: a mineable object numbered by the rocks manager, which removes it on every device.
#include "engine/core/Object.h"
#include "game/world/objects/MineableObject.h"

namespace ew::game {

class RocksManager;

class MineableStone : public MineableObject {
public:
    int index = -1; // its number in the rocks manager
    Ref<RocksManager> rocksManager;

    void SetRock(int i, RocksManager& manager);
    // Leaves its remains, then has the manager remove it for everybody. Sends no Destroyed.
    void DestroyObject() override;
};

} // namespace ew::game
