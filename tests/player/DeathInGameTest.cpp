// The vitals in the game itself: the island, the player template and the on-screen controls.
#include "content/bot/LifeTally.h"
#include "content/bot/PlayerBot.h"
#include "content/screens/DamageScreen.h"
#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "game/core/GameController.h"
#include "game/player/DamageGUI.h"
#include "game/player/HitBox.h"
#include "game/player/RespawnTimer.h"
#include "game/player/PlayerDeathHandler.h"
#include "game/player/PlayerVitals.h"
#include "slice/SliceFixture.h"

#include <gtest/gtest.h>

namespace ew::slice {
namespace {

// Returns -1, which is no valid alpha, when there is no image of that name.
float Opacity(UiDriver& ui, const char* name) {
    auto* image = ui.Find<Image>(name);
    return image ? image->GetColor().a : -1.f;
}

TEST(VitalsInGame, AJumpOnLevelGroundCostsStaminaButNoHealth) {
    SliceRoom s(1);
    ASSERT_TRUE(s.Enter(0));
    s.room.StepSeconds(3.f); // down from the spawn point
    game::PlayerEventHandler& hub = *s.Local(0)->Player();
    ASSERT_FLOAT_EQ(hub.Health.Get(), 100.f) << "the drop from the spawn point does not hurt";
    std::vector<float> landings;
    // Added only after the player has come down from the spawn point, so the list holds no landing
    // from that drop.
    hub.Land.AddListener(game::Callback<float>::Unowned([&](float speed) { landings.push_back(speed); }));

    UiDriver finger = s.Finger(0, 3);
    finger.Press(s.CenterOf(0, content::ControlButtonObject("Jump")));
    s.room.Step(2);
    finger.Release();
    // Read right after the release: one jump takes about 15 from a full 100.
    EXPECT_NEAR(hub.Stamina.Get(), 85.f, 0.5f);
    s.room.StepSeconds(2.f);
    ASSERT_FALSE(landings.empty());
    // The landing beats the default limit of 4 and still costs nothing, so the player template
    // must set a higher limit than the default.
    EXPECT_GT(landings.back(), 4.f) << "faster than the vitals' default least hurting speed";
    EXPECT_FLOAT_EQ(hub.Health.Get(), 100.f);
}

TEST(VitalsInGame, ALandingJustPastTheLeastHurtingSpeedCostsAQuarterOfTheBarNotHalf) {
    SliceRoom s(1);
    ASSERT_TRUE(s.Enter(0));
    s.room.StepSeconds(3.f);
    game::PlayerManager* player = s.Local(0);
    game::PlayerVitals* vitals = player->playerVitals.Get();
    ASSERT_TRUE(vitals);
    game::PlayerEventHandler& hub = *player->Player();
    // Defense is a percentage: 20 would let 80 % of the damage through.
    const float defense = static_cast<float>(hub.Defense.Get());
    // Two such landings in a row (a hop off a rock) must not kill.
    hub.Land.Send(vitals->m_MinFallSpeed * 1.01f);
    const float lost = 100.f - hub.Health.Get();
    // Undoes both reductions to get back the raw fall damage. With no defense and a resistance of
    // 0.1, for example, a loss of 24.24 means 26.93 before them.
    const float beforeArmour = lost / (1.f - defense / 100.f) / (1.f - vitals->m_Resistance);
    // At the least hurting speed a landing costs 4/15 of the bar, 26.67, and the loss grows with
    // the speed: 1 % more gives 26.93. The check holds whatever m_MinFallSpeed is set to.
    EXPECT_NEAR(beforeArmour, 100.f * 4.f / 15.f * 1.01f, 0.5f);
}

TEST(VitalsInGame, ADeadPlayerLooksUpFromTheGroundThroughBloodAndComesBackTenSecondsLater) {
    SliceRoom s(1);
    ASSERT_TRUE(s.Enter(0));
    // Started before the blow so that it can count the death.
    content::LifeTally& life = content::StartLifeTally(s.Device(0));
    s.room.StepSeconds(3.f);
    game::PlayerManager* player = s.Local(0);
    UiDriver ui(s.Device(0));
    Camera* camera = game::GameController::WorldCamera(s.Device(0));
    ASSERT_TRUE(camera);
    const Vector3 feet = player->GetTransform().Position();

    player->GetComponent<game::HitBox>()->ReceiveDamage(game::HealthEventData(-500.f));
    // Ten steps are 0.2 s, which the times below include.
    s.room.Step(10);
    EXPECT_FLOAT_EQ(player->Player()->Health.Get(), 0.f);
    EXPECT_EQ(life.Deaths(), 1);
    EXPECT_GT(Opacity(ui, "Blood Screen"), 0.5f) << "a deadly blow floods the screen";

    // The view lies on the ground at the body's feet, looking up.
    SceneObject* deathCamera = player->playerDeathHandler->m_Camera.Get();
    ASSERT_TRUE(deathCamera);
    // The world camera is not replaced but hung under the death camera's object, and it moves to
    // the new body on respawn.
    EXPECT_TRUE(camera->GetTransform().IsChildOf(deathCamera->GetTransform()));
    const Vector3 eye = camera->GetTransform().Position();
    EXPECT_NEAR(eye.x, feet.x, 0.05f);
    EXPECT_NEAR(eye.z, feet.z, 0.05f);
    EXPECT_NEAR(eye.y, feet.y + 0.1f, 0.3f);
    // 330 degrees is the same as -30, a view tilted 30 degrees upward.
    EXPECT_NEAR(ToEuler(camera->GetTransform().Rotation()).x, 330.f, 0.1f);

    // The last two seconds are counted down.
    s.room.StepSeconds(7.6f); // 7.8 s since the blow
    auto* screen = s.Device(0).Scenes().ActiveScene().FindFirstComponent<game::DamageGUI>();
    ASSERT_TRUE(screen && screen->m_RespawnTimer);
    // The countdown belongs to the screen and not to the player, so the pointer is still good
    // after the respawn.
    SceneObject* countdown = &screen->m_RespawnTimer->GetObject();
    EXPECT_EQ(countdown->Name(), content::kRespawnTimerName);
    EXPECT_FALSE(countdown->ActiveSelf());
    EXPECT_LT(Opacity(ui, "Blood Screen"), 0.01f) << "the flash is over";
    // Now 8.2 s since the blow. The 1.8 s left are shown rounded up, as 00:02; a second later 0.8
    // s are left and it reads 00:01.
    s.room.StepSeconds(0.4f);
    EXPECT_TRUE(countdown->ActiveSelf());
    EXPECT_EQ(countdown->GetComponent<Text>()->GetText(), "00:02");
    s.room.StepSeconds(1.f);
    EXPECT_EQ(countdown->GetComponent<Text>()->GetText(), "00:01");
    EXPECT_EQ(s.Local(0), player) << "still the dead player";

    // 10.2 s since the blow. From here on `player` is only compared as an address, since its
    // object has been replaced.
    s.room.StepSeconds(1.f);
    game::PlayerManager* reborn = s.Local(0);
    ASSERT_TRUE(reborn);
    EXPECT_NE(reborn, player);
    EXPECT_FALSE(countdown->ActiveSelf());
    EXPECT_FLOAT_EQ(reborn->Player()->Health.Get(), 100.f);
    EXPECT_TRUE(camera->GetTransform().IsChildOf(reborn->GetTransform())) << "the view is back in the new body";
    // One more step lets the tally take in the new player; the respawn must not count as a second
    // death.
    s.room.Step();
    EXPECT_EQ(life.Deaths(), 1);
    EXPECT_FLOAT_EQ(life.Last().health, 100.f);
}

TEST(VitalsInGame, ABotThatNeitherEatsNorDrinksGetsHungryAndThirsty) {
    SliceRoom s(1);
    ASSERT_TRUE(s.Enter(0));
    content::LifeTally& life = content::StartLifeTally(s.Device(0));
    content::PlayerBot& bot = content::StartPlayerBot(s.Device(0), 7);
    s.room.StepSeconds(30.f);
    // Shows that the bot was really active, so the hunger and thirst below were reached in play.
    EXPECT_GT(bot.Done().jumps, 0);
    // Thirty points in thirty seconds, from a full bar: about one a second.
    EXPECT_NEAR(life.Last().hunger, 70.f, 1.f);
    EXPECT_NEAR(life.Last().thirst, 70.f, 1.f);
    EXPECT_GT(life.Last().health, 0.f);
    EXPECT_EQ(life.Deaths(), 0);
}

} // namespace
} // namespace ew::slice
