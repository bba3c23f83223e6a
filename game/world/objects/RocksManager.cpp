/*
 * Gives each child rock an index and removes rocks by that index. A broken MineableStone calls
 * DestroyRock, which removes the rock here and then tells the others; their DestroyRPC runs the
 * same RemoveLocally but sends nothing on, so a removal does not echo.
 */
#include "game/world/objects/RocksManager.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "game/world/objects/MineableStone.h"

namespace ew::game {

void RocksManager::Awake() {
    // On creation, before any kept removal can arrive for it.
    const auto& children = GetObject().Children();
    stones.clear();
    stones.reserve(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        SceneObject& rock = *children[i];
        // Added even when the rock has no stone, so that a place in the list stays equal to the
        // child index.
        stones.emplace_back(rock);
        MineableStone* stone = !rock.Children().empty() ? rock.Children().front()->GetComponent<MineableStone>() : nullptr;
        if (stone) stone->SetRock(static_cast<int>(i), *this);
        else GetLog().Warning("Rock {} ('{}') has no mineable stone on its first child; it cannot be broken", i, rock.Name());
    }
    if (auto* view = GetComponent<net::NetworkView>()) view->RegisterRpc("DestroyRPC", *this, &RocksManager::DestroyRPC);
}

bool RocksManager::RemoveLocally(int index) {
    // False means only that the index is out of range; a rock already gone counts as success.
    if (index < 0 || index >= static_cast<int>(stones.size())) return false;
    SceneObject* rock = stones[static_cast<std::size_t>(index)].Get();
    if (!rock || rock->IsDestroyRequested()) return true;
    // No more hits on it for the rest of this frame.
    if (auto* stone = rock->GetComponentInChildren<MineableStone>(true)) stone->DestroyObjectRPC();
    GetApp().Destroy(*rock);
    return true;
}

void RocksManager::DestroyRock(int index) {
    // An index that fails here is not sent to the others either.
    if (!RemoveLocally(index)) {
        GetLog().Error("No rock {} to break: the manager holds {}", index, stones.size());
        return;
    }
    auto* view = GetComponent<net::NetworkView>();
    net::NetworkService* network = Network();
    // Buffered, so later joiners get it too; outside a room the local removal is enough.
    if (view && network && network->InRoom()) view->RPC("DestroyRPC", net::RpcTargets::OthersBuffered, std::int32_t{index});
}

void RocksManager::DestroyRPC(std::int32_t index, const net::MessageInfo& info) {
    if (!RemoveLocally(index))
        GetLog().Warning("Dropped \"DestroyRPC\" from actor {}: no rock {} (the map has {})", info.sender.actor, index,
                         stones.size());
}

} // namespace ew::game
