#pragma once
// Counts the pieces this device placed that the master client created, across scenes and rooms,
// for the headless summary.
#include "engine/core/App.h"

namespace ew::game {

class PlacementTally final : public AppService {
public:
    static PlacementTally& Of(App& app) {
        if (auto* tally = app.Service<PlacementTally>()) return *tally;
        return app.SetService(std::make_unique<PlacementTally>());
    }
    int placed = 0;
};

} // namespace ew::game
