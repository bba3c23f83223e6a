#pragma once
// Counts the units this device's crafting queue delivered, across scenes and rooms, for the
// headless summary.
#include "engine/core/App.h"

namespace ew::game {

class CraftingTally final : public AppService {
public:
    static CraftingTally& Of(App& app) {
        if (auto* tally = app.Service<CraftingTally>()) return *tally;
        return app.SetService(std::make_unique<CraftingTally>());
    }
    int crafted = 0;
};

} // namespace ew::game
