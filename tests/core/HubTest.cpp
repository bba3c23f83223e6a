/*
 * Checks the player, AI and entity event hubs together with what hangs on them: start values,
 * requests that a tryer answers and listeners hear, activities that refuse to start without a
 * tryer, the lookup of a hub up the object hierarchy, and the record built from a ray-cast hit.
 * HubFixture gives a test a fresh player hub on its own device, while tests that need a hierarchy
 * or a second device build it locally. Hubs and behaviours are real components in a device's
 * scene, so ownership and destruction take part in the results.
 */
#include "game/core/AIEventHandler.h"
#include "game/core/EntityBehaviour.h"
#include "game/core/PlayerBehaviour.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/RaycastData.h"
#include "game/player/InteractableObject.h"
#include "testkit/TestDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ew::game {
namespace {

using testkit::TestDevice;

// Counted in the device logs by WarnIntoTheirOwnDevicesLog, so this wording has to change together
// with the warning an activity logs when it has no tryer.
constexpr const char* kHubNoTryerWarning =
    "[Activity] - You tried to start an activity which has no tryer (if no one checks if the activity can start, "
    "it won't start).";

// The member order matters: the initializers run from top to bottom, so the device must exist
// before its scene can create the object, and the object before the hub is added. GoogleTest
// builds a new fixture for each test, so listeners and tryers set in one test don't reach the
// next.
struct HubFixture : ::testing::Test {
    TestDevice device;
    SceneObject& playerObject = device.scene().CreateObject("player");
    PlayerEventHandler& player = playerObject.AddComponent<PlayerEventHandler>();
};

TEST_F(HubFixture, ANewPlayerHubStartsFullAndOtherwiseEmpty) {
    EXPECT_EQ(player.Health.Get(), 100.f);
    EXPECT_EQ(player.Stamina.Get(), 100.f);
    EXPECT_EQ(player.Thirst.Get(), 100.f);
    EXPECT_EQ(player.Hunger.Get(), 100.f);
    EXPECT_EQ(player.Defense.Get(), 0);
    EXPECT_EQ(player.MovementSpeedFactor.Get(), 1.f);
    EXPECT_TRUE(player.IsGrounded.Get());

    // The lists hold pointers, so the loops read the hub's own members and need no copies of the
    // values.
    for (const Value<Vector3>* v : {&player.Velocity, &player.LastSleepPosition, &player.LookDirection})
        EXPECT_EQ(v->Get(), Vector3(0.f));
    for (const Value<Vector2>* v : {&player.MovementInput, &player.LookInput}) EXPECT_EQ(v->Get(), Vector2(0.f));
    for (const Value<bool>* v : {&player.ViewLocked, &player.InteractContinuously, &player.IsCloseToAnObject,
                                 &player.CanShowObjectPreview})
        EXPECT_FALSE(v->Get());
    EXPECT_EQ(player.ScrollValue.Get(), 0.f);
    EXPECT_EQ(player.RaycastData.Get(), nullptr);
    EXPECT_EQ(player.AimRaycast.Get(), nullptr);
    EXPECT_EQ(player.EquippedItem.Get(), nullptr);
    EXPECT_FALSE(player.SelectedBuildable.Get());
    EXPECT_TRUE(player.NearLadders.empty());
    for (const Activity* a : {&player.Sleep, &player.Walk, &player.SelectBuildable, &player.Run, &player.Crouch,
                              &player.Jump, &player.Aim})
        EXPECT_FALSE(a->Active());
    // Nothing was notified on the way in: the last values match.
    EXPECT_EQ(player.Health.GetLastValue(), 100.f);
}

// A request that carries arguments returns false while nobody has set a tryer for it. An Attempt
// without arguments returns true in the same state and still tells its listeners.
TEST_F(HubFixture, RequestsWithArgumentsFailWithoutTheirTryerAndPlainOnesSucceed) {
    EXPECT_FALSE(player.ChangeHealth.Try(HealthEventData(-10.f)));
    EXPECT_FALSE(player.ChangeEquippedItem.Try(nullptr, false));
    EXPECT_FALSE(player.StartSleeping.Try(Ref<SleepingBag>{}));
    EXPECT_FALSE(player.RotateObject.Try(1.f));

    std::vector<std::string> heard;
    struct Plain {
        const char* name;
        // A reference, so that AddListener and Try below act on the hub's own attempt.
        Attempt<>& attempt;
    };
    for (Plain p : {Plain{"InteractOnce", player.InteractOnce}, Plain{"AttackOnce", player.AttackOnce},
                    Plain{"PlaceObject", player.PlaceObject}, Plain{"DestroyEquippedItem", player.DestroyEquippedItem}}) {
        // The listener stays on the hub after this pass of the loop, so it captures its own copy
        // of the name rather than a reference to the loop's variables.
        std::string name = p.name;
        p.attempt.AddListener(Callback<>(player, [&heard, name] { heard.push_back(name); }));
        EXPECT_TRUE(p.attempt.Try()) << name;
    }
    // Four entries in calling order also show that a listener hears just its own attempt: a shared
    // listener list would have added repeats.
    EXPECT_EQ(heard, (std::vector<std::string>{"InteractOnce", "AttackOnce", "PlaceObject", "DestroyEquippedItem"}));
}

// The tryer is what changes the health, and the listener is what fills in the damager, so the two
// checks at the end show that both received the record. With a delta of -25, health goes from 100
// to 75; had the hub applied the delta as well, it would read 50.
TEST_F(HubFixture, ChangeHealthCarriesTheRecordToItsTryerAndListeners) {
    auto& attacker = device.scene().CreateObject("wolf").AddComponent<AIEventHandler>();
    player.ChangeHealth.SetTryer(Tryer<HealthEventData&>(player, [this](HealthEventData& data) {
        player.Health.Set(player.Health.Get() + data.Delta);
        return true;
    }));
    // Starts as none, so a match with the attacker can come only from the listener.
    Ref<EntityEventHandler> damager;
    player.ChangeHealth.AddListener(
        Callback<HealthEventData>(player, [&](const HealthEventData& data) { damager = data.Damager; }));
    // The AI hub is passed as a reference to its base type, and the check below compares it with
    // the original component.
    EXPECT_TRUE(player.ChangeHealth.Try(HealthEventData(-25.f, Ref<EntityEventHandler>(attacker))));
    EXPECT_EQ(player.Health.Get(), 75.f);
    EXPECT_EQ(damager.Get(), &attacker);
}

TEST(HealthEventData, DefaultsToNoDamagerAndZeroHit) {
    HealthEventData data(-5.f);
    EXPECT_EQ(data.Delta, -5.f);
    EXPECT_FALSE(data.Damager);
    EXPECT_EQ(data.HitPoint, Vector3(0.f));
    EXPECT_EQ(data.HitDirection, Vector3(0.f));
    EXPECT_EQ(data.HitImpulse, 0.f);
    EXPECT_FALSE(data.AffectedCollider);

    // The arguments are positional: delta, damager, hit point, hit direction, impulse. The empty
    // braces stand for no damager.
    HealthEventData full(3.f, {}, Vector3(1.f, 2.f, 3.f), Vector3(0.f, 0.f, 1.f), 40.f);
    EXPECT_EQ(full.HitPoint, Vector3(1.f, 2.f, 3.f));
    EXPECT_EQ(full.HitDirection, Vector3(0.f, 0.f, 1.f));
    EXPECT_EQ(full.HitImpulse, 40.f);
}

TEST(AIHub, StartsCalmAndIdle) {
    TestDevice device;
    auto& ai = device.scene().CreateObject("wolf").AddComponent<AIEventHandler>();
    EXPECT_EQ(ai.Health.Get(), 100.f);
    EXPECT_FALSE(ai.IsHungry.Get());
    EXPECT_EQ(ai.LastFedTime.Get(), 0.f);
    for (const Activity* a : {&ai.Patrol, &ai.Chase, &ai.Attack, &ai.RunAway}) EXPECT_FALSE(a->Active());
}

// Player and AI sit on separate devices so that a log shared between them would show up in the
// counts. Two refused starts give 2 and 0; the AI's refusal then gives 2 and 1. Run and Aim each
// add a warning, so the same text isn't held back the second time.
TEST(HubActivities, WarnIntoTheirOwnDevicesLog) {
    TestDevice one("one"), two("two");
    auto& player = one.scene().CreateObject("player").AddComponent<PlayerEventHandler>();
    auto& ai = two.scene().CreateObject("wolf").AddComponent<AIEventHandler>();
    EXPECT_FALSE(player.Run.TryStart());
    EXPECT_FALSE(player.Aim.TryStart());
    EXPECT_EQ(one.log.Count(kHubNoTryerWarning), 2);
    EXPECT_EQ(two.log.Count(kHubNoTryerWarning), 0);
    EXPECT_FALSE(ai.Chase.TryStart());
    EXPECT_EQ(two.log.Count(kHubNoTryerWarning), 1);
    EXPECT_EQ(one.log.Count(kHubNoTryerWarning), 2);
}

// Behaviours that look up their hub.
class Limb : public EntityBehaviour {};
// Adds nothing of its own; through PlayerBehaviour it offers the Player() lookup beside the
// Entity() lookup that Limb has.
class Hand : public PlayerBehaviour {};

// The leaf has two hubs above it, on middle and on root, and must get the nearer one. That one is
// an AIEventHandler, so the search also accepts derived hubs.
TEST(EntityBehaviour, FindsTheHubOnItsObjectOrTheNearestAncestor) {
    TestDevice device;
    auto& root = device.scene().CreateObject("root");
    auto& rootHub = root.AddComponent<EntityEventHandler>();
    auto& middle = device.scene().CreateObject("middle", &root);
    auto& middleHub = middle.AddComponent<AIEventHandler>();
    auto& leaf = device.scene().CreateObject("leaf", &middle);
    auto& onLeaf = leaf.AddComponent<Limb>();
    auto& onRoot = root.AddComponent<Limb>();
    EXPECT_EQ(onLeaf.Entity(), &middleHub);
    EXPECT_EQ(onRoot.Entity(), &rootHub);

    // The hub belongs to the hierarchy, active or not.
    middle.SetActive(false);
    // Created after its parent was switched off, so its first lookup already runs under an
    // inactive object. A search that skipped inactive objects would pass over middle and return
    // the root's hub.
    auto& asleep = device.scene().CreateObject("asleep", &middle).AddComponent<Limb>();
    EXPECT_EQ(asleep.Entity(), &middleHub);

    auto& lone = device.scene().CreateObject("lone").AddComponent<Limb>();
    EXPECT_EQ(lone.Entity(), nullptr);
}

// The steps depend on each other, because each lookup may leave a hub behind for the next. A
// failed lookup leaves nothing, so a hub added later is still found; a successful one holds until
// that hub is destroyed.
TEST(EntityBehaviour, KeepsTheHubItFoundAndLooksAgainWhileThereIsNone) {
    TestDevice device;
    auto& parent = device.scene().CreateObject("parent");
    auto& child = device.scene().CreateObject("child", &parent);
    auto& limb = child.AddComponent<Limb>();
    EXPECT_EQ(limb.Entity(), nullptr);

    auto& parentHub = parent.AddComponent<EntityEventHandler>();
    EXPECT_EQ(limb.Entity(), &parentHub) << "none was kept, so it looked again";

    auto& ownHub = child.AddComponent<EntityEventHandler>();
    EXPECT_EQ(limb.Entity(), &parentHub) << "a hub found is kept, even when a nearer one appears";

    // Once the kept hub is gone the search starts again from the child itself, where the hub that
    // was ignored a moment ago is now the nearest.
    device.app.Destroy(parentHub);
    device.Frame();
    EXPECT_EQ(limb.Entity(), &ownHub) << "the kept hub was destroyed";
}

// The arm carries an entity hub and the body, its parent, later gets a player hub. Player() has to
// pass over the nearer hub of the wrong type and climb to the body, while Entity() keeps the one
// on the arm. With one cache for both, either answer could overwrite the other.
TEST(PlayerBehaviour, FindsThePlayerHubWithItsOwnCache) {
    TestDevice device;
    auto& body = device.scene().CreateObject("body");
    auto& arm = device.scene().CreateObject("arm", &body);
    auto& hand = arm.AddComponent<Hand>();
    auto& entityHub = arm.AddComponent<EntityEventHandler>();
    EXPECT_EQ(hand.Entity(), &entityHub);
    EXPECT_EQ(hand.Player(), nullptr) << "an entity hub is not a player hub";

    auto& playerHub = body.AddComponent<PlayerEventHandler>();
    EXPECT_EQ(hand.Player(), &playerHub);
    EXPECT_EQ(hand.Entity(), &entityHub);
}

class Chest : public InteractableObject {};

TEST(RaycastData, DescribesTheHitAndItsInteractable) {
    TestDevice device;
    auto& chestObject = device.scene().CreateObject("chest");
    auto& chest = chestObject.AddComponent<Chest>();
    auto& rock = device.scene().CreateObject("rock");

    // Filled in by hand, so the test needs no colliders or physics step.
    RaycastHit hit;
    hit.point = Vector3(1.f, 2.f, 3.f);
    hit.distance = 2.5f;
    hit.object = Ref<SceneObject>(chestObject);

    auto onChest = std::make_shared<RaycastData>(hit);
    EXPECT_TRUE(onChest->ObjectIsInteractable);
    EXPECT_EQ(onChest->InteractableObject.Get(), &chest);
    EXPECT_EQ(onChest->HitObject.Get(), &chestObject);
    EXPECT_EQ(onChest->HitInfo.point, hit.point);
    EXPECT_EQ(onChest->HitInfo.distance, 2.5f);

    // Whether the object is interactable is settled from the component's state when a record is
    // built, so a new record is made after the switch. The disabled component is left out, but the
    // object that was hit is still reported.
    chest.SetEnabled(false);
    RaycastData disabled(hit);
    EXPECT_FALSE(disabled.ObjectIsInteractable);
    EXPECT_FALSE(disabled.InteractableObject);
    EXPECT_EQ(disabled.HitObject.Get(), &chestObject);

    hit.object = Ref<SceneObject>(rock);
    RaycastData onRock(hit);
    EXPECT_FALSE(onRock.ObjectIsInteractable);
    EXPECT_FALSE(onRock.InteractableObject);
    EXPECT_EQ(onRock.HitObject.Get(), &rock);
}

// The value holds shared pointers and compares the pointers, not the hits. Null to the first
// record, first to second, and second to null make three changes, although both records describe
// the same hit.
TEST_F(HubFixture, RaycastValueNotifiesOnEveryNewHitAndOnClearing) {
    int changes = 0;
    player.RaycastData.AddChangeListener(Callback<>(player, [&] { ++changes; }));
    RaycastHit hit;
    hit.object = Ref<SceneObject>(playerObject);
    player.RaycastData.Set(std::make_shared<RaycastData>(hit));
    player.RaycastData.Set(std::make_shared<RaycastData>(hit));
    player.RaycastData.Set(nullptr);
    EXPECT_EQ(changes, 3) << "a new record each frame is a new value";
    // The current value is null here, yet Is(nullptr) is false, since a null handle equals
    // nothing. Code that asks whether there is a hit has to look at Get() instead.
    EXPECT_FALSE(player.RaycastData.Is(nullptr));
}

} // namespace
} // namespace ew::game
