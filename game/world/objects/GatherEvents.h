#pragma once
// What the local player gained from the world on this device: loot from a rock or a tree and items
// taken from pickups. Sent after the items are in the inventory; tallies and tests listen here
// instead of reading the on-screen message list.
#include "engine/core/App.h"
#include "game/core/Message.h"

#include <memory>
#include <string>

namespace ew::game {

struct ItemGain {
    std::string itemName;
    int amount = 0; // what went into the inventory
};

class GatherEvents final : public AppService {
public:
    Message<ItemGain> Gathered;
    Message<ItemGain> PickedUp;

    static GatherEvents& Of(App& app) {
        if (auto* events = app.Service<GatherEvents>()) return *events;
        return app.SetService(std::make_unique<GatherEvents>());
    }
};

} // namespace ew::game
