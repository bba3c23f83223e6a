// The item shop over the inventory screen: its offers and categories, opening and closing, and
// purchases paid with the coin wallet.
#include "ShopFixture.h"

#include "game/shop/BuyWindow.h"
#include "game/shop/PurchasesMenu.h"
#include "game/frontend/CategoryButton.h"

#include <algorithm>

namespace ew::game::shoptest {
namespace {

// Works the shop by taps and checks what a purchase does to the wallet, the inventory, the
// messages and the number of saves. Build has to come first in a test: it stores the coins before
// the screens exist and empties the starting items afterwards. OpenShop then shows the offers, and
// Buy taps a category, an offer and yes. The game's own items are used except in one test, which
// fills its own database through Priced.
ItemData Priced(std::string name, int price, int amount, std::string displayName = "") {
    ItemData item;
    item.m_Name = std::move(name);
    item.m_DisplayName = std::move(displayName);
    item.m_Icon = "Icons/" + item.m_Name;
    item.m_StackSize = 50;
    item.m_Purchase = Purchase{price, amount};
    return item;
}

TEST_F(ShopTest, EveryItemWithAPriceIsOfferedWithItsNameCountAndPrice) {
    Build(0);
    std::vector<std::string> priced;
    for (const ItemCategory& category : db->Categories())
        for (const auto& item : category.Items())
            if (item->Purchase() && item->Purchase()->Price() > 0) priced.push_back(item->Name());
    // Without this, a database with no priced items would let the comparison below pass on two
    // empty lists.
    ASSERT_FALSE(priced.empty());
    std::vector<std::string> offered;
    for (PurchaseSlot* slot : Offers()) offered.push_back(slot->Result->Name());
    EXPECT_EQ(offered, priced) << "one offer per priced item, in database order";

    for (PurchaseSlot* slot : Offers()) {
        SCOPED_TRACE(slot->Result->Name());
        EXPECT_EQ(slot->GetObject().Name(), "Purchase Slot (" + slot->Result->Name() + ")");
        EXPECT_EQ(slot->m_PriceHolder->GetText(), std::to_string(slot->Result->Purchase()->Price()));
        // The shown name carries the count when there is more than one item, so it can differ from
        // the database name that the object is named after.
        EXPECT_EQ(slot->m_PurchaseName->GetText(), slot->m_ItemName);
        EXPECT_EQ(slot->m_IconHolder->Sprite(), slot->Result->Icon());
    }
    ASSERT_TRUE(Offer("Pistol") && Offer("Iron Ingot"));
    EXPECT_EQ(Offer("Pistol")->m_ItemName, "Pistol") << "one item: the bare name";
    EXPECT_EQ(Offer("Iron Ingot")->m_ItemName, "Iron Ingot <color=#ffffffff>x10</color>") << "ten: the count in white";
}

TEST_F(ShopTest, OnlyPricesAboveNothingAreOfferedAndTheDisplayNameComesFirst) {
    std::vector<ItemDatabase::CategoryDraft> categories(1);
    categories[0].name = "Gun";
    // The prices lie on both sides of the limit: -5 and 0 must be left out, and 1 is the lowest
    // that is offered.
    categories[0].items = {Priced("Free", 0, 1), Priced("Owed", -5, 1), Priced("Penny", 1, 1),
                           Priced("Box", 3, 2, "Box of Things"), Priced("Unpriced", 0, 0)};
    // Priced fills in a purchase for each item it makes. Taking it off the last one gives an item
    // with no purchase at all, unlike "Free", which has one with a price of 0.
    categories[0].items.back().m_Purchase.reset();
    Build(0, std::make_shared<ItemDatabase>(std::move(categories)));
    std::vector<std::string> offered;
    for (PurchaseSlot* slot : Offers()) offered.push_back(slot->Result->Name());
    EXPECT_EQ(offered, (std::vector<std::string>{"Penny", "Box"}));
    // Offers are looked up by the database name, so this one is found as "Box" although the player
    // reads "Box of Things".
    ASSERT_TRUE(Offer("Box"));
    EXPECT_EQ(Offer("Box")->m_ItemName, "Box of Things <color=#ffffffff>x2</color>");
}

TEST_F(ShopTest, TheQuestionNamesTheOfferAsShownAndNoForgetsIt) {
    Build(0);
    OpenShop();
    ASSERT_TRUE(driver.Tap("AMMO Category"));
    ASSERT_TRUE(driver.Tap("Purchase Slot (Arrow)"));
    // The window keeps the pressed offer in inspectedSlot while the question is up. Answering no
    // has to clear that and put the text back to "-", not just hide the question.
    auto* confirm = shop->m_BuyWindow.Get();
    ASSERT_TRUE(confirm->message->ActiveSelf());
    EXPECT_EQ(confirm->description->GetText(), "Do you really want to buy \"Arrow <color=#ffffffff>x20</color>\"?");
    EXPECT_EQ(confirm->inspectedSlot.Get(), Offer("Arrow"));
    ASSERT_TRUE(driver.Tap(content::kShopNoName));
    EXPECT_FALSE(confirm->message->ActiveSelf());
    EXPECT_EQ(confirm->description->GetText(), "-");
    EXPECT_EQ(confirm->inspectedSlot.Get(), nullptr);
}

TEST_F(ShopTest, ACategoryButtonShowsExactlyTheOffersOfItsCategoriesFromTheTop) {
    Build(0);
    // Builds the expected list from each item's own category, walking the offers in scene order so
    // that it can be compared with ShownOffers element by element.
    auto inCategories = [&](const std::vector<std::string>& names) {
        std::vector<std::string> expected;
        for (PurchaseSlot* slot : Offers())
            if (std::find(names.begin(), names.end(), slot->Result->Category()) != names.end())
                expected.push_back(slot->Result->Name());
        return expected;
    };
    PurchasesMenu& menu = *shop->m_PurchasesMenu.Get();
    OpenShop();
    ASSERT_NE(menu.SelectedCategory.Get().Get(), nullptr) << "the first button is selected at start";
    EXPECT_EQ(menu.SelectedCategory.Get()->m_DisplayName, "WEAPONS");
    // One button can stand for several item categories: WEAPONS covers four of them, while AMMO
    // below covers one.
    EXPECT_EQ(ShownOffers(), inCategories({"Melee", "Bow", "Throwable", "Gun"}));

    // The offers share this parent, so moving it stands in for a scroll. Without the move, the
    // later check for y 0 would hold even if the menu never reset the position.
    RectNode& rows = *Offer("Pistol")->GetObject().Parent()->GetComponent<RectNode>();
    rows.SetAnchoredPosition({0.f, 120.f}); // scrolled down
    ASSERT_TRUE(driver.Tap("AMMO Category"));
    EXPECT_EQ(ShownOffers(), inCategories({"Ammunition"}));
    EXPECT_EQ(rows.AnchoredPosition().y, 0.f) << "back at the top";
    EXPECT_EQ(menu.m_CategoryName->GetText(), "AMMO");
    SceneObject* highlight = menu.m_SpawnedBackground.Get();
    ASSERT_NE(highlight, nullptr);
    EXPECT_TRUE(highlight->ActiveSelf());
    EXPECT_EQ(highlight->GetTransform().GetSiblingIndex(), 0) << "drawn behind the buttons";
    SceneObject* ammo = driver.Find("AMMO Category");
    EXPECT_EQ(highlight->GetComponent<RectNode>()->AnchoredPosition(), ammo->GetComponent<RectNode>()->AnchoredPosition());
}

TEST_F(ShopTest, AMenuWithoutCategoryButtonsSaysSoAndSelectsNothing) {
    Build(0);
    SceneObject& empty = device.scene().CreateObject("Empty Menu");
    auto& menu = empty.AddComponent<PurchasesMenu>();
    // The frame lets the new menu start before its warning is looked for.
    device.Frame();
    EXPECT_TRUE(device.log.Contains(LogLevel::Warning, "No categories were found as children, this menu is useless!"));
    EXPECT_EQ(menu.SelectedCategory.Get().Get(), nullptr);
}

TEST_F(ShopTest, OpeningTakesOverTheScreenAndClosingGivesItBack) {
    Build(0);
    SceneObject& controls = *inventory->controlButtons.Get();
    Button& close = *inventory->closeButton.Get();
    Button& toInventory = *shop->inventoryButton.Get();

    OpenShop();
    EXPECT_TRUE(shop->active);
    EXPECT_TRUE(shop->window->IsOpen());
    EXPECT_TRUE(look->lockState);
    EXPECT_FALSE(controls.ActiveSelf());
    EXPECT_TRUE(close.GetObject().ActiveSelf());
    EXPECT_TRUE(toInventory.GetObject().ActiveSelf());
    // A second listener on the close button would run the close action twice for one press.
    shop->Open();
    EXPECT_EQ(close.onClick.ListenerCount(), 1) << "opening an open shop does nothing";

    ASSERT_TRUE(driver.Tap("CloseButton"));
    device.Frame(20);
    EXPECT_FALSE(shop->active);
    EXPECT_FALSE(shop->window->IsOpen());
    EXPECT_FALSE(look->lockState);
    EXPECT_TRUE(controls.ActiveSelf());
    EXPECT_FALSE(close.GetObject().ActiveSelf());
    // The shop and the inventory share this close button, so each has to take its own listener off
    // again when it closes.
    EXPECT_EQ(close.onClick.ListenerCount(), 0);
    EXPECT_FALSE(toInventory.GetObject().ActiveSelf());
    EXPECT_FALSE(inventory->craftButton->GetObject().ActiveSelf());

    // Closing a closed shop leaves the inventory that opened since as it is.
    inventory->InventoryAction();
    shop->Close();
    EXPECT_FALSE(controls.ActiveSelf());
    EXPECT_TRUE(close.GetObject().ActiveSelf());
    EXPECT_TRUE(inventory->craftButton->GetObject().ActiveSelf());

    // Opening the shop closes the inventory; its own inventory button goes back to it.
    shop->Open();
    device.Frame(20);
    EXPECT_TRUE(inventory->IsClosed());
    // The one listener left is the shop's. A count of 2 would mean a press also ran the
    // inventory's action.
    EXPECT_EQ(close.onClick.ListenerCount(), 1) << "the inventory's close action went with it";
    ASSERT_TRUE(driver.Tap(content::kShopInventoryButtonName));
    EXPECT_FALSE(shop->active);
    EXPECT_FALSE(inventory->IsClosed());
}

TEST_F(ShopTest, BuyingWithExactlyThePriceLeavesNoCoinsAndReportsTheGain) {
    // The balance equals the pistol's price. With the 499 of the next test it fixes the limit: an
    // equal balance pays, and one coin less does not.
    Build(500);
    OpenShop();
    Buy("WEAPONS", "Pistol");
    EXPECT_EQ(InventoryCount("Pistol"), 1);
    EXPECT_EQ(Wallet().money, 0);
    EXPECT_EQ(device.app.Prefs().GetInt(kCoinsKey, -1), 0);
    EXPECT_EQ(save->saves, 1) << "the player is saved with the purchase";
    EXPECT_EQ(MessageLines(), (std::vector<std::string>{"Gathered <color=#FFEB04>Pistol</color> x 1"}));
    EXPECT_TRUE(OpenBoxes().empty());
    EXPECT_FALSE(shop->m_BuyWindow->message->ActiveSelf());
}

TEST_F(ShopTest, OneCoinShortBuysNothingAndOnlyTheBalanceFlashes) {
    Build(499);
    OpenShop();
    Buy("WEAPONS", "Pistol");
    EXPECT_EQ(InventoryCount("Pistol"), 0);
    EXPECT_EQ(Wallet().money, 499);
    // Green is compared because a label turning red loses it. The check comes soon after the
    // refusal, as the flash fades with time.
    EXPECT_LT(Wallet().UIMoney->GetColor().g, Wallet().mainColor.g) << "the balance flashes red";
    EXPECT_TRUE(OpenBoxes().empty()) << "no message box";
    EXPECT_TRUE(MessageLines().empty());
    EXPECT_EQ(save->saves, 0);
}

TEST_F(ShopTest, AFullInventoryTakesNothingAndCostsNothing) {
    Build(1000);
    FillWithStone(0);
    OpenShop();
    Buy("WEAPONS", "Pistol");
    // This text is for an inventory where nothing fits; when a part would fit, as in the cases
    // below, the text is "Not enough room in the inventory!".
    EXPECT_EQ(OpenBoxes(), (std::vector<Box>{{"ERROR", "Inventory is full!"}}));
    EXPECT_EQ(InventoryCount("Pistol"), 0);
    EXPECT_EQ(Wallet().money, 1000);
    EXPECT_EQ(save->saves, 0);
    EXPECT_TRUE(MessageLines().empty());
}

// Arrows come twenty to a purchase, 32 to a stack, for 40 coins; every slot after the arrows is full.
struct PartialFill {
    // Names the case in the test's name and, through PrintTo, in the output of a failure.
    const char* what;
    std::vector<int> arrowStacks; // in the first slots
    bool bought;
};

// GoogleTest finds this overload through the parameter's namespace; without it, a failure would
// print the struct as raw bytes.
void PrintTo(const PartialFill& c, std::ostream* out) { *out << c.what; }

// ShopTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class ShopPartialFillTest : public ShopTest, public ::testing::WithParamInterface<PartialFill> {};

TEST_P(ShopPartialFillTest, APurchaseIsMadeWholeOrNotAtAll) {
    const PartialFill& c = GetParam();
    Build(100);
    int before = 0;
    // The stacks go into the slots from 0 on, and their sum is kept so the result can be checked
    // against what was there before.
    for (std::size_t i = 0; i < c.arrowStacks.size(); ++i) {
        Put(static_cast<int>(i), "Arrow", c.arrowStacks[i]);
        before += c.arrowStacks[i];
    }
    // Stone starts in the slot right after the last arrows. Starting earlier would overwrite
    // arrows, and starting later would leave an empty slot with room for the whole purchase.
    FillWithStone(static_cast<int>(c.arrowStacks.size()));
    OpenShop();
    Buy("AMMO", "Arrow");
    if (c.bought) {
        EXPECT_EQ(InventoryCount("Arrow"), before + 20);
        // 100 coins less the price of 40.
        EXPECT_EQ(Wallet().money, 60);
        EXPECT_EQ(MessageLines(), (std::vector<std::string>{"Gathered <color=#FFEB04>Arrow</color> x 20"}));
        EXPECT_TRUE(OpenBoxes().empty());
        EXPECT_EQ(save->saves, 1);
    } else {
        // A purchase that added what fits before finding the rest has no place would fail here,
        // for example with 5 more arrows in the first case.
        EXPECT_EQ(InventoryCount("Arrow"), before) << "nothing of it comes in";
        EXPECT_EQ(Wallet().money, 100) << "and nothing is paid";
        EXPECT_EQ(OpenBoxes(), (std::vector<Box>{{"ERROR", "Not enough room in the inventory!"}}));
        EXPECT_TRUE(MessageLines().empty());
        EXPECT_EQ(save->saves, 0);
    }
}

// Room is 32 less each stack: {27} leaves 5, {20, 25} leaves 12 + 7 = 19, one short of a purchase,
// and {20, 24} leaves 12 + 8 = 20, just enough when split over two stacks.
INSTANTIATE_TEST_SUITE_P(Room, ShopPartialFillTest,
                         ::testing::Values(PartialFill{"RoomForFive", {27}, false},
                                           PartialFill{"RoomForNineteen", {20, 25}, false},
                                           PartialFill{"RoomForTwentyInTwoStacks", {20, 24}, true}),
                         [](const ::testing::TestParamInfo<PartialFill>& param) { return std::string(param.param.what); });

} // namespace
} // namespace ew::game::shoptest
