/*
 * Keeps a text label in step with the player's defense. SetPlayer picks the player and subscribes
 * to its Defense; OnChanged_Defense then reads the value afresh on each change.
 */
#include "game/frontend/PlayerStatsGUI.h"

#include "engine/ui/Text.h"
#include "game/core/GameController.h"
#include "game/core/PlayerEventHandler.h"

#include <fmt/format.h>

namespace ew::game {

std::string PlayerStatsGUI::DefenseLabel(std::int32_t defense) { return fmt::format("{}%", defense); }

void PlayerStatsGUI::SetPlayer() {
    PlayerEventHandler* player = Player();
    if (!player) player = GameController::LocalPlayer(GetApp());
    if (!player) {
        GetLog().Warning("[PlayerStatsGUI] - There is no local player to show the defense of");
        return;
    }
    // Only a new player is subscribed to; a repeated call for the same one would otherwise add a
    // second listener.
    if (m_Player.Get() != player) {
        m_Player = Ref<PlayerEventHandler>(player);
        player->Defense.AddChangeListener(Callback<>(*this, &PlayerStatsGUI::OnChanged_Defense));
    }
    OnChanged_Defense();
}

void PlayerStatsGUI::OnChanged_Defense() {
    PlayerEventHandler* player = m_Player.Get();
    Text* label = m_DefenseText.Get();
    if (player && label) label->SetText(DefenseLabel(player->Defense.Get()));
}

} // namespace ew::game
