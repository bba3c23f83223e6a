#pragma once
// The brain of a creature of each kind: its goals, its actions and their fallback, its senses,
// pace and bite. Grazers avoid players and eat; predators and cannibals hunt players; all patrol
// when nothing else is to be done.
#include "content/creatures/CreatureTemplates.h"
#include "content/creatures/CreatureVoice.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <vector>

namespace ew::content {

struct CreaturePace {
    float walkSpeed = 1.5f;
    float runSpeed = 5.f;
    float hitDamage = 0.f;
};

struct CreatureMind {
    // The parts that run on the owner's device only (brain and settings).
    std::vector<Ref<Component>> ownerOnly;
};

CreatureMind AddCreatureMind(SceneObject& root, CreatureKind kind, const CreaturePace& pace, const CreatureVoice& voice);

} // namespace ew::content
