/*
 * Steps small physics scenes and checks how rigid bodies, their colliders and triggers behave.
 * PhysicsScene supplies the world and objects, and Frame advances the simulation. BodyRecorder,
 * added beside a collider or body, turns the callbacks into a log of strings that the tests count.
 * Changes made between frames, such as a moved transform, a push or a lifted ignore, show in the
 * events and velocities after the next step, so the tests change something, step, then look.
 */
#include "PhysicsTestScene.h"
#include "engine/physics/PhysicsListener.h"
#include "testkit/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ew {
namespace {

using testkit::PhysicsScene;
using testkit::VecNear;

// Writes every event it gets as "Enter:Other" and so on.
class BodyRecorder : public Component, public PhysicsListener {
public:
    std::vector<std::string> log;
    // Optional hook that runs after the entry is logged, so a test can change the world from
    // inside the callback.
    std::function<void(Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override {
        log.push_back("Enter:" + other.GetObject().Name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay(Collider& other) override { log.push_back("Stay:" + other.GetObject().Name()); }
    void OnTriggerExit(Collider& other) override { log.push_back("Exit:" + other.GetObject().Name()); }
    void OnCollisionEnter(const Collision& c) override {
        // The other object can be null, and the entry then reads "Hit:?".
        log.push_back("Hit:" + (c.object ? c.object->Name() : std::string("?")));
        // Kept as a member so the contacts can be read once the step is over; each new hit
        // replaces the last.
        lastCollision = c;
    }
    void OnCollisionExit(const Collision& c) override {
        log.push_back("Left:" + (c.object ? c.object->Name() : std::string("?")));
    }
    // Compares whole entries, so "Hit:Crate" does not also count "Hit:Crate2".
    int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
    Collision lastCollision;
};

TEST(PhysicsBody, FallsOntoTheTerrainAndComesToRest) {
    PhysicsScene s;
    // Gently rolling ground: the body lands where the heightfield is, not where it started.
    s.MakeTerrain({-50.f, 0.f, -50.f}, 100.f, 20.f, 65, [](float x, float z) { return 5.f + 0.02f * x + 0.01f * z; });
    auto& o = s.Object("Crate", {3.f, 15.f, 4.f});
    o.AddComponent<BoxCollider>().SetSize({1.f, 1.f, 1.f});
    auto& rb = o.AddComponent<RigidBody>();
    rb.SetMass(20.f);
    auto& rec = o.AddComponent<BodyRecorder>();
    s.Frame(1);
    // One frame is enough to show movement, so the body needs no extra step to wake up.
    EXPECT_LT(o.GetTransform().Position().y, 15.f) << "gravity acts on the first step";
    EXPECT_LT(rb.Velocity().y, 0.f);
    s.Frame(250);
    // 5 + 0.06 + 0.04 gives 5.1, and the crate's centre rests half its height above that, at about
    // 5.6.
    float ground = 5.f + 0.02f * 3.f + 0.01f * 4.f;
    Vector3 p = o.GetTransform().Position();
    EXPECT_NEAR(p.y, ground + 0.5f, 0.06f);
    EXPECT_NEAR(p.x, 3.f, 0.5f);
    EXPECT_LT(glm::length(rb.Velocity()), 0.05f);
    // Staying in contact must not repeat the enter event, however many steps the crate lies there.
    EXPECT_EQ(rec.Count("Hit:Terrain"), 1) << "one enter for the whole stay on the ground";
    ASSERT_TRUE(rec.lastCollision.collider);
    EXPECT_FALSE(rec.lastCollision.contacts.empty());
    EXPECT_GT(rec.lastCollision.contacts[0].normal.y, 0.9f) << "the normal points from the ground to the crate";
    // A ray now finds the crate, with its body.
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(testkit::Down({p.x, 30.f, p.z}), hit));
    EXPECT_EQ(hit.rigidBody.Get(), &rb);
}

TEST(PhysicsBody, VelocitiesForcesAndFreezing) {
    PhysicsScene s;
    auto make = [&](const std::string& name, const Vector3& at) -> RigidBody& {
        auto& o = s.Object(name, at);
        o.AddComponent<SphereCollider>().SetRadius(0.5f);
        auto& rb = o.AddComponent<RigidBody>();
        // Gravity and angular drag are off so that only the push shows in the result. The mass of
        // 2 separates the modes that divide by mass from those that do not.
        rb.SetUseGravity(false);
        rb.SetAngularDrag(0.f);
        rb.SetMass(2.f);
        return rb;
    };
    const float step = s.app.Time().FixedDeltaTime();
    // The same 4 along x gives 2 m/s as an Impulse, divided by the mass, and 4 m/s as a
    // VelocityChange. Force and Acceleration are also multiplied by the step: with a step of 0.02
    // s, 100 gives 1 m/s and 2 m/s.
    struct Case {
        const char* name;
        std::function<void(RigidBody&)> push;
        Vector3 velocity; // after one step
    } cases[] = {
        {"SetVelocity", [](RigidBody& b) { b.SetVelocity({1.f, 2.f, 3.f}); }, {1.f, 2.f, 3.f}},
        {"Impulse", [](RigidBody& b) { b.AddForce({4.f, 0.f, 0.f}, ForceMode::Impulse); }, {2.f, 0.f, 0.f}},
        {"VelocityChange", [](RigidBody& b) { b.AddForce({4.f, 0.f, 0.f}, ForceMode::VelocityChange); }, {4.f, 0.f, 0.f}},
        {"Force", [](RigidBody& b) { b.AddForce({100.f, 0.f, 0.f}); }, {100.f / 2.f * step, 0.f, 0.f}},
        {"Acceleration", [](RigidBody& b) { b.AddForce({100.f, 0.f, 0.f}, ForceMode::Acceleration); }, {100.f * step, 0.f, 0.f}},
    };
    float x = 0.f;
    std::vector<std::pair<RigidBody*, Vector3>> bodies;
    for (auto& c : cases) {
        RigidBody& b = make(c.name, {x, 0.f, 0.f});
        // Spheres of half a metre stand ten metres apart, so no body can touch its neighbour.
        x += 10.f;
        c.push(b);
        // Bodies are stored in the order of the cases, so one index serves both lists below.
        bodies.emplace_back(&b, c.velocity);
    }
    s.Frame(1);
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_TRUE(VecNear(bodies[i].first->Velocity(), bodies[i].second, 1e-3f)) << cases[i].name;
    // Forces last one step only.
    s.Frame(1);
    // Index 3 is the Force case. Had the force lasted, the second step would have doubled this
    // velocity.
    EXPECT_TRUE(VecNear(bodies[3].first->Velocity(), cases[3].velocity, 1e-3f));

    // A push off centre also spins the body; freezing rotation keeps it from turning.
    RigidBody& spun = make("Spun", {0.f, 0.f, 50.f});
    // The push along z acts one metre out along x, so the torque is (1, 0, 0) x (0, 0, 1) = (0,
    // -1, 0): the body spins about y, in the negative sense, hence the abs below.
    spun.AddForceAtPosition({0.f, 0.f, 1.f}, spun.GetTransform().Position() + Vector3(1.f, 0.f, 0.f), ForceMode::Impulse);
    RigidBody& frozen = make("Frozen", {10.f, 0.f, 50.f});
    frozen.SetConstraints(kFreezeRotation | kFreezePositionY);
    // The impulse of 1 over a mass of 2 would give 0.5 m/s along both y and z; the frozen y
    // position removes the first and leaves the second.
    frozen.AddForceAtPosition({0.f, 1.f, 1.f}, frozen.GetTransform().Position() + Vector3(1.f, 0.f, 0.f), ForceMode::Impulse);
    s.Frame(5);
    EXPECT_GT(std::abs(spun.AngularVelocity().y), 0.1f);
    EXPECT_TRUE(VecNear(frozen.AngularVelocity(), Vec3::zero, 1e-5f));
    EXPECT_NEAR(frozen.Velocity().y, 0.f, 1e-5f);
    EXPECT_NEAR(frozen.Velocity().z, 0.5f, 1e-3f);
    EXPECT_NEAR(frozen.GetTransform().Position().y, 0.f, 1e-5f);
    // Without spin a point of the body moves at the body's own velocity.
    EXPECT_NEAR(frozen.PointVelocity(frozen.GetTransform().Position()).z, 0.5f, 1e-3f);
}

TEST(PhysicsBody, CollidersBelowABodyFormItsShapeAndAreNamedByHits) {
    PhysicsScene s;
    auto& root = s.Object("Cart", {0.f, 0.f, 0.f});
    auto& rb = root.AddComponent<RigidBody>();
    rb.SetKinematic(true);
    root.AddComponent<BoxCollider>().SetSize({2.f, 0.5f, 2.f});
    auto& wheel = s.Object("Wheel", {3.f, 0.f, 0.f});
    // The wheel becomes a child before it gets its collider, so the collider finds the cart's body
    // above it at once.
    wheel.GetTransform().SetParent(&root.GetTransform());
    auto& wheelCollider = wheel.AddComponent<SphereCollider>();
    EXPECT_EQ(wheelCollider.AttachedRigidBody(), &rb);
    // Two colliders, but one body: the wheel adds to the cart's shape and gets no body of its own.
    EXPECT_EQ(s.world.BodyCount(), 1);
    RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast(testkit::Down({3.f, 5.f, 0.f}), hit));
    EXPECT_EQ(hit.collider.Get(), &wheelCollider);
    EXPECT_EQ(hit.rigidBody.Get(), &rb);
    ASSERT_TRUE(s.world.Raycast(testkit::Down({0.f, 5.f, 0.f}), hit));
    EXPECT_EQ(hit.object->Name(), "Cart");
    // The wheel moved against the cart; then the whole cart moved.
    wheel.GetTransform().SetLocalPosition({-3.f, 0.f, 0.f});
    // The wheel's local x of -3 and the cart's new z of 10 put it at (-3, 0, 10). The rays run
    // without a frame in between, so queries must see moved transforms straight away.
    root.GetTransform().SetPosition({0.f, 0.f, 10.f});
    ASSERT_TRUE(s.world.Raycast(testkit::Down({-3.f, 5.f, 10.f}), hit));
    EXPECT_EQ(hit.collider.Get(), &wheelCollider);
    // Nothing may be left at the wheel's old place relative to the cart.
    EXPECT_FALSE(s.world.Raycast(testkit::Down({3.f, 5.f, 10.f})));
    // Without the body the colliders stand alone; with it again they rejoin it.
    rb.SetEnabled(false);
    EXPECT_EQ(wheelCollider.AttachedRigidBody(), nullptr);
    ASSERT_TRUE(s.world.Raycast(testkit::Down({-3.f, 5.f, 10.f}), hit));
    // The collider is still hit in the same place, but now with no body to report.
    EXPECT_FALSE(hit.rigidBody);
    rb.SetEnabled(true);
    EXPECT_EQ(wheelCollider.AttachedRigidBody(), &rb);
    // Rejoining must not register a collider twice.
    EXPECT_EQ(s.world.ColliderCount(), 2);
}

TEST(PhysicsBody, AnIgnoredPairCollidesAgainAtOnceWhenTheIgnoreIsLifted) {
    // A resting ball inside a kinematic crate, ignoring it from the start: nothing moves, so only
    // lifting the ignore can bring the pair together.
    PhysicsScene s;
    auto& crate = s.Object("Crate", {0.f, 0.f, 0.f});
    auto& box = crate.AddComponent<BoxCollider>();
    box.SetSize({2.f, 2.f, 2.f});
    // A kinematic crate is not pushed by contacts, and the ball below has no gravity, so neither
    // moves while the pair is ignored.
    crate.AddComponent<RigidBody>().SetKinematic(true);
    auto& ball = s.Object("Ball", {0.f, 0.f, 0.f});
    auto& sphere = ball.AddComponent<SphereCollider>();
    sphere.SetRadius(0.5f);
    ball.AddComponent<RigidBody>().SetUseGravity(false);
    auto& rec = ball.AddComponent<BodyRecorder>();
    // Set before the first step, so the pair never gets as far as a contact.
    s.world.IgnoreCollision(sphere, box);
    s.Frame(5);
    EXPECT_TRUE(rec.log.empty());
    // The overlap would push the ball out if the pair were still being solved.
    EXPECT_NEAR(glm::length(ball.GetTransform().Position()), 0.f, 1e-5f);
    s.world.IgnoreCollision(sphere, box, false);
    s.Frame(1);
    // The two overlap and nothing has moved, so the world has to look at this pair again by
    // itself.
    EXPECT_EQ(rec.Count("Hit:Crate"), 1);
    s.world.IgnoreCollision(sphere, box);
    s.Frame(1);
    // Ignoring a pair that is touching ends the contact, and the listener hears an exit.
    EXPECT_EQ(rec.Count("Left:Crate"), 1);
}

TEST(PhysicsBody, KinematicBodyFollowsItsTransformAndPushesOthers) {
    PhysicsScene s;
    s.Box("Floor", {0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f});
    auto& paddle = s.Object("Paddle", {-3.f, 0.5f, 0.f});
    paddle.AddComponent<BoxCollider>().SetSize({0.5f, 1.f, 4.f});
    auto& kin = paddle.AddComponent<RigidBody>();
    kin.SetKinematic(true);
    auto& ball = s.Object("Ball", {0.f, 0.5f, 0.f});
    ball.AddComponent<SphereCollider>().SetRadius(0.5f);
    ball.AddComponent<RigidBody>();
    s.Frame(10);
    EXPECT_NEAR(paddle.GetTransform().Position().y, 0.5f, 1e-5f) << "no gravity on a kinematic body";
    for (int i = 0; i < 60; ++i) {
        // The target is worked out anew from the position the last step reached. Sixty steps of
        // 0.1 m carry the paddle 6 m, from x = -3 to x = 3.
        kin.MovePosition(paddle.GetTransform().Position() + Vector3(0.1f, 0.f, 0.f));
        s.Frame(1);
    }
    // The limit is the paddle's back face, 0.25 m behind its centre at x = 3, so a ball that was
    // passed through and left behind fails.
    EXPECT_GT(ball.GetTransform().Position().x, 3.f - 0.25f) << "pushed ahead of the paddle";
}

TEST(PhysicsTrigger, EnterStayExitForBodiesAndKinematicBodies) {
    PhysicsScene s;
    auto& zone = s.Box("Zone", {0.f, 0.f, 0.f}, {2.f, 2.f, 2.f});
    zone.SetTrigger(true);
    auto& zoneRec = zone.GetObject().AddComponent<BodyRecorder>();
    s.Box("StaticBox", {0.5f, 0.f, 0.f}, {0.5f, 0.5f, 0.5f}); // static inside a static trigger: nothing
    auto& mover = s.Object("Mover", {-5.f, 0.f, 0.f});
    mover.AddComponent<SphereCollider>().SetRadius(0.25f);
    mover.AddComponent<RigidBody>().SetKinematic(true);
    auto& moverRec = mover.AddComponent<BodyRecorder>();

    s.Frame(2);
    EXPECT_TRUE(zoneRec.log.empty());
    // The mover is placed straight inside the zone without sweeping a path; the overlap is found
    // on the next step.
    mover.GetTransform().SetPosition({0.f, 0.f, 0.f});
    s.Frame(3);
    EXPECT_EQ(zoneRec.Count("Enter:Mover"), 1);
    EXPECT_EQ(zoneRec.Count("Stay:Mover"), 3) << "once per step, the entering step too";
    EXPECT_EQ(moverRec.Count("Enter:Zone"), 1) << "both sides hear of it";
    EXPECT_EQ(zoneRec.Count("Enter:StaticBox"), 0);
    mover.GetTransform().SetPosition({5.f, 0.f, 0.f});
    s.Frame(2);
    EXPECT_EQ(zoneRec.Count("Exit:Mover"), 1);
    EXPECT_EQ(moverRec.Count("Exit:Zone"), 1);
    // Still three, so the step that reports the exit sends no stay.
    EXPECT_EQ(zoneRec.Count("Stay:Mover"), 3);

    // Two steps per frame: stay comes twice a frame.
    zoneRec.log.clear();
    mover.GetTransform().SetPosition({0.f, 0.f, 0.f});
    // One call that advances time by two fixed steps, which runs the physics twice within a single
    // frame.
    s.app.Step(2.f * s.app.Time().FixedDeltaTime());
    EXPECT_EQ(zoneRec.Count("Enter:Mover"), 1);
    EXPECT_EQ(zoneRec.Count("Stay:Mover"), 2);

    // Leaving the world counts as leaving the trigger.
    mover.SetActive(false);
    s.Frame(1);
    // The mover was still inside the zone when it was switched off, so the exit comes from its
    // removal and not from movement.
    EXPECT_EQ(zoneRec.Count("Exit:Mover"), 1);
}

TEST(PhysicsTrigger, FallingBodyAndControllerEnterWater) {
    PhysicsScene s;
    // Two metres high around y = 0, so the water reaches from y = -1 to y = 1.
    auto& water = s.Box("Water", {0.f, 0.f, 0.f}, {10.f, 2.f, 10.f}, 4);
    water.SetTrigger(true);
    auto& rec = water.GetObject().AddComponent<BodyRecorder>();
    auto& rock = s.Object("Rock", {0.f, 5.f, 0.f});
    rock.AddComponent<SphereCollider>().SetRadius(0.3f);
    rock.AddComponent<RigidBody>();
    auto& player = s.Object("Player", {3.f, 5.f, 0.f});
    auto& cc = player.AddComponent<CharacterController>();
    auto& playerRec = player.AddComponent<BodyRecorder>();
    s.Frame(80);
    EXPECT_EQ(rec.Count("Enter:Rock"), 1) << "it fell through: triggers do not hold bodies up";
    EXPECT_LT(rock.GetTransform().Position().y, -2.f);
    // The controller does not fall by itself: after 80 frames it is still at y = 5, so moving down
    // by 4 puts it at y = 1, on the water's top face.
    cc.Move({0.f, -4.f, 0.f});
    s.Frame(1);
    EXPECT_EQ(rec.Count("Enter:Player"), 1);
    EXPECT_EQ(playerRec.Count("Enter:Water"), 1);
    EXPECT_NEAR(player.GetTransform().Position().y, 1.f, 1e-4f) << "the controller is not stopped by a trigger";
}

TEST(PhysicsTrigger, DestroyingAndDisablingInsideACallbackIsSafe) {
    PhysicsScene s;
    auto& zone = s.Box("Zone", {0.f, 0.f, 0.f}, {4.f, 4.f, 4.f});
    zone.SetTrigger(true);
    auto& rec = zone.GetObject().AddComponent<BodyRecorder>();
    std::vector<SceneObject*> pickups;
    for (int i = 0; i < 4; ++i) {
        // The pickups stand at x = -1, -0.5, 0 and 0.5, all inside the zone, and their radius of
        // 0.2 keeps neighbours 0.1 m apart, so only the zone causes events.
        auto& o = s.Object("Pickup" + std::to_string(i), {static_cast<float>(i) * 0.5f - 1.f, 0.f, 0.f});
        o.AddComponent<SphereCollider>().SetRadius(0.2f);
        o.AddComponent<RigidBody>().SetUseGravity(false);
        pickups.push_back(&o);
    }
    // The zone eats what enters: destroys the first, disables the collider of the second, turns off
    // the zone itself on the third.
    int entered = 0;
    rec.onEnter = [&](Collider& other) {
        ++entered;
        // The object is destroyed while the step is still handing out events about it and its
        // neighbours. The check for Pickup0 below also relies on the first event being for the
        // first pickup made.
        if (entered == 1) s.app.Destroy(other.GetObject());
        if (entered == 2) other.SetEnabled(false);
        // With the zone out of the world, the fourth pickup's pending enter must be dropped, so
        // the count stays at 3.
        if (entered == 3) zone.SetEnabled(false);
    };
    s.Frame(1);
    EXPECT_EQ(entered, 3) << "the zone left the world during the third call";
    s.Frame(3);
    EXPECT_EQ(s.scene().FindObject("Pickup0"), nullptr);
    EXPECT_EQ(entered, 3);
    zone.SetEnabled(true);
    s.Frame(1);
    // The pickups still left enter anew once the zone is back. The count is then past 3, so the
    // hook only counts and changes nothing more.
    EXPECT_GT(entered, 3);
}

} // namespace
} // namespace ew
