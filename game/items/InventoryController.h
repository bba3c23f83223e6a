#pragma once
// The local player's items: the inventory grid, the hotbar and the equipment places, each a list of
// holders shown by the item container of the same name. It owns the inventory state that opens and
// closes every screen (changed only through SetState), adds, counts, removes and drops items, wears
// armour down when the player is hurt and empties the collections when the player dies.
//
// Add it after the interface is built: it sets the containers up when it is created.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/MathTypes.h"
#include "game/core/Events.h"
#include "game/core/ET.h"
#include "game/core/HealthEventData.h"
#include "game/items/ItemDatabase.h"
#include "game/items/ItemHolder.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ew {
class App;
class Button;
class Camera;
class Scene;
class SceneObject;
} // namespace ew

namespace ew::game {

class Anvil;
class GUIController;
class ItemContainer;
class LootObject;
class PlayerEventHandler;
class SavableItem;
class Slot;
class SmeltingStation;
struct CraftData;

class InventoryController : public Component {
public:
    Value<ET::InventoryState> State{ET::InventoryState::Closed};
    // The only way to change State; always approves.
    Attempt<ET::InventoryState> SetState;
    // Tried by the stations; their windows are the tryers.
    Attempt<Ref<SmeltingStation>> OpenFurnace;
    Attempt<Ref<SmeltingStation>> OpenCampfire;
    Attempt<Ref<LootObject>> OpenLootContainer;
    Attempt<Ref<Anvil>> OpenAnvil;
    Attempt<std::shared_ptr<CraftData>> CraftItem;
    // Sent by the equipment panel whenever an equipment holder changes.
    Message<ItemHolder&> EquipmentChanged;

    // Authored.
    std::shared_ptr<const ItemDatabase> m_ItemDatabase;
    int m_InventorySize = 24;
    int m_HotbarSize = 6;
    std::vector<std::string> m_EquipmentList; // names of the equipment containers, one place each
    Vector3 m_DropOffset{0.f, 0.f, 0.8f};
    float m_DropAngularFactor = 150.f;
    float m_DropSpeed = 8.f;
    Ref<SceneObject> hotbar;
    Ref<Button> closeButton;
    Ref<Button> craftButton;
    Ref<SceneObject> controlButtons;
    // The camera items are thrown from; the scene's main camera when none is set.
    Ref<Camera> worldCamera;

    const ItemDatabase* Database() const { return m_ItemDatabase.get(); }
    bool IsClosed() const { return State.Get() == ET::InventoryState::Closed; }
    const ItemHolderList& GetInventoryHolders() const { return m_InventoryCollection; }
    const ItemHolderList& GetHotbarHolders() const { return m_HotbarCollection; }
    const ItemHolderList& GetEquipmentHolders() const { return m_EquipmentHolders; }
    PlayerEventHandler* Player() const { return m_Player.Get(); }

    // The inventory button: opens the player's own inventory when closed, closes any state otherwise.
    void InventoryAction();

    bool AddItemToCollection(int itemID, int amount, std::string_view collection, int& added);
    bool AddItemToCollection(std::string_view itemName, int amount, std::string_view collection, int& added);
    bool AddItemToCollection(int itemID, int amount, int slotId, std::string_view collection, int& added);

    // Items with that name in the "Inventory" container.
    int GetItemCount(std::string_view name) const;
    // Empties the slot, in any container, that holds exactly this instance.
    bool TryRemoveItem(const SavableItem& item);
    // Takes up to `amount` items with that name from the "Inventory" container, slot by slot.
    void RemoveItems(std::string_view itemName, int amount);
    // Empties every slot of the named container.
    void RemoveItemsFromCollection(std::string_view name);

    // Throws the item into the world as a pickup every player sees, and empties parentSlot's holder.
    // Refused for building pieces and items without a world object.
    bool Try_DropItem(const std::shared_ptr<SavableItem>& item, Slot* parentSlot);

    // The records of the three collections, and reading them back.
    std::string GetItemDataText() const;
    std::string GetHotbarDataText() const;
    std::string GetEquipDataText() const;
    void SetItemsFromText(std::string_view itemdatatext, std::string_view collection);
    // Puts the recorded pieces on and sets the player's defense to their sum.
    void SetEquipFromText(std::string_view itemdatatext);

    // Called by the game controller after each spawn with the local player.
    void SetPlayerListeners(PlayerEventHandler& player);

    // The scene's inventory controller, or none.
    static InventoryController* Find(const Scene& scene);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool TryChange_State(ET::InventoryState state);
    void OnChanged_PlayerHealth(const HealthEventData& data);
    void On_PlayerDeath();
    void On_CloseClicked();
    ItemContainer* FindCollection(std::string_view name) const;
    // The collection an add goes to, with the warning when there is none; resets `added`.
    ItemContainer* CollectionToAddTo(std::string_view collection, int& added) const;
    void StopPlayerListeners();

    Ref<PlayerEventHandler> m_Player;
    Ref<GUIController> m_Gui;
    std::vector<Ref<ItemContainer>> m_AllCollections;
    ItemHolderList m_InventoryCollection;
    ItemHolderList m_HotbarCollection;
    ItemHolderList m_EquipmentHolders;
    bool m_Created = false;
};

// Whether the active scene's inventory is closed; a scene without one counts as closed.
bool InventoryIsClosed(App& app);

} // namespace ew::game
