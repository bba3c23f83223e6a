// The bot on the island, once it has built, crafts what its wood allows through the crafting
// screen, and gives the screen back to the other halves of the bot when it is done.
#include "content/bot/BotBuilding.h"
#include "content/bot/BotCrafting.h"
#include "content/bot/BotFighting.h"
#include "content/bot/PlayerBot.h"
#include "game/core/GUIController.h"
#include "game/core/MonoSingleton.h"
#include "game/crafting/CraftingGUI.h"
#include "game/crafting/CraftingTally.h"
#include "game/items/InventoryController.h"
#include "game/items/ItemContainer.h"
#include "game/player/MouseLook.h"
#include "slice/SliceFixture.h"

#include <gtest/gtest.h>

namespace ew::crafting_test {
namespace {

TEST(BotCrafting, AfterBuildingItCraftsWithTheWoodLeftAndClosesTheScreen) {
    slice::SliceRoom s(1);
    ASSERT_TRUE(s.Enter(0));
    App& app = s.Device(0);
    content::PlayerBot& bot = content::StartPlayerBot(app, 5);
    content::StartBotFighting(bot);
    const auto* builder = bot.GetComponent<content::BotBuilding>();
    const auto* crafter = bot.GetComponent<content::BotCrafting>();
    ASSERT_NE(crafter, nullptr);
    ASSERT_TRUE(s.StepUntil([&] { return builder->CurrentStep() == content::BotBuilding::Step::Done; }, 60.f));
    ASSERT_EQ(builder->Built(), 2);

    // While the screen is open the look stays still.
    auto* crafting = game::MonoSingleton<game::CraftingGUI>::Instance(app);
    ASSERT_TRUE(s.StepUntil([&] { return crafting->IsActive(); }, 40.f));
    game::MouseLook* look = s.Local(0)->mouseLook.Get();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(crafting->mouseLook.Get(), look);
    EXPECT_TRUE(look->lockState);

    // A club and three sticks from the 20 wood the building left.
    ASSERT_TRUE(s.StepUntil([&] { return game::CraftingTally::Of(app).crafted >= 4 && !crafter->Busy(); }, 40.f));
    EXPECT_EQ(crafter->Ordered(), 2);
    auto* gui = game::MonoSingleton<game::GUIController>::Instance(app);
    const game::ItemContainer* inventory = gui->FindContainer("Inventory");
    EXPECT_EQ(inventory->GetItemCount("Wooden Club"), 1);
    EXPECT_EQ(inventory->GetItemCount("Stick"), 3);
    EXPECT_EQ(inventory->GetItemCount("Wood"), 20 - 3 - 3);
    // The screen is closed and the controls are back for the rest of the bot.
    EXPECT_FALSE(crafting->IsActive());
    EXPECT_FALSE(look->lockState);
    EXPECT_TRUE(game::MonoSingleton<game::InventoryController>::Instance(app)->IsClosed());
    EXPECT_NE(app.Scenes().ActiveScene().FindObject(content::ControlButtonObject("Attack")), nullptr);
}

} // namespace
} // namespace ew::crafting_test
