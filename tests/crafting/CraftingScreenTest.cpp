// The crafting screen as a player uses it: the Craft button of the inventory opens it, the menu
// picks the recipes shown, the recipe panel shows a recipe against what the player has and orders
// it, and the screen's own buttons close it or go back to the inventory.
#include "CraftingFixture.h"
#include "engine/ui/Window.h"
#include "game/core/PlayerEventHandler.h"

namespace ew::game::testing {
namespace {

using content::CraftingCategoryButtonName;

std::string TextOf(const Ref<Text>& text) { return text ? text->GetText() : "<none>"; }

// One long walk: each part starts from the screen state the part before it left, so the parts
// cannot be reordered. The control buttons tell the outcomes apart, coming back when play resumes
// and staying hidden when the inventory takes over.
TEST_F(CraftingTest, TheCraftButtonOpensTheScreenInPlaceOfTheInventoryAndItsButtonsLeaveIt) {
    SceneObject* controls = device.scene().FindObject("ControlButtons");
    ASSERT_NE(controls, nullptr);
    OpenCrafting();
    EXPECT_TRUE(crafting->IsActive());
    // OpenCrafting goes through the inventory, so finding it closed here shows that the Craft
    // button swapped the two screens rather than laying one over the other.
    EXPECT_TRUE(inventory->IsClosed());
    EXPECT_TRUE(crafting->window->IsOpen());
    EXPECT_FALSE(controls->ActiveSelf());
    EXPECT_TRUE(driver.Find(content::kCraftingCloseButtonName));
    EXPECT_TRUE(driver.Find(content::kCraftingInventoryButtonName));
    // The first recipe of the list is shown.
    ASSERT_NE(inspector->InspectedItem(), nullptr);
    EXPECT_EQ(inspector->InspectedItem()->m_Name, "Stick");
    EXPECT_EQ(TextOf(inspector->m_DesiredAmount), "x1");

    ASSERT_TRUE(driver.Tap(content::kCraftingCloseButtonName));
    // Twenty frames, as in OpenCrafting, let the window's animation run out before its state and
    // its buttons are checked.
    device.Frame(20);
    EXPECT_FALSE(crafting->IsActive());
    EXPECT_FALSE(crafting->window->IsOpen());
    EXPECT_TRUE(controls->ActiveSelf());
    EXPECT_FALSE(driver.Find(content::kCraftingCloseButtonName));
    EXPECT_FALSE(driver.Find(content::kCraftingInventoryButtonName));

    OpenCrafting();
    ASSERT_TRUE(driver.Tap(content::kCraftingInventoryButtonName));
    device.Frame(20);
    EXPECT_FALSE(crafting->IsActive());
    EXPECT_EQ(inventory->State.Get(), ET::InventoryState::Normal);
    EXPECT_FALSE(controls->ActiveSelf());

    // The inventory opened any other way while crafting takes the screen too.
    ASSERT_TRUE(driver.Tap("CraftButton"));
    device.Frame();
    ASSERT_TRUE(crafting->IsActive());
    // OpenCrafting uses this same call to open the inventory. Crafting has to give way within the
    // call, since no frame runs before the checks.
    inventory->InventoryAction();
    EXPECT_FALSE(crafting->IsActive());
    EXPECT_FALSE(controls->ActiveSelf());

    // And so does dying.
    auto& player = device.scene().CreateObject("Player").AddComponent<PlayerEventHandler>();
    // The screen learns of a death through the player it was given, so the handover comes before
    // Death is sent. The inventory, left open by the step above, provides the Craft button for the
    // next tap.
    crafting->SetPlayer(player, nullptr);
    ASSERT_TRUE(driver.Tap("CraftButton"));
    device.Frame();
    ASSERT_TRUE(crafting->IsActive());
    player.Death.Send();
    EXPECT_FALSE(crafting->IsActive());
    // Death leads to no other screen, so the controls return here, unlike after the two ways into
    // the inventory.
    EXPECT_TRUE(controls->ActiveSelf());
}

TEST_F(CraftingTest, TheMenuShowsTheRecipesOfItsCategoryBehindAHighlight) {
    // One slot per craftable item, named after it.
    ASSERT_NE(list->FindSlot("Plank"), nullptr);
    EXPECT_EQ(list->FindSlot("Plank")->GetObject().Name(), "Recipe Slot (Plank)");
    // Wood and Berries are in the database without a recipe, so the lookup gives null for them.
    EXPECT_EQ(list->FindSlot("Wood"), nullptr);
    EXPECT_EQ(list->FindSlot("Berries"), nullptr);

    OpenCrafting();
    struct Case {
        const char* category;
        std::vector<std::string> shown, hidden;
    };
    // The Resources recipes are on show when the screen opens, so Tools goes first: both taps then
    // change the category, and the second has to bring back slots that the first one hid.
    for (const Case& c : {Case{"Tools", {"Axe", "Pickaxe"}, {"Stick", "Plank", "Rope"}},
                          Case{"Resources", {"Stick", "Plank", "Rope"}, {"Axe", "Pickaxe"}}}) {
        SCOPED_TRACE(c.category);
        ASSERT_TRUE(driver.Tap(CraftingCategoryButtonName(c.category)));
        device.Frame();
        // FindSlot also returns slots of a category that is not shown, so being hidden is judged
        // by the active state and not by a null result.
        for (const auto& name : c.shown) EXPECT_TRUE(list->FindSlot(name)->GetObject().ActiveInHierarchy()) << name;
        for (const auto& name : c.hidden) EXPECT_FALSE(list->FindSlot(name)->GetObject().ActiveInHierarchy()) << name;
        EXPECT_EQ(TextOf(menu->m_CategoryName), c.category);
        // Behind the selected button, where it is.
        SceneObject* highlight = menu->Highlight();
        ASSERT_NE(highlight, nullptr);
        EXPECT_TRUE(highlight->ActiveSelf());
        EXPECT_EQ(highlight->GetTransform().GetSiblingIndex(), 0);
        const SceneObject* button = driver.Find(CraftingCategoryButtonName(c.category));
        EXPECT_LT(glm::length(driver.CenterOf(*highlight) - driver.CenterOf(*button)), 0.5f);
    }
}

TEST_F(CraftingTest, TheRecipePanelShowsTheRecipeAgainstWhatTheInventoryHolds) {
    // For two axes the wood suffices (6 of 7) and the stone does not (1 of 2), which puts both
    // colours in one table. Were the hotbar counted, the stone row would read 6 and look
    // sufficient.
    Give("Wood", 7);
    Give("Stone", 1);
    Put("Hotbar", 0, "Stone", 5); // not what crafting counts
    OpenCrafting();
    ASSERT_TRUE(driver.Tap(CraftingCategoryButtonName("Tools")));
    ASSERT_TRUE(driver.Tap("Recipe Slot (Axe)"));
    device.Frame(10);
    ASSERT_TRUE(inspector->m_Window->IsOpen());
    EXPECT_EQ(TextOf(inspector->m_ItemName), "Axe");
    ASSERT_TRUE(driver.Tap(content::kCraftPlusButtonName));
    device.Frame(5);

    struct Row {
        std::string amount, type, total, have;
        bool enough;
    };
    // The total is the amount per unit times the desired amount: 3 wood x 2 = 6 and 1 stone x 2 =
    // 2. The table keeps its four rows for every recipe, and the rows an axe does not need are
    // blank.
    const Row expected[] = {{"3", "Wood", "6", "7", true}, {"1", "Stone", "2", "1", false}, {"", "", "", "", true},
                            {"", "", "", "", true}};
    ASSERT_EQ(inspector->m_RequiredItemsTable.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const RequiredItemRow& row = *inspector->m_RequiredItemsTable[i];
        EXPECT_EQ(TextOf(row.m_Amount), expected[i].amount);
        EXPECT_EQ(TextOf(row.m_Type), expected[i].type);
        EXPECT_EQ(TextOf(row.m_Total), expected[i].total);
        EXPECT_EQ(TextOf(row.m_Have), expected[i].have);
        // Blank rows have no colour to check, so their "enough" value in the expected table is not
        // used.
        if (!expected[i].type.empty()) {
            EXPECT_EQ(row.m_Have->GetColor(), expected[i].enough ? row.m_HaveEnoughColor : row.m_DontHaveEnoughColor);
        }
    }
    EXPECT_EQ(TextOf(inspector->m_DesiredAmount), "x2");
    // One axe takes 3 s, so two take 6 s.
    EXPECT_EQ(TextOf(inspector->m_TotalTime), "ETA: 6s");

    // A recipe longer than the table shows what fits.
    ASSERT_TRUE(driver.Tap("Recipe Slot (Pickaxe)"));
    // The pickaxe has five ingredients for four rows: Rope, the fourth, gets the last row and
    // Stick is left out. Choosing another recipe also puts the amount back from 2 to 1.
    device.Frame(5);
    EXPECT_EQ(TextOf(inspector->m_RequiredItemsTable[3]->m_Type), "Rope");
    EXPECT_EQ(TextOf(inspector->m_DesiredAmount), "x1");
}

// No wood is given in this test, so the limits found here belong to the counter itself and do not
// depend on what the player can afford.
TEST_F(CraftingTest, TheDesiredAmountStaysBetweenOneAndTheMost) {
    OpenCrafting();
    ASSERT_TRUE(driver.Tap("Recipe Slot (Plank)"));
    device.Frame();
    inspector->TryDecreaseAmount();
    EXPECT_EQ(inspector->DesiredAmount(), 1);
    // From 1, these calls would reach 1006 without the upper limit. At 999 planks of 2 s each the
    // time shown is 1998 s.
    for (int i = 0; i < 1005; ++i) inspector->TryIncreaseAmount();
    EXPECT_EQ(inspector->DesiredAmount(), 999);
    EXPECT_EQ(TextOf(inspector->m_DesiredAmount), "x999");
    EXPECT_EQ(TextOf(inspector->m_TotalTime), "ETA: 1998s");
    // A single step down shows at once, so the presses beyond the limit were not stored up.
    inspector->TryDecreaseAmount();
    EXPECT_EQ(inspector->DesiredAmount(), 998);
}

// Five wood lies between the cost of two planks (4) and of three (6), so the same panel first has
// an order refused and then, one step down, accepted.
TEST_F(CraftingTest, CraftingFromThePanelOrdersTheAmountAndKeepsThePanelOpen) {
    Give("Wood", 5);
    OpenCrafting();
    ASSERT_TRUE(driver.Tap("Recipe Slot (Plank)"));
    device.Frame();
    // Its own buttons take the selection from the recipe, and the panel stays.
    ASSERT_TRUE(driver.Tap(content::kCraftPlusButtonName));
    device.Frame(3);
    ASSERT_TRUE(inspector->m_Window->IsOpen());
    ASSERT_TRUE(driver.Tap(content::kCraftPlusButtonName));
    device.Frame(3);
    ASSERT_EQ(inspector->DesiredAmount(), 3);
    // Three planks need six wood: nothing happens.
    ASSERT_TRUE(driver.Tap(content::kCraftStartButtonName));
    device.Frame(3);
    EXPECT_EQ(Have("Wood"), 5);
    EXPECT_TRUE(Entries().empty());
    // A refused order keeps the chosen amount, which is why a single tap on minus is enough to
    // reach two below.
    EXPECT_EQ(inspector->DesiredAmount(), 3);

    ASSERT_TRUE(driver.Tap(content::kCraftMinusButtonName));
    ASSERT_TRUE(driver.Tap(content::kCraftStartButtonName));
    device.Frame(3);
    EXPECT_EQ(Have("Wood"), 1);
    ASSERT_EQ(Entries().size(), 1u);
    // Three frames are far less than the 2 s a plank takes, so neither unit has been delivered
    // yet.
    EXPECT_EQ(Entries()[0]->UnitsLeft(), 2);
    // The panel counts again and starts over at one.
    EXPECT_TRUE(inspector->m_Window->IsOpen());
    EXPECT_EQ(inspector->DesiredAmount(), 1);
    EXPECT_EQ(TextOf(inspector->m_RequiredItemsTable[0]->m_Have), "1");

    // Tapping the empty window lets the recipe go.
    driver.Tap(driver.CenterOf(*crafting->window->Content()) + Vector2(0.f, -250.f));
    device.Frame(15);
    EXPECT_FALSE(inspector->m_Window->IsOpen());
    EXPECT_FALSE(inspector->InspectedSlot);
}

// The panel's CRAFT button shows its normal colour each time the panel comes back, and so after the
// whole screen closes and opens again.
TEST_F(CraftingTest, TheCraftButtonLooksPressableEveryTimeThePanelReopens) {
    Give("Wood", 5);
    OpenCrafting();
    // Both the state and the drawn tint are compared, because a button can be back in its normal
    // state while its graphic still has another colour. An ASSERT in this lambda or the next ends
    // only the lambda, and the test goes on.
    const auto expectPressable = [&](const char* when) {
        SCOPED_TRACE(when);
        SceneObject* o = driver.Find(content::kCraftStartButtonName);
        ASSERT_NE(o, nullptr);
        Button* button = o->GetComponent<Button>();
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->TargetGraphic(), nullptr);
        EXPECT_EQ(button->CurrentState(), Selectable::State::Normal);
        EXPECT_EQ(button->TargetGraphic()->Tint(), button->Colors().normalColor * button->Colors().colorMultiplier);
    };
    const auto showRecipe = [&] {
        ASSERT_TRUE(driver.Tap("Recipe Slot (Plank)"));
        device.Frame(15);
        ASSERT_TRUE(inspector->m_Window->IsOpen());
    };
    showRecipe();
    expectPressable("first shown");
    for (const char* when : {"shown again", "shown a third time"}) {
        // Let the recipe go, then take it again.
        driver.Tap(driver.CenterOf(*crafting->window->Content()) + Vector2(0.f, -250.f));
        device.Frame(15);
        // Without a panel that really closed, the next showRecipe would tap a recipe in an open
        // panel and prove nothing about reopening.
        ASSERT_FALSE(inspector->m_Window->IsOpen());
        showRecipe();
        expectPressable(when);
    }
    ASSERT_TRUE(driver.Tap(content::kCraftingCloseButtonName));
    device.Frame(15);
    OpenCrafting();
    showRecipe();
    expectPressable("after the screen reopened");
}

TEST_F(CraftingTest, TheQueueGoesOnWhileTheScreenIsClosed) {
    Give("Wood", 4);
    OpenCrafting();
    ASSERT_TRUE(driver.Tap("Recipe Slot (Plank)"));
    ASSERT_TRUE(driver.Tap(content::kCraftPlusButtonName));
    ASSERT_TRUE(driver.Tap(content::kCraftStartButtonName));
    ASSERT_EQ(Entries().size(), 1u);
    ASSERT_TRUE(driver.Tap(content::kCraftingCloseButtonName));
    // Two planks of 2 s each are done after 4 s, and the extra 0.2 s keeps the check clear of the
    // exact finishing frame.
    Seconds(4.2f);
    EXPECT_FALSE(crafting->window->IsOpen());
    EXPECT_EQ(Have("Plank"), 2);
    // Hidden with the window, it takes no taps.
    EXPECT_EQ(driver.TopmostAt(driver.CenterOf(queue->GetObject())), nullptr);
}

} // namespace
} // namespace ew::game::testing

namespace ew::game::testing {
namespace {

// The stray parts live in the same scene as the working screen, so the test covers both halves:
// they report what they lack, and they do not get between the inventory and the real queue.
TEST_F(CraftingTest, PartsAuthoredWithoutTheirReferencesSaySoAndStayOutOfTheWay) {
    Give("Wood", 2);
    SceneObject& stray = device.scene().CreateObject("Stray Crafting Parts");
    stray.AddComponent<CraftingMenu>();
    stray.AddComponent<RecipeInspector>();
    stray.AddComponent<CraftingQueue>();
    device.Frame();
    EXPECT_TRUE(device.log.Contains(LogLevel::Warning, "No categories were found as children, this menu is useless!"));
    EXPECT_TRUE(device.log.Contains(LogLevel::Error, "Please assign the Crafting List in the inspector!"));
    EXPECT_TRUE(device.log.Contains(LogLevel::Error, "The inventory is not assigned as a reference in the inspector!"));
    // The screen's own queue still takes the orders.
    EXPECT_TRUE(Order("Stick", 1));
    // The count is read from the screen's own queue, so an order that ended up in the stray one
    // would show as 0 here.
    EXPECT_EQ(queue->CountElements(), 1);
}

} // namespace
} // namespace ew::game::testing
