#pragma once
// The inventory screen of the map scene: the interface root with the player's inventory grid, the
// hotbar, the four equipment places, the loot window, the item panel, the close and craft buttons,
// the crafting screen, the group of on-screen control buttons and the message list, and the
// controllers that drive them. Everything
// is found by name: "Inventory", "Hotbar", "Headgear", "Torso", "Legwear", "Footwear", "Loot"
// (containers), "InventoryWindow", "LootWindow", "CloseButton", "CraftButton", "ControlButtons",
// "HotbarPanel", "EquipmentPanel", "MessageList". The player starts with the starting item and a
// torch in the hotbar.
#include "engine/core/ObjectTemplates.h"
#include "engine/math/MathTypes.h"
#include "game/core/ET.h"
#include "game/items/ItemDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace ew {
class Button;
class Scene;
class SceneObject;
} // namespace ew

namespace ew::game {
class CharacterEquipment;
class CraftingGUI;
class GUIController;
class Hotbar;
class InventoryController;
class ItemContainer;
class ItemDragHandler;
class ItemInspector;
class MessageDisplayer;
class Window;
} // namespace ew::game

namespace ew::content {

struct InventoryScreen {
    SceneObject* root = nullptr;
    game::GUIController* gui = nullptr;
    game::InventoryController* inventory = nullptr;
    game::ItemDragHandler* dragHandler = nullptr;
    game::MessageDisplayer* messages = nullptr;
    game::Hotbar* hotbar = nullptr;
    game::CharacterEquipment* characterEquipment = nullptr;
    game::ItemInspector* itemInspector = nullptr;
    game::CraftingGUI* crafting = nullptr;
};

// The sprite of the hotbar's selection frame: drawn as a slot's frame, in the frame's colour.
inline constexpr const char* kHotbarFrameSprite = "UI/SelectedSlot";

// The equipment places, in the order of the equipment record.
std::vector<std::string> EquipmentContainerNames();

// One slot: background (takes the pointer), icon, stack count and durability bar.
ObjectTemplate SlotTemplate();
// One line of the message list.
ObjectTemplate MessageLineTemplate();

// Pieces of the screen for the windows that live in it (the stations' windows).
game::ItemContainer& BuildSlotContainer(Scene& scene, const std::string& name, SceneObject& parent, Vector2 position,
                                        int count, int columns);
// A window with a panel ("Content" below it) that opens while the inventory is in `state`.
game::Window& BuildStateWindow(Scene& scene, const std::string& name, SceneObject& parent, Vector2 position,
                               Vector2 size, game::ET::InventoryState state);
Button& BuildTextButton(Scene& scene, const std::string& name, const std::string& label, SceneObject& parent,
                        Vector2 position, Vector2 size);

// Builds the screen as a new root of the scene. Call it last when building the map scene's
// interface, or from the scene builder: the inventory controller sets the containers up as it wakes.
InventoryScreen BuildInventoryScreen(Scene& scene, std::shared_ptr<const game::ItemDatabase> itemDatabase);

} // namespace ew::content
