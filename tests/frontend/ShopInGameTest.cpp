// The shop on the island: a player in a room opens it from the on-screen controls and buys with
// the coins the device keeps, and the game's bot buys with its own.
#include "content/bot/BotShopping.h"
#include "content/bot/PlayerBot.h"
#include "content/screens/ShopScreen.h"
#include "game/core/GUIController.h"
#include "game/core/MonoSingleton.h"
#include "game/items/ItemContainer.h"
#include "game/player/MouseLook.h"
#include "game/shop/MoneyManager.h"
#include "game/shop/PurchasesManager.h"
#include "slice/SliceFixture.h"

#include <gtest/gtest.h>

namespace ew::game {
namespace {

// Runs the shop in a room of one device, first with taps by a finger and then with the bot left to
// do its own shopping. Coins go into the preferences before Enter, because the wallet takes its
// balance from there when it starts. After that, the tests reach the shop through MonoSingleton
// and compare its wallet with the goods. InventoryCount gives -1 when the interface or its
// container is absent, so a missing inventory cannot pass for an empty one.
int InventoryCount(App& app, const std::string& item) {
    auto* gui = MonoSingleton<GUIController>::Instance(app);
    ItemContainer* inventory = gui ? gui->FindContainer("Inventory") : nullptr;
    return inventory ? inventory->GetItemCount(item) : -1;
}

TEST(ShopInGame, APlayerOpensTheShopFromTheControlsAndBuysWithTheStoredCoins) {
    slice::SliceRoom s(1);
    App& app = s.Device(0);
    app.Prefs().SetInt(kCoinsKey, 20);
    ASSERT_TRUE(s.Enter(0));
    s.room.StepSeconds(1.f);
    MouseLook* look = s.Local(0)->mouseLook.Get();
    ASSERT_NE(look, nullptr);
    auto* shop = MonoSingleton<PurchasesManager>::Instance(app);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->mouseLook.Get(), look) << "the spawn hands the player's look to the shop";
    EXPECT_EQ(shop->moneyManager->money, 20);

    UiDriver finger = s.Finger(0, 4);
    ASSERT_TRUE(finger.Tap(content::kShopButtonName));
    s.room.StepSeconds(0.5f);
    EXPECT_TRUE(shop->active);
    EXPECT_TRUE(look->lockState) << "the look stays still while shopping";
    EXPECT_EQ(finger.Find(content::kStickName), nullptr) << "the controls are away";

    ASSERT_TRUE(finger.Tap("SUPPLIES Category"));
    ASSERT_TRUE(finger.Tap("Purchase Slot (Clean Water)"));
    // With the saved items cleared just before the answer, whatever is found under this key
    // afterwards was written by the purchase and not by an earlier save.
    app.Prefs().DeleteKey("ITEM");
    ASSERT_TRUE(finger.Tap(content::kShopYesName));
    EXPECT_EQ(InventoryCount(app, "Clean Water"), 5);
    auto water = content::GameItemDatabase(app)->GetItemByName("Clean Water");
    EXPECT_NE(app.Prefs().GetString("ITEM").find(std::to_string(water->Id()) + ","), std::string::npos)
        << "the player is saved with the purchase, items and all";
    s.room.Step();
    EXPECT_EQ(shop->moneyManager->money, 0);
    // The fallback of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(app.Prefs().GetInt(kCoinsKey, -1), 0);

    ASSERT_TRUE(finger.Tap("CloseButton"));
    s.room.StepSeconds(0.5f);
    EXPECT_FALSE(shop->active);
    EXPECT_FALSE(look->lockState);
    EXPECT_NE(finger.Find(content::kStickName), nullptr) << "the controls are back";
}

// What the bot's food costs in the game's items; the cases below are about it.
constexpr int kFoodPrice = 30;

// One run of the bot: the name of the case, the coins stored beforehand, the number of purchases
// expected, and the reason expected for giving up, empty when it buys.
struct BotCoins {
    const char* what;
    int coins;
    int bought;
    const char* gaveUp;
};

class ShopBot : public ::testing::TestWithParam<BotCoins> {};

TEST_P(ShopBot, BuysFoodOnceWhenItHasTheCoinsAndLeavesTheShopClosed) {
    const BotCoins& c = GetParam();
    slice::SliceRoom s(1);
    App& app = s.Device(0);
    app.Prefs().SetInt(kCoinsKey, c.coins);
    ASSERT_TRUE(s.Enter(0));
    std::shared_ptr<const ItemData> food;
    ASSERT_TRUE(content::GameItemDatabase(app)->FindItemByName(content::BotShopping::kItem, food));
    // The balances in the cases lie around this price, so a changed price stops the test here
    // instead of showing up as puzzling counts below.
    ASSERT_EQ(food->Purchase().value_or(Purchase{}).Price(), kFoodPrice);
    content::PlayerBot& bot = content::StartPlayerBot(app, 7);
    const auto* shopping = bot.GetComponent<content::BotShopping>();
    ASSERT_NE(shopping, nullptr);
    ASSERT_TRUE(s.StepUntil([&] { return shopping->CurrentStep() == content::BotShopping::Step::Done; }, 90.f));
    EXPECT_EQ(shopping->Bought(), c.bought);
    EXPECT_EQ(shopping->GaveUp(), c.gaveUp);
    auto* shop = MonoSingleton<PurchasesManager>::Instance(app);
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->active);
    // Each purchase brings 5 items for 30 coins: a balance of 30 ends with 5 items and 0 coins,
    // one of 29 with no items and all 29 coins.
    EXPECT_EQ(InventoryCount(app, content::BotShopping::kItem), 5 * c.bought);
    EXPECT_EQ(shop->moneyManager->money, c.coins - kFoodPrice * c.bought);
}

// The last argument makes the test's name from the case, so each name must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Coins, ShopBot,
                         ::testing::Values(BotCoins{"Enough", 30, 1, ""},
                                           BotCoins{"OneShort", 29, 0, "29 coins buy no Cooked Meat"}),
                         [](const ::testing::TestParamInfo<BotCoins>& param) { return std::string(param.param.what); });

} // namespace
} // namespace ew::game
