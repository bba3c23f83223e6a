#pragma once
// The crafting screen of the map scene, opened with the inventory's craft button: the category
// menu along the top, the recipe list on the left, the recipe panel in the middle and the queue on
// the right, with its own close and inventory buttons. The queue is the window's second child, not
// part of its content: it fades with the window but stays awake, so orders go on crafting while
// the screen is closed.
#include <string>
#include <vector>

namespace ew {
class Button;
class SceneObject;
} // namespace ew

namespace ew::game {
class CraftingGUI;
class CraftingList;
class CraftingMenu;
class CraftingQueue;
class ItemContainer;
class RecipeInspector;
} // namespace ew::game

namespace ew::content {

// Object names, for bots and tests that press them.
inline constexpr const char* kCraftingWindowName = "CraftingWindow";
inline constexpr const char* kCraftingCloseButtonName = "CraftingCloseButton";
inline constexpr const char* kCraftingInventoryButtonName = "CraftingInventoryButton";
inline constexpr const char* kCraftStartButtonName = "CraftStartButton";
inline constexpr const char* kCraftPlusButtonName = "CraftPlusButton";
inline constexpr const char* kCraftMinusButtonName = "CraftMinusButton";
inline constexpr const char* kCraftingQueueName = "CraftingQueue";
inline constexpr const char* kQueueCancelButtonName = "Cancel";

// The menu's buttons: a name and the item categories it shows, in the order they are laid out.
struct CraftingCategoryEntry {
    std::string name;
    std::vector<std::string> itemCategories;
};
std::vector<CraftingCategoryEntry> CraftingCategoryEntries();
// The button object of a menu category: "Tools" -> "Category Tools".
std::string CraftingCategoryButtonName(const std::string& category);

struct CraftingScreen {
    game::CraftingGUI* gui = nullptr;
    game::CraftingMenu* menu = nullptr;
    game::CraftingList* list = nullptr;
    game::RecipeInspector* inspector = nullptr;
    game::CraftingQueue* queue = nullptr;
};

// Builds the screen under the interface root (before the root wakes) and binds craftButton to it.
CraftingScreen BuildCraftingScreen(SceneObject& root, game::ItemContainer& inventory, Button& craftButton,
                                   SceneObject& controlButtons);

} // namespace ew::content
