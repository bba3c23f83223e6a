#pragma once
// What players hold: a first-person object for every tool and weapon of the item database, the
// third-person models the body shows in its hand, and the projectiles bows and spears launch.
//
//   Player
//     FPManager, WeaponManager            on the player's root
//     Look Root / Camera Root / Held Items
//       <item name>                       one first-person object per item kind (off until drawn)
//         Model                           its look, moved by the held-item pose
//     Body / Hand Weapons
//       <weapon kind>                     one third-person model per weapon id
#include <string>
#include <vector>

namespace ew {
class App;
class SceneObject;
} // namespace ew

namespace ew::game {
class PlayerManager;
}

namespace ew::content {

inline constexpr const char* kArrowTemplate = "Arrow";
// The field of view of the map's camera: the view the hands ease back to after aiming.
inline constexpr float kNormalFieldOfView = 60.f;

// The item names that have a first-person object, in weapon-id order where they have a
// third-person model.
std::vector<std::string> HeldItemNames();

// The hands of the player template: first-person objects under the camera root, the models in the
// body's hand, and the managers on the root.
void BuildHeldItems(SceneObject& root, SceneObject& cameraRoot, SceneObject& body, game::PlayerManager& manager);

// "Pickups/Arrow", "Pickups/Wooden Spear" and "Pickups/Stone Spear".
void RegisterProjectileTemplates(App& app);

} // namespace ew::content
