/*
 * Puts two devices into one room and compares a player's manager on its owner's device with the
 * copy the other device holds. A test changes the owner, or sends a remote call straight through
 * its network view, then steps or settles the room so the messages arrive, and reads the copy
 * afterwards. Armour, health, weapon and aim travel by remote calls, while movement and look pitch
 * travel in the serialized stream. Malformed input has to leave the affected state of the copy as
 * it was.
 */
#include "player/PlayerManagerFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ew;
using namespace ew::gamefixture;

TEST(PlayerManager, TheOwnerPlaysFirstPersonAndCopiesShowTheBodyAndName) {
    GameRoom g(2);
    g.setup->spawnPoints = {{Vector3(2.f, 0.f, 2.f), 1.f}};
    g.EnterMap();
    struct Case {
        std::size_t viewer, owner;
    };
    // The first two pairs are each device's own player, the last two each device's copy of the
    // other one.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(testing::Message() << "device" << c.viewer << " looking at device" << c.owner);
        const bool own = c.viewer == c.owner;
        PlayerManager* manager = own ? &g.LocalManager(c.owner) : g.CopyOf(c.viewer, c.owner);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->IsOwner(), own);
        // A copy must not run a look or an interaction ray of its own, or the viewer's input would
        // act through someone else's body.
        EXPECT_EQ(manager->mouseLook->GetObject().ActiveSelf(), own);
        EXPECT_EQ(manager->raycastManager->Enabled(), own);
        // The owner's own body and label stay off and empty.
        EXPECT_EQ(manager->characterModel->ActiveSelf(), !own);
        EXPECT_EQ(manager->nickname->GetText(), own ? "" : "device" + std::to_string(c.owner));
        // A kinematic body is not pushed by forces, so the local physics does not pull the copy
        // away from the place it is given.
        EXPECT_EQ(manager->GetComponent<RigidBody>()->IsKinematic(), !own);
        // equipmentID is the record and ShownArmour reads the models really switched on. They are
        // compared apart because the owner's record can change without its models.
        EXPECT_EQ(manager->equipmentID, OnlyUnderwear());
        EXPECT_EQ(ShownArmour(*manager), OnlyUnderwear());
    }
    // A copy has no game controller to respawn through.
    g.CopyOf(1, 0)->Respawn();
    // The copy of device 0's player lives on device 1, so the line lands in that device's log, and
    // exactly once.
    EXPECT_EQ(g.room[1].log.Count("has no game controller"), 1);
}

TEST(PlayerManager, ACopyBendsItsUpperBodyTowardTheNegatedPitchAtNinePerSecond) {
    GameRoom g(2);
    g.EnterMap();
    PlayerManager& owner = g.LocalManager(0);
    PlayerManager& copy = *g.CopyOf(1, 0);
    // The parameter has to start at 0, since the expected easing below starts from previous = 0.
    ASSERT_FLOAT_EQ(copy.animator->GetFloat(PlayerManager::kBodyVerticalParameter), 0.f);

    owner.mouseLook->SetLookAngles(Vector2(80.f, 0.f)); // straight down, nearly
    // The same formula as the expected easing: a share of the gap per frame, capped at 1 so that a
    // long frame lands on the target instead of beyond it.
    const float factor = std::min(1.f, PlayerManager::kLookEaseRate * testkit::TestRoom::kFrame);
    float previous = 0.f;
    int eased = 0;
    for (int frame = 0; frame < 75; ++frame) {
        g.room.Step();
        const float shown = copy.animator->GetFloat(PlayerManager::kBodyVerticalParameter);
        // Zero can stand for "not received" here because the pitch sent is 80 and so is not zero
        // itself.
        if (copy.lookAngle == 0.f) {
            EXPECT_EQ(shown, 0.f); // nothing streamed yet
            continue;
        }
        // The received value is the full target from the first message on; just the animator
        // parameter moves gradually.
        EXPECT_FLOAT_EQ(copy.lookAngle, -80.f);
        // Eased from where it was, never snapped.
        EXPECT_NEAR(shown, previous + (-80.f - previous) * factor, 1e-3f) << "frame " << frame;
        previous = shown;
        ++eased;
    }
    // After n eased frames the gap is 80 x (1 - factor)^n. Without enough of them the closeness
    // check below would fail for lack of time, and with none the loop would have proved nothing.
    ASSERT_GT(eased, 40);
    EXPECT_NEAR(previous, -80.f, 0.1f);
    // The smoothed field and the animator parameter have to hold the same value; the next frame's
    // easing goes on from there.
    EXPECT_FLOAT_EQ(copy.lookAngleSmooth, previous);
    // The owner's body shows nothing of its own look.
    EXPECT_EQ(owner.animator->GetFloat(PlayerManager::kBodyVerticalParameter), 0.f);
    EXPECT_EQ(owner.lookAngleSmooth, 0.f);
}

// The armour is changed while device 1 is still outside, so the joiner can't have received those
// changes one by one and depends on the full answer it gets on joining.
TEST(PlayerManager, ALateJoinerSeesTheOwnersArmourAndHealthAtOnce) {
    GameRoom g(2);
    g.EnterMap(1);
    PlayerManager& owner = g.LocalManager(0);
    owner.EquipArmor(3, true);
    owner.EquipArmor(7, true);
    owner.EquipArmor(PlayerManager::kUnderwearId, false); // the trousers hide the underwear
    HubOf(owner).Health.Set(42.f);
    std::vector<bool> worn(kArmourModels, false);
    worn[3] = worn[7] = true;
    EXPECT_EQ(owner.equipmentID, worn);
    // The record above already lists 3 and 7, yet the owner's shown models keep their starting
    // state.
    EXPECT_EQ(ShownArmour(owner), OnlyUnderwear()); // the owner's own models are not its to change

    g.Join(1);
    PlayerManager* copy = g.CopyOf(1, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ShownArmour(*copy), worn);
    EXPECT_EQ(copy->equipmentID, worn);
    EXPECT_FLOAT_EQ(HubOf(*copy).Health.Get(), 42.f);
    // -1 stands for no weapon.
    EXPECT_EQ(copy->weaponManager->WeaponID, -1); // the owner holds no weapon
    EXPECT_FALSE(copy->weaponManager->Aim);

    // The joiner's own player, seen by the one who was there first, wears only the underwear.
    PlayerManager* back = g.CopyOf(0, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ShownArmour(*back), OnlyUnderwear());
    EXPECT_FLOAT_EQ(HubOf(*back).Health.Get(), 100.f);

    // Later changes come one by one.
    owner.EquipArmor(7, false);
    owner.EquipArmor(PlayerManager::kUnderwearId, true);
    // The owner's two changes reach the copy as messages, so the room has to settle before the
    // copy is read.
    g.room.Settle();
    worn[7] = false;
    worn.back() = true;
    EXPECT_EQ(ShownArmour(*copy), worn);
}

TEST(PlayerManager, ArmourThatDoesNotFitTheBodyIsDroppedWithALogLine) {
    GameRoom g(2);
    g.EnterMap();
    PlayerManager& owner = g.LocalManager(0);
    // Sending through the view goes around EquipArmor's own range check, which would stop these
    // ids before they left the owner's device.
    net::NetworkView& view = g.LocalView(0);
    PlayerManager& copy = *g.CopyOf(1, 0);
    // Device 1's player as device 0 knows it: InfoAcceptRPC is addressed to that one player.
    const net::PlayerInfo& viewer = *g.room[0].net.FindPlayer(g.room[1].net.LocalActor());
    std::vector<bool> all(kArmourModels, true);

    struct Case {
        const char* name;
        std::function<void()> send;
        const char* logged; // on the copy's device; none when it is applied
        std::vector<bool> shown;
        float health;
    };
    // The cases share one copy, so state carries over and the order matters. The short list shows
    // that the parts of a message are judged separately: its armour is dropped while its health of
    // 30 is applied.
    const Case cases[] = {
        {"index past the end", [&] { view.RPC("EquipArmorRPC", net::RpcTargets::Others, std::int32_t{12}, true); },
         "Dropped EquipArmorRPC: armour id 12 is outside the 12 armour models", OnlyUnderwear(), 100.f},
        {"negative index", [&] { view.RPC("EquipArmorRPC", net::RpcTargets::Others, std::int32_t{-1}, true); },
         "Dropped EquipArmorRPC: armour id -1 is outside the 12 armour models", OnlyUnderwear(), 100.f},
        {"short list",
         [&] { view.RPC("InfoAcceptRPC", viewer, 30.f, std::vector<bool>{true, true, true}, std::int32_t{-1}, false); },
         "Dropped the armour of InfoAcceptRPC: 3 entries for 12 armour models", OnlyUnderwear(), 30.f},
        {"full list", [&] { view.RPC("InfoAcceptRPC", viewer, 55.f, all, std::int32_t{4}, true); }, nullptr, all, 55.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each send, so a line from an earlier case can't satisfy this one.
        g.room[1].log.Clear();
        c.send();
        g.room.Settle();
        if (c.logged) EXPECT_TRUE(g.room[1].log.Contains(LogLevel::Warning, c.logged));
        else EXPECT_EQ(g.room[1].log.Count("Dropped"), 0);
        EXPECT_EQ(ShownArmour(copy), c.shown);
        EXPECT_EQ(copy.equipmentID, c.shown);
        EXPECT_FLOAT_EQ(HubOf(copy).Health.Get(), c.health);
    }
    // The weapon and aim of the full answer go to the body's weapon display.
    EXPECT_EQ(copy.weaponManager->WeaponID, 4);
    EXPECT_TRUE(copy.weaponManager->Aim);
    // The weapon id is an index into the weapons list, so id 4 shows weapons[4].
    EXPECT_EQ(copy.weaponManager->ShownWeapon(), copy.weaponManager->weapons[4].Get());

    // The owner's own call with an id it has no model for sends nothing.
    g.room[1].log.Clear();
    owner.EquipArmor(40, false);
    g.room.Settle();
    // The valid ids are 0 to 11, so 40 is refused on the sender's side: one line in the owner's
    // log, none on the other device, and the copy keeps its full armour.
    EXPECT_EQ(g.room[0].log.Count("EquipArmor: armour id 40 is outside the 12 armour models"), 1);
    EXPECT_EQ(g.room[1].log.Count("EquipArmorRPC"), 0);
    EXPECT_EQ(ShownArmour(copy), all);
}

TEST(PlayerManager, TheStreamCarriesTheMovementThenTheNegatedPitch) {
    GameRoom g(2);
    g.EnterMap();
    PlayerManager& owner = g.LocalManager(0);
    PlayerManager& copy = *g.CopyOf(1, 0);
    owner.mouseLook->SetLookAngles(Vector2(35.f, 10.f));

    const net::MessageInfo info{};
    net::NetworkStream out = net::NetworkStream::ForWriting();
    owner.OnSerializeView(out, info);
    const net::ValueArray written = out.Written();
    using T = net::ValueType;
    const std::vector<T> order{T::Vector3, T::Quaternion, T::Vector3, T::Bool, T::Bool, T::Float};
    // Asserted, because the loop and the read of written[5] below index by this size.
    ASSERT_EQ(written.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(written[i].Type(), order[i]) << "value " << i + 1;
    // A pitch of 35 downward is sent as -35, the sign the copy's body bend uses.
    EXPECT_EQ(*written[5].AsFloat(), -35.f);

    struct Case {
        const char* name;
        std::function<void(net::ValueArray&)> change;
        bool fails;
        float look; // the copy's look value afterwards
    };
    // The cases run in order on the same copy, so the 12 of the first must survive the three
    // failures. In the fourth the look value -7 is well formed, but the failed read before it
    // means it may not be applied. The last case shows that a good message still gets through
    // after the bad ones.
    const Case cases[] = {
        {"as written, looking up", [](net::ValueArray& v) { v[5] = net::Value(12.f); }, false, 12.f},
        {"look as text", [](net::ValueArray& v) { v[5] = net::Value("up"); }, true, 12.f},
        {"look missing", [](net::ValueArray& v) { v.pop_back(); }, true, 12.f},
        {"movement broken first", [](net::ValueArray& v) { v[0] = net::Value(true); v[5] = net::Value(-7.f); }, true, 12.f},
        {"as written", [](net::ValueArray&) {}, false, -35.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes its own copy of the message, so one case's damage does not reach the
        // next.
        net::ValueArray values = written;
        c.change(values);
        net::NetworkStream in = net::NetworkStream::ForReading(values);
        copy.OnSerializeView(in, info);
        EXPECT_EQ(in.Failed(), c.fails);
        EXPECT_EQ(copy.lookAngle, c.look);
    }
}
