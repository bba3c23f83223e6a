/*
 * Writes the local player's state to the preferences store and restores it from there. SetPlayer
 * takes the player, loads the record and restarts the interval that Update waits out before each
 * SavePlayer, which gathers everything into a PlayerSaveData for WriteData. Loading goes the other
 * way through ReadData, except for position and rotation, which have their own getters. The time
 * of the last load or full save is kept in timeTemp, from which both Update and TimeToSave count.
 * A stored health of 0 stands for having no record.
 */
#include "game/persistence/PlayerSave.h"

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Preferences.h"
#include "game/core/MonoSingleton.h"
#include "game/core/PlayerEventHandler.h"
#include "game/items/Hotbar.h"
#include "game/items/InventoryController.h"
#include "game/items/SavableItem.h"
#include "game/persistence/SaveText.h"
#include "game/player/MouseLook.h"
#include "game/player/PlayerVitals.h"

#include <algorithm>

namespace ew::game {

namespace {

// A saved vital outside what a player can have is an edited or damaged record: it is brought back
// into range, never taken as it stands.
float SavedVital(Log& log, const char* key, float value) {
    // A value of -3 becomes 0 and one above kStatMax becomes kStatMax; a value in range passes
    // unchanged and logs nothing.
    const float kept = std::clamp(value, 0.f, PlayerVitals::kStatMax);
    if (kept != value)
        log.Warning("[PlayerSave] - The saved \"{}\" {} is outside 0..{}; {} is used", key, value,
                    PlayerVitals::kStatMax, kept);
    return kept;
}

} // namespace

InventoryController* PlayerSave::Inventory() const { return MonoSingleton<InventoryController>::Instance(GetApp()); }

// ---- hand-over and loading

void PlayerSave::StopListening() {
    // The player is held by a reference that can turn empty, in which case there is nothing left
    // to unsubscribe from.
    if (PlayerEventHandler* old = m_Player.Get())
        old->PlaceObject.RemoveListener(Callback<>(*this, &PlayerSave::SaveHotbarData));
}

void PlayerSave::SetPlayer(PlayerEventHandler& player, MouseLook* mouseLook) {
    // Must come before m_Player is replaced, since it unsubscribes from the player held there. It
    // also keeps a repeated call with the same player from registering the listener twice.
    StopListening();
    m_Player = Ref<PlayerEventHandler>(player);
    player.PlaceObject.AddListener(Callback<>(*this, &PlayerSave::SaveHotbarData));
    m_MouseLook = mouseLook ? Ref<MouseLook>(*mouseLook) : Ref<MouseLook>();
    // Restores into m_Player, so it has to follow the assignment above.
    LoadPlayerData();
    // Counting starts at the hand-over, so the first periodic save comes a full interval after
    // loading.
    timeTemp = Time().TimeF();
}

void PlayerSave::OnDestroy() { StopListening(); }

// A missing key reads as 0, so a store never written and a player saved dead give the same answer.
bool PlayerSave::HasRecord() const { return GetApp().Prefs().GetFloat(kHealthKey, 0.f) != 0.f; }

void PlayerSave::LoadPlayerData() {
    PlayerEventHandler* player = m_Player.Get();
    InventoryController* inventory = Inventory();
    const PlayerSaveData data = ReadData();
    // A player saved dead (or never saved) starts afresh.
    if (data.Health == 0.f) {
        // The fresh start gives one item and selects the first hotbar slot; the new player's
        // vitals are left as they are.
        int added = 0;
        if (inventory) inventory->AddItemToCollection(kStartingItemId, 1, "Hotbar", added);
        if (Hotbar* bar = hotbar.Get()) bar->TrySelectSlot(0);
        return;
    }
    Log& log = GetLog();
    if (player) {
        player->Health.SetAndDontUpdate(SavedVital(log, kHealthKey, data.Health));
        player->Stamina.Set(SavedVital(log, kStaminaKey, data.Stamina));
        player->Hunger.Set(SavedVital(log, kFoodKey, data.Food));
        player->Thirst.Set(SavedVital(log, kWaterKey, data.Water));
    }
    if (inventory) {
        inventory->SetItemsFromText(data.ItemData, "Inventory");
        inventory->SetItemsFromText(data.HotbarData, "Hotbar");
        inventory->SetEquipFromText(data.EquipData);
    }
    // The slot is selected only after the hotbar has been filled, so that the selection meets the
    // restored items.
    if (Hotbar* bar = hotbar.Get()) bar->TrySelectSlot(data.FPSItemIndex);
}

// ---- saving

void PlayerSave::Update() {
    if (!m_Player) return;
    if (Time().TimeF() < timeTemp + static_cast<float>(SaveInterval)) return;
    timeTemp = Time().TimeF();
    SavePlayer();
}

void PlayerSave::SavePlayer() {
    PlayerEventHandler* player = m_Player.Get();
    if (!player) return;
    PlayerSaveData data;
    if (InventoryController* inventory = Inventory()) {
        data.ItemData = inventory->GetItemDataText();
        data.EquipData = inventory->GetEquipDataText();
        data.HotbarData = inventory->GetHotbarDataText();
    }
    const Hotbar* bar = hotbar.Get();
    // Without a hotbar, -1 is stored as the selected index.
    data.FPSItemIndex = bar ? bar->GetSelectedItemIndex() : -1;
    data.Position = SaveText::Join(player->GetTransform().Position());
    const MouseLook* look = m_MouseLook.Get();
    data.Rotation = SaveText::Join(look ? look->LookAngles() : Vector2(0.f));
    data.Health = player->Health.Get();
    data.Stamina = player->Stamina.Get();
    data.Food = player->Hunger.Get();
    data.Water = player->Thirst.Get();
    // A save asked for from outside Update restarts the interval too, so a periodic one does not
    // follow right behind it.
    timeTemp = Time().TimeF();
    WriteData(data);
}

// Rewrites the hotbar key alone, so the rest of the record keeps the values of the last full save.
// It leaves timeTemp untouched, and the periodic save still comes when it was due.
void PlayerSave::SaveHotbarData() {
    InventoryController* inventory = Inventory();
    if (!inventory) return;
    Preferences& prefs = GetApp().Prefs();
    prefs.SetString(kHotbarKey, inventory->GetHotbarDataText());
    prefs.Save();
}

void PlayerSave::WriteData(const PlayerSaveData& data) {
    // One save of the store: the ten keys land together or not at all.
    Preferences& prefs = GetApp().Prefs();
    prefs.SetString(kItemKey, data.ItemData);
    prefs.SetString(kEquipKey, data.EquipData);
    prefs.SetString(kHotbarKey, data.HotbarData);
    prefs.SetInt(kSelectedKey, data.FPSItemIndex);
    prefs.SetString(kPositionKey, data.Position);
    prefs.SetString(kRotationKey, data.Rotation);
    prefs.SetFloat(kFoodKey, data.Food);
    prefs.SetFloat(kWaterKey, data.Water);
    prefs.SetFloat(kStaminaKey, data.Stamina);
    prefs.SetFloat(kHealthKey, data.Health);
    prefs.Save();
}

// The fallbacks matter on a store never written: health reads as 0, which sends LoadPlayerData
// down its fresh start.
PlayerSaveData PlayerSave::ReadData() const {
    const Preferences& prefs = GetApp().Prefs();
    PlayerSaveData data;
    data.ItemData = prefs.GetString(kItemKey);
    data.EquipData = prefs.GetString(kEquipKey);
    data.HotbarData = prefs.GetString(kHotbarKey);
    data.FPSItemIndex = prefs.GetInt(kSelectedKey, 0);
    data.Food = prefs.GetFloat(kFoodKey, 0.f);
    data.Water = prefs.GetFloat(kWaterKey, 0.f);
    data.Stamina = prefs.GetFloat(kStaminaKey, 0.f);
    data.Health = prefs.GetFloat(kHealthKey, 0.f);
    return data;
}

// Reads the store and not the player, so it gives the place of the last full save and works before
// any player is set.
Vector3 PlayerSave::GetLastPosition() const { return SaveText::ReadVector3(GetApp().Prefs().GetString(kPositionKey)); }

Vector2 PlayerSave::GetLastRotation() const { return SaveText::ReadVector2(GetApp().Prefs().GetString(kRotationKey)); }

// With the last save at 12 s and an interval of 5, this gives 2 at 15 s and -1 at 18 s.
float PlayerSave::TimeToSave() const { return timeTemp + static_cast<float>(SaveInterval) - Time().TimeF(); }

// Stacks of 5 and 3 plus a single tool count as 9. Null and empty holders are skipped, and without
// an inventory controller the count is 0.
int PlayerSave::CarriedItemCount(App& app) {
    const InventoryController* inventory = MonoSingleton<InventoryController>::Instance(app);
    if (!inventory) return 0;
    int count = 0;
    for (const ItemHolderList* list :
         {&inventory->GetInventoryHolders(), &inventory->GetHotbarHolders(), &inventory->GetEquipmentHolders()})
        for (const auto& holder : *list)
            if (holder && holder->HasItem()) count += holder->CurrentItem()->CurrentInStack();
    return count;
}

} // namespace ew::game
