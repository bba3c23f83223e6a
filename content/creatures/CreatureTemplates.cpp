/*
 * Registers a builder for each creature name, and each builder assembles a creature on the root it
 * is given. The name picks the body's numbers and the voice, while the kind picks the behaviour
 * through AddCreatureMind. Collider, agent, vitals and brain sit on the root, and the drawn model
 * on a child. One animator links the parts: vitals, pose, stream and death handler all refer to
 * it. The build order matters, because later parts take references to earlier ones.
 */
#include "content/creatures/CreatureTemplates.h"

#include "content/creatures/CreatureMind.h"
#include "content/creatures/CreaturePose.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "game/core/AIEventHandler.h"
#include "game/player/AnimalVitals.h"
#include "game/player/EntityDeathHandler.h"
#include "game/player/HitBox.h"
#include "game/world/ai/AISettings.h"
#include "game/world/creatures/CreatureStream.h"
#include "game/world/groups/AIGroup.h"
#include "net/client/NetworkView.h"

#include <string>

namespace ew::content {
namespace {

// What tells one creature from another: its model and body, its pace and its bite.
struct Body {
    const char* model;
    Vector3 size;      // of the hit box, standing on the ground
    float radius;      // of the navigation agent
    float height;
    float walkSpeed;
    float runSpeed;
    float health;
    float hitDamage;
    // Hunters stop short of their target, close enough to bite.
    float stoppingDistance;
};

Body BodyOf(const char* name) {
    // Made a std::string so that the comparisons below look at the text; two const char pointers
    // would compare addresses.
    const std::string n = name;
    if (n == kDeerName) return {"Models/Creature/Deer", {0.5f, 1.3f, 1.5f}, 0.45f, 1.6f, 1.6f, 7.f, 60.f, 0.f, 0.3f};
    if (n == kBoarName) return {"Models/Creature/Boar", {0.55f, 0.8f, 1.2f}, 0.45f, 0.9f, 1.4f, 5.5f, 80.f, 0.f, 0.3f};
    if (n == kWolfName) return {"Models/Creature/Wolf", {0.45f, 0.85f, 1.3f}, 0.4f, 0.9f, 2.f, 6.5f, 90.f, 15.f, 1.3f};
    // Any name not matched above gets the cannibal's body, so a new creature needs its own line
    // here.
    return {"Models/Creature/Cannibal", {0.55f, 1.8f, 0.4f}, 0.35f, 1.8f, 1.5f, 5.f, 100.f, 20.f, 1.2f};
}

} // namespace

// The layer and state names are a contract with CreaturePose, which looks them up as plain
// strings. Renaming one here still compiles, but the pose no longer finds it. Each call builds a
// new controller.
std::shared_ptr<const AnimatorController> CreatureAnimatorController() {
    auto c = std::make_shared<AnimatorController>("Creature");
    c->AddBool("Walk");
    c->AddBool("Run");
    c->AddBool("Eat");
    c->AddTrigger("Attack");
    c->AddTrigger(game::EntityVitals::kGetHitTrigger);
    c->AddFloat(game::EntityVitals::kGetHitAmountParameter);
    c->AddTrigger(game::EntityDeathHandler::kDieTrigger);

    // One bool per layer: a layer's transitions cannot ask for two at once. The hurt flinch
    // weighs layer 1, the actions.
    c->AddState("Still", 1.f, 0, true);
    c->AddState("Walking", 1.f, 0, true);
    c->AddTransition("Walk", AnimatorCondition::If, 0.f, "Walking");
    c->AddTransition("Walk", AnimatorCondition::IfNot, 0.f, "Still");
    // This must stay the first AddLayer call: the flinch counts on the actions being layer 1, and
    // adding Run or Eat earlier would shift the number.
    const int action = c->AddLayer("Action", 1.f);
    c->AddState("Ready", 1.f, action, true);
    c->AddState("Attack", 0.7f, action, false, "Ready");
    c->AddEvent("Attack", 0.15f, game::AISettings::kAttackSoundsEvent);
    c->AddEvent("Attack", 0.35f, game::AISettings::kDamageEvent);
    c->AddState("Hit", 0.3f, action, false, "Ready");
    // Unlike Attack and Hit, Dead names no state to go on to, so the creature does not slip back
    // to Ready after dying.
    c->AddState("Dead", 1.f, action, false);
    c->AddTriggerTransition("Attack", "Attack");
    c->AddTriggerTransition(game::EntityVitals::kGetHitTrigger, "Hit");
    c->AddTriggerTransition(game::EntityDeathHandler::kDieTrigger, "Dead");
    const int run = c->AddLayer("Run", 1.f);
    c->AddState("Steady", 1.f, run, true);
    c->AddState("Running", 1.f, run, true);
    c->AddTransition("Run", AnimatorCondition::If, 0.f, "Running");
    c->AddTransition("Run", AnimatorCondition::IfNot, 0.f, "Steady");
    const int eat = c->AddLayer("Eat", 1.f);
    c->AddState("Looking", 1.f, eat, true);
    c->AddState("Grazing", 1.f, eat, true);
    c->AddTransition("Eat", AnimatorCondition::If, 0.f, "Grazing");
    c->AddTransition("Eat", AnimatorCondition::IfNot, 0.f, "Looking");
    return c;
}

void BuildCreature(SceneObject& root, CreatureKind kind, const char* name) {
    const Body body = BodyOf(name);
    root.SetLayer(kCreatureLayer);
    auto& hub = root.AddComponent<game::AIEventHandler>();
    auto& view = root.AddComponent<net::NetworkView>();
    auto& animator = root.AddComponent<Animator>(CreatureAnimatorController());
    // Must come before AddCreatureMind, which looks for an AudioSource on the root. Vitals and the
    // death handler share this same source.
    auto& voice = root.AddComponent<AudioSource>();
    voice.SetSpatial(true);
    voice.SetMinDistance(2.f);
    voice.SetMaxDistance(40.f);

    auto& agent = root.AddComponent<NavMeshAgent>();
    agent.SetRadius(body.radius);
    agent.SetHeight(body.height);
    agent.SetSpeed(body.walkSpeed);
    agent.SetAcceleration(12.f);
    agent.SetAngularSpeed(360.f);
    agent.SetStoppingDistance(body.stoppingDistance);
    agent.SetAvoidance(true);

    auto& box = root.AddComponent<BoxCollider>();
    box.SetSize(body.size);
    // Raising the centre by half the height puts the box's underside at the root's origin: a deer
    // 1.3 high gets its centre at 0.65.
    box.SetCenter(Vector3(0.f, body.size.y * 0.5f, 0.f));
    root.AddComponent<game::HitBox>().m_Collider = Ref<Collider>(box);
    auto& vitals = root.AddComponent<game::AnimalVitals>();
    vitals.m_Animator = Ref<Animator>(animator);
    vitals.m_AudioSource = Ref<AudioSource>(voice);
    vitals.m_MaxHealth = body.health;
    // Current health starts equal to the maximum set just above, so the creature begins unhurt.
    // Change the two together.
    hub.Health.SetAndDontUpdate(body.health);

    // The model needs an object of its own because CreaturePose overwrites the local position and
    // rotation of whatever it sits on. On the root, it would undo the agent's movement and tip the
    // collider over.
    SceneObject& model = root.GetScene().CreateObject("Model", &root);
    model.AddComponent<Renderer>(body.model);
    model.AddComponent<CreaturePose>().m_Animator = Ref<Animator>(animator);

    const CreatureVoice sounds = MakeCreatureVoice(root.GetApp(), name);
    vitals.m_HurtAudio = sounds.hurt;
    CreatureMind mind = AddCreatureMind(root, kind, {body.walkSpeed, body.runSpeed, body.hitDamage}, sounds);

    auto& stream = root.AddComponent<game::CreatureStream>();
    stream.m_Animator = Ref<Animator>(animator);
    view.AddObserved(stream);

    auto& death = root.AddComponent<game::EntityDeathHandler>();
    death.m_AudioSource = Ref<AudioSource>(voice);
    death.m_DeathAudio = sounds.death;
    death.m_EnableDeathAnim = true;
    death.m_Animator = Ref<Animator>(animator);
    // On death the brain, settings, agent and box collider are to be switched off. The animator
    // and the pose are left out of the lists, so the body can still be seen falling on its side.
    death.m_BehavioursToDisable = mind.ownerOnly;
    death.m_BehavioursToDisable.push_back(Ref<Component>(agent));
    death.m_CollidersToDisable = {Ref<Collider>(box)};
}

void RegisterCreatureTemplates(App& app) {
    struct Entry { const char* name; CreatureKind kind; };
    for (const Entry e : {Entry{kDeerName, CreatureKind::Grazer}, Entry{kBoarName, CreatureKind::Grazer},
                          Entry{kWolfName, CreatureKind::Predator}, Entry{kCannibalName, CreatureKind::Cannibal}})
        app.Templates().Register(std::string(game::AIGroup::kTemplateFolder) + e.name,
                                 [e](SceneObject& root) { BuildCreature(root, e.kind, e.name); });
    PhysicsWorld::Of(app).Layers().SetName(kCreatureLayer, kCreatureLayerName);
}

} // namespace ew::content
