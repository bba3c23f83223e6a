/*
 * Decides which crosshair is shown and when, and fills the prompts for what the player looks at.
 * SetPlayer has to run first: it subscribes to the player and the inventory, and the handlers then
 * switch, hide or show things as those change. Update only refreshes the colour and spread of the
 * current crosshair. The handlers share m_Current, which is either kDefault or an index into the
 * custom crosshairs.
 */
#include "game/frontend/CrosshairManager.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/core/GameController.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/RaycastData.h"
#include "game/frontend/HoverTarget.h"
#include "game/items/InventoryController.h"
#include "game/items/SavableItem.h"

namespace ew::game {

void MessageForPlayer::Toggle(bool shown) const {
    if (SceneObject* root = m_Root.Get()) root->SetActive(shown);
}

void MessageForPlayer::SetText(const std::string& text) const {
    if (Text* label = m_Text.Get()) label->SetText(text);
}

bool MessageForPlayer::Shown() const {
    const SceneObject* root = m_Root.Get();
    return root && root->ActiveSelf();
}

std::string MessageForPlayer::GetText() const {
    const Text* label = m_Text.Get();
    return label ? label->GetText() : std::string();
}

const CrosshairData* CrosshairManager::CurrentCrosshair() const {
    if (m_Current == kDefault) return &m_DefaultCrosshair;
    // The bounds are checked on each call, so an index that no longer fits the list gives null
    // rather than a stray entry.
    if (m_Current >= 0 && m_Current < static_cast<int>(m_CustomCrosshairs.size()))
        return &m_CustomCrosshairs[static_cast<std::size_t>(m_Current)];
    return nullptr;
}

bool CrosshairManager::InventoryClosed() const {
    const InventoryController* inventory = m_Inventory.Get();
    // With no inventory known the answer is closed, so the crosshair can still be shown.
    return !inventory || inventory->IsClosed();
}

void CrosshairManager::SetPlayer() {
    PlayerEventHandler* player = Player();
    if (!player) player = GameController::LocalPlayer(GetApp());
    if (!player) {
        GetLog().Warning("[CrosshairManager] - There is no local player to show the crosshair of");
        return;
    }
    // A repeated call for the same player adds no second set of listeners; it only picks the
    // crosshair afresh below.
    if (m_Player.Get() != player) {
        m_Player = Ref<PlayerEventHandler>(player);
        player->EquippedItem.AddChangeListener(Callback<>(*this, &CrosshairManager::OnChanged_EquippedItem));
        player->Aim.AddStartListener(Callback<>(*this, &CrosshairManager::OnStart_Aim));
        player->Aim.AddStopListener(Callback<>(*this, &CrosshairManager::OnStop_Aim));
        player->RaycastData.AddChangeListener(Callback<>(*this, &CrosshairManager::OnChanged_RaycastData));
    }
    // The inventory outlives the players: listened to once.
    if (!m_Inventory)
        if (InventoryController* inventory = MonoSingleton<InventoryController>::Instance(GetApp())) {
            m_Inventory = Ref<InventoryController>(inventory);
            inventory->State.AddChangeListener(Callback<>(*this, &CrosshairManager::OnChanged_InventoryState));
        }
    // The listeners report changes only, so an item already in hand has to be looked up once by
    // hand.
    OnChanged_EquippedItem();
}

void CrosshairManager::OnChanged_EquippedItem() {
    // The old crosshair is hidden before m_Current moves on; afterwards it could not be reached
    // here and would stay on screen beside the new one.
    if (const CrosshairData* current = CurrentCrosshair()) current->SetActive(false);
    const PlayerEventHandler* player = m_Player.Get();
    const auto& item = player ? player->EquippedItem.Get() : nullptr;
    m_Current = kDefault;
    if (item)
        for (std::size_t i = 0; i < m_CustomCrosshairs.size(); ++i)
            if (m_CustomCrosshairs[i].m_ItemName == item->Name()) {
                m_Current = static_cast<int>(i);
                break;
            }
    // No null check is needed, as m_Current is now kDefault or an index just found in the list.
    if (InventoryClosed()) CurrentCrosshair()->SetActive(true);
}

void CrosshairManager::OnStart_Aim() {
    const CrosshairData* current = CurrentCrosshair();
    if (current && current->m_HideWhenAiming) current->SetActive(false);
}

void CrosshairManager::OnStop_Aim() {
    const CrosshairData* current = CurrentCrosshair();
    if (current && InventoryClosed()) current->SetActive(true);
}

void CrosshairManager::OnChanged_InventoryState() {
    const bool closed = InventoryClosed();
    if (const CrosshairData* current = CurrentCrosshair()) current->SetActive(closed);
    if (!closed)
        if (SceneObject* open = m_OpenMessage.Get()) open->SetActive(false);
}

void CrosshairManager::OnChanged_RaycastData() {
    PlayerEventHandler* player = m_Player.Get();
    if (!player) return;
    const CrosshairData* current = CurrentCrosshair();
    SceneObject* open = m_OpenMessage.Get();
    // The ray can change behind an open inventory, so this case comes first and brings no prompt
    // or crosshair back.
    if (!InventoryClosed()) {
        if (open) open->SetActive(false);
        m_GrabMessage.Toggle(false);
        if (current) current->SetActive(false);
        return;
    }
    const HoverTarget target = HoverTarget::Of(player->RaycastData.Get().get());
    if (open) open->SetActive(target.opensScreen);
    if (const auto text = target.GrabText(GetApp())) {
        // The text is set before the message is shown, so the previous target's text does not
        // appear.
        m_GrabMessage.SetText(*text);
        m_GrabMessage.Toggle(true);
    } else {
        m_GrabMessage.Toggle(false);
    }
    // Aiming is tested here too, because the ray also changes during an aim and would otherwise
    // bring back the crosshair that OnStart_Aim hid.
    if (current) current->SetActive(!target.HidesCrosshair() && !player->Aim.Active());
}

void CrosshairManager::Update() {
    // Runs for a hidden crosshair as well, so its spread and colour are current when it is shown
    // again.
    const CrosshairData* current = CurrentCrosshair();
    if (const PlayerEventHandler* player = m_Player.Get(); current && player)
        current->Update(*player, Time().DeltaTime());
}

} // namespace ew::game
