/*
 * Sizes four bars to the player's health, stamina, thirst and hunger. SetPlayer finds the player,
 * subscribes one handler per value and then calls the handlers itself. Each handler takes its
 * value from m_Player, so it does not matter who triggered it.
 */
#include "game/frontend/PlayerVitalsGUI.h"

#include "engine/ui/RectNode.h"
#include "game/core/GameController.h"
#include "game/core/PlayerEventHandler.h"

namespace ew::game {
namespace {

// The value becomes the width as it is, neither scaled nor clamped: 75 gives a bar 75 wide. An
// unset bar is skipped.
void SetBar(const Ref<RectNode>& bar, float value) {
    if (RectNode* node = bar.Get()) node->SetWidth(value);
}

} // namespace

void PlayerVitalsGUI::SetPlayer() {
    PlayerEventHandler* player = Player();
    if (!player) player = GameController::LocalPlayer(GetApp());
    if (!player) {
        GetLog().Warning("[PlayerVitalsGUI] - There is no local player to show the vitals of");
        return;
    }
    // The listeners are added once per player; a repeated call with the same one only refreshes
    // the bars.
    if (m_Player.Get() != player) {
        m_Player = Ref<PlayerEventHandler>(player);
        player->Health.AddChangeListener(Callback<>(*this, &PlayerVitalsGUI::OnChanged_Health));
        player->Stamina.AddChangeListener(Callback<>(*this, &PlayerVitalsGUI::OnChanged_Stamina));
        player->Thirst.AddChangeListener(Callback<>(*this, &PlayerVitalsGUI::OnChanged_Thirst));
        player->Hunger.AddChangeListener(Callback<>(*this, &PlayerVitalsGUI::OnChanged_Hunger));
    }
    // Outside the check above, so the bars are right before the first change arrives.
    OnChanged_Health();
    OnChanged_Stamina();
    OnChanged_Thirst();
    OnChanged_Hunger();
}

// A hub that is no longer the current one may still call in; the bars show the current one.
void PlayerVitalsGUI::OnChanged_Health() {
    if (PlayerEventHandler* p = m_Player.Get()) SetBar(m_HealthBar, p->Health.Get());
}
void PlayerVitalsGUI::OnChanged_Stamina() {
    if (PlayerEventHandler* p = m_Player.Get()) SetBar(m_StaminaBar, p->Stamina.Get());
}
void PlayerVitalsGUI::OnChanged_Thirst() {
    if (PlayerEventHandler* p = m_Player.Get()) SetBar(m_ThirstBar, p->Thirst.Get());
}
void PlayerVitalsGUI::OnChanged_Hunger() {
    if (PlayerEventHandler* p = m_Player.Get()) SetBar(m_HungerBar, p->Hunger.Get());
}

} // namespace ew::game
