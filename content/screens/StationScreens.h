#pragma once
// The station windows of the inventory screen: the loot window's opener, the campfire and furnace
// windows ("CampfireWindow", "FurnaceWindow": "Input", "Fuel" and "Output" places, a progress bar
// and the flames) and the anvil window ("AnvilWindow": "Input" and "Result" places, the list of
// what a repair needs, a progress bar and the "RepairButton").
namespace ew {
class Scene;
class SceneObject;
} // namespace ew

namespace ew::game {
class ItemContainer;
}

namespace ew::content {

// Built into the inventory screen's root before its controllers wake; `loot` is its loot container.
void BuildStationScreens(Scene& scene, SceneObject& root, game::ItemContainer& loot);

} // namespace ew::content
