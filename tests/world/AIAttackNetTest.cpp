// A creature in a room: it runs on the device that owns it, and its bite reaches the bitten
// player's owner, whose health drops there and on every other device.
#include "player/DamageFixture.h"
#include "world/AIFixture.h"

#include <gtest/gtest.h>

using namespace ew;
using namespace ew::gamefixture;

namespace {

constexpr const char* kWolf = "Animals/TestWolf";

// The room's players live on layer 0; the wolf hunts what is there.
void BuildWolf(SceneObject& root) {
    root.AddComponent<net::NetworkView>();
    game::AIBrain& brain = aifixture::MakeCreature(root, aifixture::Predator());
    brain.GetComponent<game::AISettings>()->m_Detection.m_SpotMask = LayerBit(0);
}

struct WolfRoom : LivingRoom {
    WolfRoom() : LivingRoom(2) {
        room.RegisterTemplate(kWolf, BuildWolf);
        EnterMap();
        for (std::size_t i = 0; i < room.Size(); ++i) {
            NavMeshService::Of(Device(i)).Build(aifixture::Floor());
            LocalManager(i).playerVitals->m_HealthRegeneration.m_Enabled = false;
        }
    }
    // Puts a player at a point on its own device and on every copy (these players do not walk,
    // so nothing streams their place).
    void Place(std::size_t owner, const Vector3& at) {
        LocalPlayer(owner)->GetTransform().SetPosition(at);
        for (std::size_t v = 0; v < room.Size(); ++v)
            if (v != owner) CopyOf(v, owner)->GetTransform().SetPosition(at);
    }
    game::AIBrain& BrainOn(std::size_t device, const SceneObject& wolf) {
        return *room[device].net.FindView(wolf.GetComponent<net::NetworkView>()->ViewId())->GetComponent<game::AIBrain>();
    }
};

} // namespace

TEST(AIAttackNet, AWolfRunsWhereItIsOwnedAndItsBiteLowersTheVictimsHealthOnEveryDevice) {
    struct Case {
        const char* name;
        std::size_t victim; // the wolf belongs to device 0
    };
    const Case cases[] = {{"another device's player", 1}, {"the owner's own player", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WolfRoom g;
        const std::size_t bystander = 1 - c.victim;
        g.Place(c.victim, Vector3(0.f, 0.f, 6.f));
        g.Place(bystander, Vector3(40.f, 0.f, 40.f));
        g.room.StepSeconds(1.f);
        std::vector<float> seenByVictim;
        g.Hub(c.victim).ChangeHealth.AddListener(game::Callback<game::HealthEventData>::Unowned(
            [&](const game::HealthEventData& d) { seenByVictim.push_back(d.Delta); }));

        SceneObject* wolf = g.room[0].net.Instantiate(kWolf, Vector3(0.f), Quaternion(1.f, 0.f, 0.f, 0.f));
        ASSERT_TRUE(wolf);
        g.room.Settle();
        game::AIBrain& owned = g.BrainOn(0, *wolf);
        game::AIBrain& shown = g.BrainOn(1, *wolf);

        bool bitten = false;
        for (int frame = 0; frame < 500 && !bitten; ++frame) {
            g.room.Step();
            bitten = g.Hub(c.victim).Health.Get() < 100.f;
        }
        ASSERT_TRUE(bitten);
        EXPECT_FLOAT_EQ(g.Hub(c.victim).Health.Get(), 77.5f) << "25 a bite, less the resistance of 0.1";
        ASSERT_EQ(seenByVictim.size(), 1u) << "applied once, where the victim is owned";
        g.room.Settle();
        EXPECT_FLOAT_EQ(g.CopyHub(bystander, c.victim).Health.Get(), 77.5f) << "the other device learns it";
        EXPECT_FLOAT_EQ(g.Hub(bystander).Health.Get(), 100.f);

        // Only the owner's copy thinks; the other shows the wolf without its own mind or agent.
        EXPECT_EQ(aifixture::AIYard::QueueOf(owned).front(), "Attack");
        EXPECT_TRUE(shown.GetActionQueue().empty());
        EXPECT_TRUE(owned.GetComponent<NavMeshAgent>()->Enabled());
        EXPECT_FALSE(shown.GetComponent<NavMeshAgent>()->Enabled());
        EXPECT_FALSE(shown.GetComponent<game::AISettings>()->Detection().HasTarget());
    }
}
