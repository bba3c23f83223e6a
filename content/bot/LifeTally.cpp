/*
 * Look copies the local player's vitals and listens for its death; with no player it returns
 * early, so the last values stay readable.
 */
#include "content/bot/LifeTally.h"

#include "engine/core/Core.h"
#include "game/core/GameStatics.h"
#include "game/core/PlayerEventHandler.h"

namespace ew::content {

void LifeTally::LateUpdate() { Look(); }

void LifeTally::Look() {
    game::PlayerEventHandler* player = game::GameStatics::Of(GetApp()).LocalPlayer.Get();
    if (!player) return;
    // The first player finds no deaths and adds no respawn. After one death the next player makes
    // it 1, and a further change without a death adds nothing.
    if (player != m_Player.Get()) {
        // Each respawn is a new player: a new hub to hear.
        if (m_Respawns < m_Deaths) ++m_Respawns;
        m_Player = Ref<game::PlayerEventHandler>(player);
        player->Death.AddListener(game::Callback<>(*this, &LifeTally::On_Death));
    }
    m_Last = Vitals{player->Health.Get(), player->Stamina.Get(), player->Hunger.Get(), player->Thirst.Get()};
}

LifeTally& StartLifeTally(App& app) {
    SceneObject& o = app.Scenes().PersistentScene().CreateObject("Life Tally");
    return o.AddComponent<LifeTally>();
}

} // namespace ew::content
