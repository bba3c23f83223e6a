#pragma once
// The shop window of the game: offers items of the item database for coins. Opening it closes the
// inventory, locks the look and hides the on-screen controls; buying checks the coins, puts the
// items into the inventory, charges, saves the player and reports the gain in the message list.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace ew {
class Button;
class SceneObject;
class Window;
} // namespace ew

namespace ew::game {

class BuyWindow;
class MessageManager;
class MoneyManager;
class MouseLook;
class PurchaseSlot;
class PurchasesList;
class PurchasesMenu;

// Texts of a purchase, as the player sees them.
inline constexpr const char* kShopErrorTitle = "ERROR";
inline constexpr const char* kInventoryFullText = "Inventory is full!";
inline constexpr const char* kNoRoomForAllText = "Not enough room in the inventory!";
inline constexpr const char* kShopCollection = "Inventory";

class PurchasesManager : public Component {
public:
    Ref<ew::Window> window;
    Ref<MoneyManager> moneyManager;
    Ref<PurchasesList> m_PurchasesList;
    Ref<PurchasesMenu> m_PurchasesMenu;
    Ref<BuyWindow> m_BuyWindow;
    Ref<MessageManager> message;
    // The player save (a component that implements PlayerSaveLink); handed over with the player.
    Ref<Component> playerSave;
    Ref<Button> craftingButton;
    Ref<Button> inventoryButton;
    Ref<SceneObject> controlButtons;
    // The local player's look; handed over at every spawn.
    Ref<MouseLook> mouseLook;
    Ref<Button> closeButton;
    bool active = false;

    void Open();
    void Close();
    void SelectItem(PurchaseSlot& slot);
    void BuyItem(PurchaseSlot& slot);

    // How many items one purchase of the offer gives.
    static int AmountOf(const PurchaseSlot& slot);
    // The line the message list shows for items bought.
    static std::string GatheredLine(const std::string& itemName, int added);

protected:
    void OnDestroy() override;

private:
    void ShowError(const char* text);
    void SavePlayer();
};

} // namespace ew::game
