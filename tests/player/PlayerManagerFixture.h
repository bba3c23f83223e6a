#pragma once
// The map room of the game controller's tests, with shortcuts into one device's view of a player.
#include "core/GameFixture.h"

#include <vector>

namespace ew::gamefixture {

// Which armour models of a player's body are shown.
inline std::vector<bool> ShownArmour(const PlayerManager& manager) {
    std::vector<bool> shown;
    for (const Ref<SceneObject>& model : manager.equipment) shown.push_back(model && model->ActiveSelf());
    return shown;
}

inline std::vector<bool> OnlyUnderwear() {
    std::vector<bool> shown(kArmourModels, false);
    shown.back() = true;
    return shown;
}

inline game::PlayerEventHandler& HubOf(PlayerManager& manager) {
    return *manager.GetObject().GetComponent<game::PlayerEventHandler>();
}

} // namespace ew::gamefixture
