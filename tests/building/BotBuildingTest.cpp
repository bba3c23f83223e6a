// The bot on the island, playing a room's second device through its on-screen controls, builds a
// foundation and a wall that the master client creates for both devices.
#include "content/bot/BotBuilding.h"
#include "content/bot/BotFighting.h"
#include "content/bot/PlayerBot.h"
#include "game/building/BuildingHelpers.h"
#include "game/building/PlacementTally.h"
#include "game/core/GUIController.h"
#include "game/core/GameStatics.h"
#include "game/core/PlayerEventHandler.h"
#include "game/core/MonoSingleton.h"
#include "game/items/ItemContainer.h"
#include "net/client/NetworkView.h"
#include "slice/SliceFixture.h"

#include <gtest/gtest.h>

namespace ew::building_test {
namespace {

int PlacedOn(App& app, const std::string& name) {
    int n = 0;
    for (auto* view : app.Scenes().ActiveScene().FindComponents<net::NetworkView>())
        if (view->TemplatePath() == "Placement/" + name) ++n;
    return n;
}

// The game's bot also fights: its axe must not take the hands back while the plan is in use.
class BotBuilding : public ::testing::TestWithParam<bool> {};

TEST_P(BotBuilding, BuildsAFoundationAndAWallThroughTheMaster) {
    slice::SliceRoom s(2);
    ASSERT_TRUE(s.Enter(0));
    ASSERT_TRUE(s.Enter(1));
    content::PlayerBot& bot = content::StartPlayerBot(s.Device(1), 5);
    if (GetParam()) content::StartBotFighting(bot);
    const auto* builder = bot.GetComponent<content::BotBuilding>();
    ASSERT_NE(builder, nullptr);
    ASSERT_TRUE(s.StepUntil([&] { return builder->CurrentStep() == content::BotBuilding::Step::Done; }, 60.f));
    EXPECT_EQ(builder->GaveUp(), "");
    EXPECT_EQ(builder->Built(), 2);
    // Its one tap on the turn button turned the foundation a step; only the master's own
    // placements take the turn back.
    EXPECT_EQ(builder->Turns(), 1);
    auto* helpers = game::MonoSingleton<game::BuildingHelpers>::Instance(s.Device(1));
    ASSERT_NE(helpers, nullptr);
    EXPECT_FLOAT_EQ(helpers->m_RotationOffset, 120.f);
    EXPECT_EQ(game::PlacementTally::Of(s.Device(1)).placed, 2);
    EXPECT_EQ(game::PlacementTally::Of(s.Device(0)).placed, 0);
    s.room.Settle();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(PlacedOn(s.Device(i), "Foundation"), 1) << "device " << i;
        EXPECT_EQ(PlacedOn(s.Device(i), "Wall"), 1) << "device " << i;
    }
    // Paid from the bot's own inventory: its wood went down by a foundation and a wall.
    auto* gui = game::MonoSingleton<game::GUIController>::Instance(s.Device(1));
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->FindContainer("Inventory")->GetItemCount("Wood"), 30 - 6 - 4);
}

// Its wood taken away while it places: no piece is ever made, it gives up, and it leaves
// build mode on the way out, so the other parts of the bot get the normal controls back.
TEST(BotBuildingGivingUp, LeavesBuildModeWhenAStepRunsOutOfTime) {
    slice::SliceRoom s(1);
    ASSERT_TRUE(s.Enter(0));
    content::PlayerBot& bot = content::StartPlayerBot(s.Device(0), 5);
    const auto* builder = bot.GetComponent<content::BotBuilding>();
    ASSERT_NE(builder, nullptr);
    ASSERT_TRUE(s.StepUntil([&] { return builder->CurrentStep() == content::BotBuilding::Step::Place; }, 60.f));
    auto* gui = game::MonoSingleton<game::GUIController>::Instance(s.Device(0));
    ASSERT_NE(gui, nullptr);
    game::ItemContainer* inventory = gui->FindContainer("Inventory");
    inventory->RemoveItems("Wood", inventory->GetItemCount("Wood"));

    ASSERT_TRUE(s.StepUntil([&] { return builder->CurrentStep() == content::BotBuilding::Step::Done; }, 60.f));
    EXPECT_FALSE(builder->GaveUp().empty());
    EXPECT_EQ(builder->Built(), 0);
    auto* player = game::GameStatics::Of(s.Device(0)).LocalPlayer.Get();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->SelectBuildable.Active()) << "the building menu was left open";
    EXPECT_FALSE(player->CanShowObjectPreview.Get()) << "still in build mode";
    SceneObject* exit = s.Device(0).Scenes().ActiveScene().FindObject("ExitBuildMode Button");
    EXPECT_TRUE(exit == nullptr || !exit->ActiveInHierarchy()) << "the build buttons are still on screen";
}

INSTANTIATE_TEST_SUITE_P(AloneAndBesideTheFighter, BotBuilding, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Fighting" : "Building";
                         });

} // namespace
} // namespace ew::building_test
