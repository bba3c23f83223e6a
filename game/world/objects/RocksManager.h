#pragma once
// Numbers the map's rocks (its children, in child order: the same on every device) and removes a
// broken one everywhere: on this device at once, on the others through "DestroyRPC", which the
// room service keeps for players who join later.
#include "engine/core/Object.h"
#include "net/client/NetworkService.h"

#include <cstdint>
#include <vector>

namespace ew {
class SceneObject;
}

namespace ew::game {

class RocksManager : public net::NetworkBehaviour {
public:
    // One per child; a broken rock's entry reads as none.
    std::vector<Ref<SceneObject>> stones;

    void DestroyRock(int index);
    // A peer broke a rock. Indices outside the list are dropped; a rock already gone stays gone.
    void DestroyRPC(std::int32_t index, const net::MessageInfo& info);

protected:
    void Awake() override;

private:
    bool RemoveLocally(int index);
};

} // namespace ew::game
