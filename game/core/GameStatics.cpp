/*
 * Finds the app's one set of game state, creating it on first use.
 */
#include "game/core/GameStatics.h"

namespace ew::game {

GameStatics& GameStatics::Of(App& app) {
    if (auto* statics = app.Service<GameStatics>()) return *statics;
    return app.SetService(std::make_unique<GameStatics>());
}

} // namespace ew::game
