#pragma once
// The local player's own record on this device: the inventory, hotbar and equipment lists, the
// selected hotbar slot, where the player stands and looks, and the four vitals. One record per
// device, under fixed keys, restored in whatever room the player joins next. It is written every
// SaveInterval seconds while a player is held, and the hotbar alone after each placement.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "game/core/PlayerSaveLink.h"

#include <string>

namespace ew {
class App;
}

namespace ew::game {

class Hotbar;
class InventoryController;

// One player record between the player and the preferences store.
struct PlayerSaveData {
    std::string ItemData;
    std::string EquipData;
    std::string HotbarData;
    int FPSItemIndex = 0;
    std::string Position; // "x/y/z"
    std::string Rotation; // "pitch/yaw"
    float Food = 0.f;
    float Water = 0.f;
    float Stamina = 0.f;
    float Health = 0.f;
};

class PlayerSave : public Component, public PlayerSaveLink {
public:
    static constexpr const char* kItemKey = "ITEM";
    static constexpr const char* kEquipKey = "EQUIP";
    static constexpr const char* kHotbarKey = "HOTBAR";
    static constexpr const char* kSelectedKey = "FPSINDEX";
    static constexpr const char* kPositionKey = "POS";
    static constexpr const char* kRotationKey = "ROT";
    static constexpr const char* kFoodKey = "FOOD";
    static constexpr const char* kWaterKey = "WATER";
    static constexpr const char* kStaminaKey = "STAMINA";
    static constexpr const char* kHealthKey = "HEALTH";
    // What a player without a record is given.
    static constexpr int kStartingItemId = 23;

    // ---- authored
    Ref<Hotbar> hotbar;
    int SaveInterval = 5;

    // ---- state
    float timeTemp = 0.f;

    // PlayerSaveLink
    void SetPlayer(PlayerEventHandler& player, MouseLook* mouseLook) override;
    Vector3 GetLastPosition() const override;
    Vector2 GetLastRotation() const override;

    void LoadPlayerData();
    void SavePlayer() override;
    void SaveHotbarData();
    void WriteData(const PlayerSaveData& data);
    // Position and Rotation come back empty: GetLastPosition and GetLastRotation read them.
    PlayerSaveData ReadData() const;
    // Seconds until the next periodic save; negative when it is overdue.
    float TimeToSave() const;
    // Whether the store holds a record that loads (a saved health other than 0).
    bool HasRecord() const;

    PlayerEventHandler* Player() const { return m_Player.Get(); }

    // Items the local player carries (inventory, hotbar and equipment), counted by stack.
    static int CarriedItemCount(App& app);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    InventoryController* Inventory() const;
    void StopListening();

    Ref<PlayerEventHandler> m_Player;
    Ref<MouseLook> m_MouseLook;
};

} // namespace ew::game
