#pragma once
// How the local player first came into the map in this run, for the headless summary: at its saved
// place ("saved"), at one of its sleeping bags ("bag") or at a spawn point ("point"); "origin" when
// the scene had neither. Empty until the first spawn; later spawns leave it alone.
#include "engine/core/App.h"

#include <string>

namespace ew::game {

class SpawnTally final : public AppService {
public:
    static SpawnTally& Of(App& app) {
        if (auto* tally = app.Service<SpawnTally>()) return *tally;
        return app.SetService(std::make_unique<SpawnTally>());
    }
    void Note(const char* where) {
        if (first.empty()) first = where;
    }
    std::string first;
};

} // namespace ew::game
