/*
 * LateUpdate watches for a change of local player and hooks the new one's weapons, whose attack
 * and struck events then raise the two counters.
 */
#include "content/bot/FightTally.h"

#include "engine/core/Core.h"
#include "game/core/GameStatics.h"
#include "game/core/PlayerEventHandler.h"
#include "game/player/weapons/FPManager.h"
#include "game/player/weapons/FPObject.h"

namespace ew::content {

void FightTally::LateUpdate() {
    game::PlayerEventHandler* player = game::GameStatics::Of(GetApp()).LocalPlayer.Get();
    // Leaving early for a known player keeps a weapon from being hooked twice, which would count
    // one swing as two.
    if (!player || player == m_Player.Get()) return;
    // Each respawn is a new player with new hands.
    m_Player = Ref<game::PlayerEventHandler>(player);
    const game::FPManager* hands = player->GetObject().GetComponentInChildren<game::FPManager>(true);
    if (!hands) return;
    // Objects that are not weapons give null from the cast and get no listeners.
    for (const Ref<game::FPObject>& object : hands->Objects())
        if (auto* weapon = dynamic_cast<game::FPWeaponBase*>(object.Get())) {
            weapon->m_Attack.AddListener(game::Callback<>(*this, [this] { ++m_Swings; }));
            weapon->m_Struck.AddListener(game::Callback<>(*this, [this] { ++m_Hits; }));
        }
}

FightTally& StartFightTally(App& app) {
    SceneObject& o = app.Scenes().PersistentScene().CreateObject("Fight Tally");
    return o.AddComponent<FightTally>();
}

} // namespace ew::content
