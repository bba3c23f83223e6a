// The heads-up display on the island itself, wired to the player the game controller spawns.
#include "content/screens/HudScreen.h"
#include "engine/audio/AudioService.h"
#include "game/frontend/PlayerVitalsGUI.h"
#include "game/frontend/ScreenFader.h"
#include "game/player/HitBox.h"
#include "slice/SliceFixture.h"

#include <gtest/gtest.h>

namespace ew::slice {
namespace {

TEST(HudInGame, TheBarsShowTheHurtAndDeathFadesToBlackUntilTheRespawn) {
    SliceRoom s(1);
    ASSERT_TRUE(s.Enter(0));
    s.room.StepSeconds(2.f);
    UiDriver ui(s.Device(0));
    auto* vitals = ui.Find<game::PlayerVitalsGUI>("Vitals");
    auto* fader = ui.Find<game::ScreenFader>(content::kScreenFaderName);
    ASSERT_TRUE(vitals && fader);
    game::PlayerManager* player = s.Local(0);

    player->GetComponent<game::HitBox>()->ReceiveDamage(game::HealthEventData(-20.f));
    s.room.Step(1);
    const float health = player->Player()->Health.Get();
    ASSERT_LT(health, 100.f);
    EXPECT_FLOAT_EQ(vitals->m_HealthBar->Size().x, health);

    player->GetComponent<game::HitBox>()->ReceiveDamage(game::HealthEventData(-500.f));
    s.room.StepSeconds(3.5f);
    EXPECT_FLOAT_EQ(fader->Opacity(), 1.f);
    EXPECT_FLOAT_EQ(AudioService::Of(s.Device(0)).ListenerVolume(), 0.f);

    // Ten seconds after the death a new body stands at a spawn point, and the view clears.
    ASSERT_TRUE(s.StepUntil([&] { return s.Local(0) && s.Local(0) != player; }, 10.f));
    s.room.StepSeconds(3.5f);
    EXPECT_FLOAT_EQ(fader->Opacity(), 0.f);
    EXPECT_FLOAT_EQ(AudioService::Of(s.Device(0)).ListenerVolume(), 1.f);
    EXPECT_FLOAT_EQ(vitals->m_HealthBar->Size().x, s.Local(0)->Player()->Health.Get());
}

} // namespace
} // namespace ew::slice
