// The bot, playing a room's second device through its on-screen controls, places a campfire, fills
// it and leaves it burning on the master for everybody.
#include "content/bot/BotBuilding.h"
#include "content/bot/BotStations.h"
#include "content/bot/PlayerBot.h"
#include "game/items/SavableItem.h"
#include "game/stations/SmeltingStation.h"
#include "net/client/NetworkService.h"
#include "slice/SliceFixture.h"

#include <gtest/gtest.h>

namespace ew::stations_test {
namespace {

game::SmeltingStation* FirstCampfire(App& app) {
    for (auto* station : app.Scenes().ActiveScene().FindComponents<game::SmeltingStation>())
        if (station->m_Type == game::SmeltingStationType::Campfire) return station;
    return nullptr;
}

TEST(BotStations, LightsACampfireThatBurnsOnTheMaster) {
    slice::SliceRoom s(2);
    ASSERT_TRUE(s.Enter(0));
    ASSERT_TRUE(s.Enter(1));
    content::PlayerBot& bot = content::StartPlayerBot(s.Device(1), 5);
    const auto* stations = bot.GetComponent<content::BotStations>();
    ASSERT_NE(stations, nullptr);
    ASSERT_TRUE(s.StepUntil([&] { return stations->CurrentStep() == content::BotStations::Step::Done; }, 90.f));
    EXPECT_EQ(stations->GaveUp(), "");
    EXPECT_EQ(stations->Lit(), 1);
    s.room.Settle();
    game::SmeltingStation* onMaster = FirstCampfire(s.Device(0));
    game::SmeltingStation* onBot = FirstCampfire(s.Device(1));
    ASSERT_NE(onMaster, nullptr);
    ASSERT_NE(onBot, nullptr);
    EXPECT_TRUE(onMaster->IsBurning.Get());
    EXPECT_TRUE(onBot->IsBurning.Get());
    ASSERT_TRUE(onMaster->FuelSlot->HasItem());
    EXPECT_EQ(onMaster->FuelSlot->CurrentItem()->Name(), "Stick");
    ASSERT_TRUE(onMaster->InputSlot->HasItem());
    EXPECT_EQ(onMaster->InputSlot->CurrentItem()->Name(), "Wood");
    // Nobody has it open any more.
    EXPECT_FALSE(onMaster->IsUsed());
}

} // namespace
} // namespace ew::stations_test
