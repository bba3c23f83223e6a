#pragma once
// The island's creatures, network-instantiated by the groups as "Animals/" + name: deer and boar
// that graze and run from people, wolves that hunt them, and cannibals. Each carries its hub,
// brain and senses, a navigation agent that walks round the others, vitals and death, a model the
// desktop client draws and the stream that shows it on the devices that do not own it.
#include <memory>

namespace ew {
class App;
class AnimatorController;
class SceneObject;
} // namespace ew

namespace ew::content {

inline constexpr const char* kDeerName = "Deer";
inline constexpr const char* kBoarName = "Boar";
inline constexpr const char* kWolfName = "Wolf";
inline constexpr const char* kCannibalName = "Cannibal";
// The physics layer of creatures' bodies, and its name.
inline constexpr int kCreatureLayer = 10;
inline constexpr const char* kCreatureLayerName = "Creature";

// Registers the four templates and names the creature layer. Safe to call again.
void RegisterCreatureTemplates(App& app);

// Their shared animation: bools "Walk", "Run", "Eat", triggers "Attack", "Get Hit", "Die", each on a
// layer of its own; the attack plays "PlayAttackSounds" and then "OnAnimationDamage".
std::shared_ptr<const AnimatorController> CreatureAnimatorController();

enum class CreatureKind { Grazer, Predator, Cannibal };
// Builds one creature of a kind on a template's root; the builders of the four templates.
void BuildCreature(SceneObject& root, CreatureKind kind, const char* name);

} // namespace ew::content
