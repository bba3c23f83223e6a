/*
 * Gives a creature its eyes, settings and brain according to its kind. AddCreatureMind takes sight
 * from SensesOf, pace and damage from the caller and sounds from the voice, and writes them into
 * the settings. Author then fills the brain with actions, goals and a fallback patrol, and writes
 * the hunger time into the settings as well, so both components must exist before it runs.
 */
#include "content/creatures/CreatureMind.h"

#include "content/player/PlayerTemplate.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/physics/PhysicsLayers.h"
#include "game/world/ai/AIAnimator.h"
#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"
#include "game/world/ai/actions/Attack.h"
#include "game/world/ai/actions/Chase.h"
#include "game/world/ai/actions/Eat.h"
#include "game/world/ai/actions/FindFood.h"
#include "game/world/ai/actions/Flee.h"
#include "game/world/ai/actions/Patrol.h"

#include <memory>

namespace ew::content {
namespace {

// How far and how wide a kind sees, and where from.
struct Senses {
    int viewRadius;
    int viewAngle;
    float eyeHeight;
};

// A call now and then, not every second.
constexpr float kCallInterval = 9.f;

// Makes a new patrol on each call, so that no two brains share one patrol object and whatever
// state it keeps.
std::shared_ptr<game::Patrol> Wander(int points, int radius, const CreatureVoice& voice) {
    auto patrol = std::make_shared<game::Patrol>();
    patrol->m_Audio = voice.call;
    patrol->m_AudioPlayInterval = kCallInterval;
    patrol->m_PointAmount = points;
    patrol->m_PointMaxRadius = radius;
    patrol->m_PointSequence = game::ET::PointOrder::Random;
    patrol->m_WaitTime = Vector2(4.f, 12.f);
    return patrol;
}

// Grazers keep clear of people and eat now and then; hunters go for the nearest player.
void Author(game::AIBrain& brain, game::AISettings& settings, CreatureKind kind, const CreatureVoice& voice) {
    switch (kind) {
    case CreatureKind::Grazer: {
        auto flee = std::make_shared<game::Flee>();
        flee->m_MinFleeDistance = 7.f;
        flee->m_ScreamAudio = voice.cry;
        auto food = std::make_shared<game::FindFood>();
        food->m_PointAmount = 3;
        food->m_PointMaxRadius = 8;
        auto eat = std::make_shared<game::Eat>();
        eat->m_EatTime = 6.f;
        brain.m_AvailableActions = {flee, food, eat};
        auto avoid = std::make_shared<game::AvoidPlayer>();
        // Avoiding people can reach a priority of 6 and hunger only 3, so the ceiling for keeping
        // clear is twice that for eating. Keep this order when tuning either range.
        avoid->m_PriorityRange = Vector2(0.f, 6.f);
        auto hunger = std::make_shared<game::SatisfyHunger>();
        hunger->m_PriorityRange = Vector2(0.f, 3.f);
        brain.m_AvailableGoals = {avoid, hunger};
        brain.m_Fallback = Wander(4, 15, voice);
        settings.m_Vitals.m_HungerRegenerationTime = 40.f;
        break;
    }
    case CreatureKind::Predator:
    case CreatureKind::Cannibal: {
        auto attack = std::make_shared<game::Attack>();
        // The distances are tied together: the hunters' agents stop at 1.3 (wolf) or 1.2
        // (cannibal), below this 1.8, which in turn is below the 2.2 set as the settings' maximum
        // attack distance. A stopping distance above 1.8 could leave a hunter standing too far off
        // to attack.
        attack->m_MinAttackDistance = 1.8f;
        attack->m_AttackInterval = kind == CreatureKind::Predator ? 0.9f : 1.1f;
        auto chase = std::make_shared<game::Chase>();
        chase->m_InitialScreamAudio = voice.cry;
        chase->m_ScreamingAudio = voice.snarl;
        // Hunters get neither the food actions nor the hunger goal; killing a player is their one
        // goal, and the patrol fills the rest of their time.
        brain.m_AvailableActions = {chase, attack};
        auto kill = std::make_shared<game::KillPlayer>();
        kill->m_PriorityRange = Vector2(0.f, 10.f);
        brain.m_AvailableGoals = {kill};
        brain.m_Fallback = Wander(4, kind == CreatureKind::Predator ? 20 : 12, voice);
        settings.m_Vitals.m_HungerRegenerationTime = 1e9f; // hunts, never grazes
        break;
    }
    }
}

Senses SensesOf(CreatureKind kind) {
    switch (kind) {
    case CreatureKind::Grazer: return {12, 220, 1.1f};
    case CreatureKind::Predator: return {14, 150, 0.7f};
    case CreatureKind::Cannibal: return {16, 120, 1.6f};
    }
    // Reached only by a value outside the three named kinds, which an enum can still hold after a
    // cast.
    return {10, 120, 1.f};
}

} // namespace

CreatureMind AddCreatureMind(SceneObject& root, CreatureKind kind, const CreaturePace& pace, const CreatureVoice& voice) {
    const Senses senses = SensesOf(kind);
    SceneObject& eyes = root.GetScene().CreateObject("Eyes", &root);
    eyes.GetTransform().SetLocalPosition(Vector3(0.f, senses.eyeHeight, 0.f));

    root.AddComponent<game::AIAnimator>();
    auto& settings = root.AddComponent<game::AISettings>();
    settings.m_Movement.m_WalkSpeed = pace.walkSpeed;
    settings.m_Movement.m_RunSpeed = pace.runSpeed;
    settings.m_Detection.m_TargetSearchDelay = 0.4f;
    settings.m_Detection.m_Eyes = Ref<SceneObject>(eyes);
    settings.m_Detection.m_ViewRadius = senses.viewRadius;
    settings.m_Detection.m_ViewAngle = senses.viewAngle;
    settings.m_Detection.m_SpotMask = LayerBit(kPlayerLayer);
    // The ground and the rocks hide a player; other creatures and players do not.
    settings.m_Detection.m_ObstacleMask = LayerBit(0);
    settings.m_HitDamage = pace.hitDamage;
    settings.m_MaxAttackDistance = 2.2f;
    // Looks up the source already on the root, so the caller must add the AudioSource before
    // calling this function, as BuildCreature does.
    settings.m_AudioSource = Ref<AudioSource>(root.GetComponent<AudioSource>());
    settings.m_AttackSounds = voice.snarl;
    settings.m_HitSounds = voice.bite;

    auto& brain = root.AddComponent<game::AIBrain>();
    Author(brain, settings, kind, voice);
    // BuildCreature passes these two to the death handler as parts to disable. The AIAnimator
    // added above is not among them.
    return CreatureMind{{Ref<Component>(brain), Ref<Component>(settings)}};
}

} // namespace ew::content
