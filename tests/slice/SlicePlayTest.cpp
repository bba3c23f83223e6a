// Devices play on the island through their on-screen controls, by hand and by bot, and see each other.
#include "SliceFixture.h"

#include "content/bot/PlayerBot.h"
#include "content/bot/PlayerTally.h"
#include "engine/animation/Animator.h"
#include "engine/input/OnScreenControls.h"
#include "game/items/Hotbar.h"
#include "game/player/MouseLook.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace ew::slice {
namespace {

// Plays on one or two devices in this process through their on-screen controls, and compares a
// player on its own device with the copy the other device shows. Fingers from the fixture or a bot
// give the input, and the game advances only when the room is stepped, so input has to be followed
// by steps before its effect can be checked. What must cross the network is awaited with StepUntil
// or given time to settle. Horizontal leaves out the height, so falling or jumping does not count
// as walking.
float Horizontal(const Vector3& a, const Vector3& b) { return glm::distance(Vector2(a.x, a.z), Vector2(b.x, b.z)); }

class SliceRoomPlayTest : public ::testing::Test {
protected:
    // A fatal failure in here keeps the test body from running, so the tests can rely on both
    // players being present.
    void SetUp() override {
        ASSERT_TRUE(s.Enter(0));
        ASSERT_TRUE(s.Enter(1));
        // Enter waits for a device's own player only; the copies on the other device may come
        // later.
        ASSERT_TRUE(s.StepUntil([&] { return s.CopyOf(0, 1) && s.CopyOf(1, 0); }));
        // Both have landed from their spawn height.
        s.room.StepSeconds(2.f);
    }

    // Finger 3 stays clear of the walking thumb, 1, and the looking finger, 2. The steps between
    // press and release let the controls see the button held, and the last one lets them see it
    // let go.
    void Tap(std::size_t device, const std::string& button) {
        UiDriver finger = s.Finger(device, 3);
        finger.Press(s.CenterOf(device, content::ControlButtonObject(button)));
        s.room.Step(2);
        finger.Release();
        s.room.Step(1);
    }

    SliceRoom s{2};
};

TEST_F(SliceRoomPlayTest, EachSeesTheOtherWalkCrouchJumpAndLook) {
    for (std::size_t owner : {0u, 1u}) {
        // Gives 1 for owner 0 and 0 for owner 1, so both directions are tested.
        const std::size_t observer = 1 - owner;
        SCOPED_TRACE("owner device" + std::to_string(owner));
        game::PlayerManager* local = s.Local(owner);
        game::PlayerManager* copy = s.CopyOf(observer, owner);
        ASSERT_TRUE(local && copy);
        Animator* body = copy->animator.Get();
        ASSERT_NE(body, nullptr);

        // Walk: the thumb pushes the stick fully forward for a second and a half.
        const Vector3 from = local->GetTransform().Position();
        // The copy is measured from its own start, since it need not stand exactly where the owner
        // does.
        const Vector3 copyFrom = copy->GetTransform().Position();
        auto* stick = UiDriver(s.Device(owner)).Find<OnScreenStick>(content::kStickName);
        ASSERT_NE(stick, nullptr);
        const Vector2 centre = s.CenterOf(owner, content::kStickName);
        UiDriver thumb = s.Finger(owner, 1);
        thumb.Press(centre);
        // Twice the radius is past the stick's rim, so the push is a full one.
        thumb.MoveTo(centre + Vector2(0.f, stick->Radius() * 2.f));
        s.room.StepSeconds(1.5f);
        // Read while the thumb is still down, because the walk ends with the release.
        EXPECT_GT(body->GetFloat("Z"), 0.5f) << "the copy's legs walk forward while the owner walks";
        thumb.Release();
        // Time for the owner to stop and the copy to close the gap, without which the 0.2 limit
        // below could fail on mere delay.
        s.room.StepSeconds(1.f);
        const float walked = Horizontal(local->GetTransform().Position(), from);
        EXPECT_GT(walked, 2.f);
        EXPECT_GT(Horizontal(copy->GetTransform().Position(), copyFrom), 2.f);
        EXPECT_LT(Horizontal(copy->GetTransform().Position(), local->GetTransform().Position()), 0.2f)
            << "the copy has caught up with the owner once it stopped";

        // Crouch, then stand up again.
        Tap(owner, "Crouch");
        // The owner's own state has changed by the end of the tap, while the copy's has to be
        // waited for.
        EXPECT_TRUE(local->Player()->Crouch.Active());
        EXPECT_TRUE(s.StepUntil([&] { return body->GetBool("Crouch"); }, 2.f));
        s.room.StepSeconds(0.5f);
        // The button toggles: the same tap that started the crouch ends it.
        Tap(owner, "Crouch");
        EXPECT_TRUE(s.StepUntil([&] { return !body->GetBool("Crouch"); }, 2.f));

        // Jump: the copy is in the air for a moment and lands again.
        Tap(owner, "Jump");
        // The rise must be seen first; waiting for the landing alone would succeed at once, before
        // the jump had reached the copy.
        EXPECT_TRUE(s.StepUntil([&] { return body->GetBool("Jump"); }, 2.f));
        EXPECT_TRUE(s.StepUntil([&] { return !body->GetBool("Jump"); }, 3.f));

        // Look down: the copy's upper body bends with the owner's pitch (streamed negated).
        UiDriver eye = s.Finger(owner, 2);
        // Starts 100 above the centre of the look area. The drag takes it down by 8 in each of ten
        // moves, 80 in total, so it ends 20 above the centre.
        const Vector2 at = s.CenterOf(owner, content::kLookAreaName) + Vector2(0.f, 100.f);
        eye.Press(at);
        for (int i = 1; i <= 10; ++i) {
            eye.MoveTo(at - Vector2(0.f, 8.f * static_cast<float>(i)));
            // A step after each move spreads the drag over ten frames, as a real finger would.
            s.room.Step();
        }
        eye.Release();
        s.room.StepSeconds(1.5f);
        const float pitch = local->mouseLook->LookAngles().x;
        EXPECT_GT(pitch, 5.f) << "dragging down looks down";
        // The sign is turned: with the owner looking 20 down, the copy's value should lie between
        // -20.5 and -19.5.
        EXPECT_NEAR(body->GetFloat("Body_Vertical"), -pitch, 0.5f);
    }
}

TEST(SliceBotTest, ABotWalksLooksJumpsAndCrouchesAndTheOtherDeviceSeesItsPlayerMove) {
    SliceRoom s(2);
    ASSERT_TRUE(s.Enter(0));
    ASSERT_TRUE(s.Enter(1));
    content::PlayerTally& watching0 = content::StartPlayerTally(s.Device(0));
    content::PlayerTally& watching1 = content::StartPlayerTally(s.Device(1));
    // Device 0 alone gets a bot. The player on device 1 receives no input and serves as the
    // comparison that must stay put.
    content::PlayerBot& bot = content::StartPlayerBot(s.Device(0), 7);
    const Vector3 start = s.Local(0)->GetTransform().Position();
    const float startYaw = s.Local(0)->mouseLook->LookAngles().y;
    const Vector3 idleStart = s.Local(1)->GetTransform().Position();

    s.room.StepSeconds(20.f);
    EXPECT_TRUE(bot.IsPlaying());
    const auto& done = bot.Done();
    EXPECT_GT(done.walks, 2);
    EXPECT_GT(done.looks, 0);
    EXPECT_GT(done.jumps, 0);
    EXPECT_GT(done.crouches, 0);
    // It changes what is in hand through the hotbar's slots.
    EXPECT_GT(done.hotbarTaps, 0);
    auto* hotbar = s.Device(0).Scenes().ActiveScene().FindFirstComponent<game::Hotbar>();
    ASSERT_NE(hotbar, nullptr);
    // The bot's own record of its last tap must agree with the game, which shows that the taps
    // reached the hotbar.
    EXPECT_EQ(hotbar->GetSelectedItemIndex(), done.lastHotbarSlot);
    EXPECT_GT(Horizontal(s.Local(0)->GetTransform().Position(), start), 3.f) << "the bot's player went somewhere";
    EXPECT_GT(std::abs(s.Local(0)->mouseLook->LookAngles().y - startYaw), 1.f) << "and turned round";
    EXPECT_LT(Horizontal(s.Local(1)->GetTransform().Position(), idleStart), 0.1f) << "the other player stood still";

    watching0.Look();
    watching1.Look();
    // Device 1 sees the bot's player, which moved; device 0 sees the idle one, so it counts one
    // player seen and none moved.
    EXPECT_EQ(watching1.OthersSeen(), 1);
    EXPECT_EQ(watching1.OthersMoved(), 1);
    EXPECT_EQ(watching0.OthersSeen(), 1);
    EXPECT_EQ(watching0.OthersMoved(), 0);
}

TEST(SliceBotTest, TheSameSeedPlaysTheSameGame) {
    Vector3 starts[2], ends[2];
    for (int run = 0; run < 2; ++run) {
        // A new room for each run, with the device seeded by the fixture in the same way, so the
        // second run starts from the same state as the first.
        SliceRoom s(1);
        ASSERT_TRUE(s.Enter(0));
        starts[run] = s.Local(0)->GetTransform().Position();
        content::StartPlayerBot(s.Device(0), 42);
        s.room.StepSeconds(6.f);
        ends[run] = s.Local(0)->GetTransform().Position();
    }
    // Without this, two runs in which nothing happened would also count as equal.
    EXPECT_GT(Horizontal(ends[0], starts[0]), 1.f) << "the bot played";
    EXPECT_LT(glm::distance(ends[0], ends[1]), 1e-3f);
}

} // namespace
} // namespace ew::slice
