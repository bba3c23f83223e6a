#pragma once
// A creature on a flat yard with players to sense: a navigation mesh over a 100 m floor, players on
// their own physics layer, walls on another, and a creature with the brain, settings, navigation
// agent and an animation controller that has every parameter the actions set. Offline: the device
// owns everything, so the creature runs here.
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Core.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshService.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/AIEventHandler.h"
#include "game/core/AudioUtils.h"
#include "game/core/GameStatics.h"
#include "game/core/PlayerEventHandler.h"
#include "game/world/ai/AIAnimator.h"
#include "game/world/ai/AIBrain.h"
#include "game/world/ai/AISettings.h"
#include "game/world/ai/actions/Attack.h"
#include "game/world/ai/actions/Chase.h"
#include "game/world/ai/actions/Eat.h"
#include "game/world/ai/actions/FindFood.h"
#include "game/world/ai/actions/Flee.h"
#include "game/world/ai/actions/Patrol.h"
#include "testkit/TestDevice.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ew::aifixture {

inline constexpr int kPlayerLayer = 8;
inline constexpr int kWallLayer = 9;
// The attack state's length and the time of its bite.
inline constexpr float kBiteLength = 0.6f;
inline constexpr float kBiteAt = 0.3f;

inline std::shared_ptr<const AnimatorController> CreatureAnimation() {
    auto c = std::make_shared<AnimatorController>("Creature");
    c->AddBool(game::EntityAnimation::kWalk);
    c->AddBool(game::EntityAnimation::kRun);
    c->AddBool(game::EntityAnimation::kEat);
    c->AddTrigger(game::EntityAnimation::kAttack);
    c->AddTrigger(game::AIAnimator::kGetHitTrigger);
    c->AddState("Idle", 1.f, 0, true);
    c->AddState("Bite", kBiteLength, 0, false, "Idle");
    c->AddEvent("Bite", kBiteAt, game::AISettings::kDamageEvent);
    c->AddEvent("Bite", 0.f, game::AISettings::kAttackSoundsEvent);
    c->AddTriggerTransition(game::EntityAnimation::kAttack, "Bite");
    c->AddLayer("Hurt", 0.f);
    c->AddState("Flinch", 0.3f, 1, false);
    return c;
}

// The authored parts of one creature kind.
struct CreatureKind {
    game::ActionList actions;
    game::GoalList goals;
    std::shared_ptr<game::Action> fallback;
    float searchDelay = 0.1f;
    int viewRadius = 10;
    int viewAngle = 120;
    float hungerTime = 1000.f;
    float stoppingDistance = 1.f;
};

inline std::shared_ptr<game::Patrol> PatrolAround(int points = 4, int radius = 10) {
    auto patrol = std::make_shared<game::Patrol>();
    patrol->m_PointAmount = points;
    patrol->m_PointMaxRadius = radius;
    patrol->m_WaitTime = Vector2(1.f, 1.f);
    return patrol;
}

// A predator: it hunts players and patrols when it sees none.
inline CreatureKind Predator() {
    CreatureKind kind;
    kind.actions = {std::make_shared<game::Chase>(), std::make_shared<game::Attack>()};
    kind.goals = {std::make_shared<game::KillPlayer>()};
    kind.fallback = PatrolAround();
    return kind;
}

// A shy animal: it runs from players and eats when hungry.
inline CreatureKind Deer() {
    CreatureKind kind;
    auto food = std::make_shared<game::FindFood>();
    food->m_PointAmount = 3;
    food->m_PointMaxRadius = 6;
    auto eat = std::make_shared<game::Eat>();
    eat->m_EatTime = 1.f;
    kind.actions = {std::make_shared<game::Flee>(), food, eat};
    auto avoid = std::make_shared<game::AvoidPlayer>();
    avoid->m_PriorityRange = Vector2(0.f, 5.f);
    auto hunger = std::make_shared<game::SatisfyHunger>();
    hunger->m_PriorityRange = Vector2(0.f, 3.f);
    kind.goals = {avoid, hunger};
    kind.fallback = PatrolAround();
    return kind;
}

// Builds a creature on an object: hub, agent, animation, settings, brain.
inline game::AIBrain& MakeCreature(SceneObject& root, const CreatureKind& kind) {
    root.AddComponent<game::AIEventHandler>();
    auto& agent = root.AddComponent<NavMeshAgent>();
    agent.SetStoppingDistance(kind.stoppingDistance);
    agent.SetRadius(0.4f);
    root.AddComponent<Animator>(CreatureAnimation());
    root.AddComponent<game::AIAnimator>();
    auto& settings = root.AddComponent<game::AISettings>();
    settings.m_Detection.m_TargetSearchDelay = kind.searchDelay;
    settings.m_Detection.m_ViewRadius = kind.viewRadius;
    settings.m_Detection.m_ViewAngle = kind.viewAngle;
    settings.m_Detection.m_SpotMask = LayerBit(kPlayerLayer);
    settings.m_Detection.m_ObstacleMask = LayerBit(kWallLayer);
    settings.m_Vitals.m_HungerRegenerationTime = kind.hungerTime;
    auto& brain = root.AddComponent<game::AIBrain>();
    brain.m_AvailableActions = kind.actions;
    brain.m_AvailableGoals = kind.goals;
    brain.m_Fallback = kind.fallback;
    brain.m_MinGoalPriorityCheckInterval = 0.2f;
    brain.m_MinPlanInterval = 0.2f;
    return brain;
}

inline NavMeshGeometry Floor(float half = 50.f) {
    NavMeshGeometry g;
    int a = g.AddVertex({-half, 0.f, -half}), b = g.AddVertex({half, 0.f, -half});
    int c = g.AddVertex({-half, 0.f, half}), d = g.AddVertex({half, 0.f, half});
    g.AddTriangle(a, c, b);
    g.AddTriangle(b, c, d);
    return g;
}

struct AIYard : testkit::TestDevice {
    AIYard() : TestDevice("yard") { NavMeshService::Of(app).Build(Floor()); }

    // A player standing at a point: its hub and a capsule-sized box on the player layer.
    SceneObject& Player(const Vector3& at, const std::string& name = "Player") {
        SceneObject& o = scene().CreateObject(name);
        o.SetLayer(kPlayerLayer);
        o.GetTransform().SetPosition(at);
        o.AddComponent<game::PlayerEventHandler>();
        auto& box = o.AddComponent<BoxCollider>();
        box.SetCenter(Vector3(0.f, 0.9f, 0.f));
        box.SetSize(Vector3(0.6f, 1.8f, 0.6f));
        return o;
    }
    // A wall that blocks sight.
    SceneObject& Wall(const Vector3& center, const Vector3& size) {
        SceneObject& o = scene().CreateObject("Wall");
        o.SetLayer(kWallLayer);
        o.GetTransform().SetPosition(center);
        o.AddComponent<BoxCollider>().SetSize(size);
        return o;
    }
    // A creature at a point, facing +z.
    game::AIBrain& Creature(const CreatureKind& kind, const Vector3& at = Vector3(0.f), const std::string& name = "Wolf") {
        SceneObject& o = scene().CreateObject(name);
        o.GetTransform().SetPosition(at);
        return MakeCreature(o, kind);
    }
    static game::AISettings& SettingsOf(game::AIBrain& brain) { return *brain.GetComponent<game::AISettings>(); }
    static std::vector<std::string> QueueOf(const game::AIBrain& brain) {
        std::vector<std::string> names;
        for (const auto& a : brain.GetActionQueue()) names.emplace_back(a->Name());
        return names;
    }
    void Seconds(float s) { Frame(static_cast<int>(s / kFrame + 0.5f)); }
};

} // namespace ew::aifixture

namespace ew::aifixture {

// Runs frames until the condition holds or the time is up; true when it held.
template <typename Condition>
bool FramesUntil(testkit::TestDevice& device, float seconds, Condition&& condition) {
    for (int i = 0; i < static_cast<int>(seconds / testkit::TestDevice::kFrame); ++i) {
        if (condition()) return true;
        device.Frame();
    }
    return condition();
}

inline float FlatDistance(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

} // namespace ew::aifixture
