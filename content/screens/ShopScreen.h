#pragma once
// The item shop of the map scene: a "Shop" button among the on-screen controls opens a window with
// the coin balance, the category buttons at the left and the offers of the selected category; an
// offer asks for confirmation before it is bought. Also the coin balance in the menu's top bar.
#include "game/items/ItemDatabase.h"

#include <memory>

namespace ew {
class SceneObject;
}

namespace ew::game {
class PurchasesManager;
}

namespace ew::content {

struct InventoryScreen;

// Object names, for bots and tests that press them.
inline constexpr const char* kShopButtonName = "Shop Button";
inline constexpr const char* kShopWindowName = "ShopWindow";
inline constexpr const char* kShopCoinsName = "Shop Coins";
inline constexpr const char* kShopOffersName = "Shop Offers";
inline constexpr const char* kShopYesName = "Shop Yes";
inline constexpr const char* kShopNoName = "Shop No";
inline constexpr const char* kShopInventoryButtonName = "Shop Inventory Button";
inline constexpr const char* kMenuCoinsName = "Menu Coins";

// Builds the shop over the inventory screen's interface (its close, craft and control buttons).
game::PurchasesManager& BuildShopScreen(const InventoryScreen& screen, std::shared_ptr<const game::ItemDatabase> items);

// The balance at the right of the menu's top bar; the wallet itself lives on `menuRoot`, which is
// always awake.
void BuildMenuWallet(SceneObject& menuRoot, SceneObject& topPanel);

} // namespace ew::content
