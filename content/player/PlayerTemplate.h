#pragma once
// The player object template "Player": one per player in a room, network-instantiated by its own
// device. The owner drives it in first person; every other device holds a remote copy that shows
// the third-person body with its name label and follows the owner's state stream.
//
//   Player             hub, network view, player manager, movement controller on a capsule,
//                      kinematic rigid body, ray-cast manager
//     Look Root        mouse look (switched on for the owner only), at eye height
//       Camera Root    where the world camera is attached on the local player
//         Held Items   the first-person tools and weapons (see content/weapons/HeldItems.h)
//     Body             the third-person model with its animator (remote copies only)
//       <armour>       one model per armour id, the underwear last
//       Hand Weapons   the weapon models the body holds
//       Name Label     the owner's nickname over the head
#include "engine/core/ObjectTemplates.h"

#include <memory>
#include <string>
#include <vector>

namespace ew {
class AnimatorController;
class SceneObject;
} // namespace ew

namespace ew::content {

inline constexpr const char* kPlayerTemplate = "Player";
// The physics layer of every player's capsule; the crosshair rays leave it out.
inline constexpr int kPlayerLayer = 8;
inline constexpr const char* kPlayerLayerName = "Player";

// Capsule and eye: the object's origin is at the feet.
inline constexpr float kPlayerHeight = 1.8f;
inline constexpr float kPlayerRadius = 0.35f;
inline constexpr float kPlayerEyeHeight = 1.6f;
// How much faster than a level jump's landing a fall must be to hurt, m/s.
inline constexpr float kFallSpeedAboveJump = 1.f;

// Names of the armour models in armour-id order; the last is the underwear.
std::vector<std::string> PlayerEquipmentNames();

// The body's animation: "Z", "X", "Crouch", "Jump", "Body_Vertical", "Weapon", "Fire", "Aim".
std::shared_ptr<const AnimatorController> PlayerAnimatorController();

// Builds the player's object tree under root (the template's builder).
void BuildPlayer(SceneObject& root);

} // namespace ew::content
