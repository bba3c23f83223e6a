#pragma once
// What a placed storage box, campfire, furnace or anvil carries besides its piece: the shared
// container or station, and for the fires their flames, light, embers and crackle.
namespace ew {
class SceneObject;
}

namespace ew::content {

void AddStorageBox(SceneObject& root);
void AddCampfire(SceneObject& root);
void AddFurnace(SceneObject& root);
void AddAnvil(SceneObject& root);

} // namespace ew::content
