#pragma once
// The windows of the inventory screen that show a shared container or a station: the loot window,
// the campfire and furnace windows and the anvil window. Each is the tryer of its opening attempt
// (see StationWindowOpener) and lets the station go, saving its contents, when the inventory closes.
#include "game/core/Value.h"
#include "game/items/StationWindowOpener.h"
#include "game/stations/Anvil.h"
#include "game/stations/LootObject.h"
#include "game/stations/SmeltingStation.h"

#include <string>

namespace ew {
class Button;
class Image;
class Text;
} // namespace ew

namespace ew::game {

class LootContainerOpener : public StationWindowOpener<LootObject> {
public:
    LootObject* CurLootObject() const { return CurrentStation(); }

protected:
    Attempt<Ref<LootObject>>& OpeningAttempt(InventoryController& inventory) const override {
        return inventory.OpenLootContainer;
    }
    ET::InventoryState WindowState() const override { return ET::InventoryState::Loot; }
    ItemHolderList HoldersOf(LootObject& station) const override { return station.ItemHolders; }
    void OnStationClosed(LootObject& station) override { station.SaveContents(); }
};

// Its container (m_ItemContainer) shows the result slots; "Input" and "Fuel" below it the others.
class SmeltingStationGUI : public StationWindowOpener<SmeltingStation> {
public:
    Value<bool> IsBurning{false};
    SmeltingStationType m_Type = SmeltingStationType::Campfire;
    Ref<Image> m_ProgressBar;

    ItemContainer* InputContainer() const { return m_Input.Get(); }
    ItemContainer* FuelContainer() const { return m_Fuel.Get(); }

protected:
    void Awake() override;
    Attempt<Ref<SmeltingStation>>& OpeningAttempt(InventoryController& inventory) const override;
    ET::InventoryState WindowState() const override;
    ItemHolderList HoldersOf(SmeltingStation& station) const override { return station.LootSlots; }
    void OnStationOpened(SmeltingStation& station) override;
    void OnStationClosed(SmeltingStation& station) override;

private:
    void OnChanged_StationBurning();
    void OnChanged_StationProgress();

    Ref<ItemContainer> m_Input;
    Ref<ItemContainer> m_Fuel;
};

// The flames of a station window: shown while the open station burns.
class FlamesIcon : public Component {
public:
    Ref<SmeltingStationGUI> m_Screen;
    Ref<Image> m_Image;

protected:
    void Start() override;

private:
    void Show(bool loop);
    void OnChanged_Burning();
    void OnChanged_InventoryState();

    Ref<InventoryController> m_Inventory;
};

// Its container (m_ItemContainer) is the "Input" place; "Result" below it shows the repaired item.
class AnvilGUI : public StationWindowOpener<Anvil> {
public:
    Ref<Text> m_RequiredItemsText;
    Color m_HasEnoughColor{1.f, 0.92f, 0.016f, 1.f};
    Color m_NotEnoughColor{1.f, 0.f, 0.f, 1.f};
    Ref<Image> m_ProgressBar;
    Ref<Button> m_RepairButton;

    const std::string& EnoughHex() const { return m_EnoughHex; }
    const std::string& NotEnoughHex() const { return m_NotEnoughHex; }
    // The requirements list for the anvil shown now.
    std::string RequirementsText() const;

protected:
    void Awake() override;
    void Start() override;
    Attempt<Ref<Anvil>>& OpeningAttempt(InventoryController& inventory) const override { return inventory.OpenAnvil; }
    ET::InventoryState WindowState() const override { return ET::InventoryState::Anvil; }
    ItemHolderList HoldersOf(Anvil& anvil) const override { return {anvil.InputHolder}; }
    void OnStationOpened(Anvil& anvil) override;
    void OnStationClosed(Anvil& anvil) override;

private:
    void Redraw();
    void On_InventorySlotRefreshed(Slot& slot);
    void OnChanged_Progress();

    Ref<ItemContainer> m_ResultContainer;
    std::string m_EnoughHex;
    std::string m_NotEnoughHex;
};

} // namespace ew::game
