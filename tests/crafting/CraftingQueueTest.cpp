// The crafting queue: orders take their ingredients at once, craft one at a time oldest first,
// give back what was not delivered when cancelled, and never number more than eight.
#include "CraftingFixture.h"
#include "game/crafting/CraftingTally.h"

namespace ew::game::testing {
namespace {

TEST_F(CraftingTest, OrdersTakeTheirIngredientsAtOnceAndAreCraftedOldestFirst) {
    Give("Wood", 20);
    Give("Stone", 2);
    ASSERT_TRUE(Order("Plank", 2));
    ASSERT_TRUE(Order("Axe", 1));
    EXPECT_EQ(Have("Wood"), 20 - 4 - 3);
    EXPECT_EQ(Have("Stone"), 1);

    // The newest order is drawn first; the oldest one crafts.
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->Result()->m_Name, "Axe");
    EXPECT_EQ(entries[1]->Result()->m_Name, "Plank");
    EXPECT_EQ(queue->ActiveElement(), entries[1]);
    EXPECT_EQ(TimeText(*entries[0]), "3s (x1)");
    EXPECT_EQ(TimeText(*entries[1]), "2s (x2)");

    Seconds(0.5f);
    EXPECT_EQ(TimeText(*entries[1]), "2s (x2)"); // 1.5 s left, shown rounded up
    EXPECT_NEAR(entries[1]->m_ProgressBar->FillAmount(), 0.25f, 0.02f);
    Seconds(1.6f);
    EXPECT_EQ(Have("Plank"), 1);
    EXPECT_EQ(Have("Axe"), 0);
    Seconds(2.f);
    EXPECT_EQ(Have("Plank"), 2);
    EXPECT_EQ(queue->ActiveElement()->Result()->m_Name, "Axe");
    Seconds(3.1f);
    EXPECT_EQ(Have("Axe"), 1);
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(queue->ActiveElement(), nullptr);

    // An empty queue starts the next order at once.
    ASSERT_TRUE(Order("Stick", 1));
    Seconds(1.1f);
    EXPECT_EQ(Have("Stick"), 1);
}

TEST_F(CraftingTest, CancellingGivesBackTheUnitsNotDeliveredTheOneInProgressToo) {
    Give("Wood", 10);
    ASSERT_TRUE(Order("Plank", 5));
    EXPECT_EQ(Have("Wood"), 0);
    Seconds(6.5f); // three delivered, the fourth under way
    ASSERT_EQ(Have("Plank"), 3);
    QueueElement* entry = queue->ActiveElement();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->UnitsLeft(), 2);
    entry->CancelCrafting();
    EXPECT_EQ(Have("Wood"), 4);
    EXPECT_EQ(queue->ActiveElement(), nullptr);
    Seconds(3.f);
    EXPECT_EQ(Have("Plank"), 3);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(CraftingTest, CancellingAWaitingOrderLeavesTheActiveOneAndCancellingTheActiveStartsTheOldestWaiting) {
    Give("Wood", 20);
    Give("Stone", 1);
    ASSERT_TRUE(Order("Plank", 1)); // active
    ASSERT_TRUE(Order("Axe", 1));   // waiting, older
    ASSERT_TRUE(Order("Stick", 2)); // waiting, newer
    EXPECT_EQ(Have("Wood"), 20 - 2 - 3 - 2);
    Seconds(0.5f);
    QueueElement* plank = queue->ActiveElement();
    QueueElement* axe = Entries()[1];
    ASSERT_EQ(axe->Result()->m_Name, "Axe");

    // Through its button, as a player cancels.
    OpenCrafting();
    Transform* cancel = axe->GetTransform().Find(content::kQueueCancelButtonName);
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->GetObject().ActiveInHierarchy());
    driver.Tap(driver.CenterOf(cancel->GetObject()));
    EXPECT_EQ(Have("Wood"), 20 - 2 - 2);
    EXPECT_EQ(Have("Stone"), 1);
    EXPECT_EQ(queue->ActiveElement(), plank);
    EXPECT_GT(plank->m_ProgressBar->FillAmount(), 0.25f);

    plank->CancelCrafting();
    ASSERT_NE(queue->ActiveElement(), nullptr);
    EXPECT_EQ(queue->ActiveElement()->Result()->m_Name, "Stick");
    Seconds(2.1f);
    EXPECT_EQ(Have("Stick"), 2);
    EXPECT_EQ(Have("Plank"), 0);
    EXPECT_EQ(Have("Axe"), 0);
}

TEST_F(CraftingTest, AtMostEightOrdersAndTheNinthChangesNothing) {
    Give("Wood", 50);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Order("Stick", 1)) << i;
    EXPECT_EQ(queue->CountElements(), 8);
    EXPECT_FALSE(Order("Stick", 1));
    EXPECT_EQ(Have("Wood"), 42);
    EXPECT_EQ(Entries().size(), 8u);
    // Once one is done there is room again.
    Seconds(1.1f);
    EXPECT_TRUE(Order("Stick", 1));
}

TEST_F(CraftingTest, AnOrderWithoutItsMaterialsIsRefusedAndTakesNothing) {
    Give("Wood", 5);
    // The stone in the hotbar is neither counted nor taken: only the inventory feeds crafting.
    Put("Hotbar", 0, "Stone", 4);
    struct Case {
        const char* item;
        int amount;
    };
    for (const Case& c : {Case{"Axe", 1}, Case{"Plank", 3}, Case{"Plank", 0}, Case{"Stick", -2}}) {
        SCOPED_TRACE(std::string(c.item) + " x" + std::to_string(c.amount));
        EXPECT_FALSE(Order(c.item, c.amount));
        EXPECT_EQ(Have("Wood"), 5);
        EXPECT_EQ(Count("Hotbar", 0), 4);
        EXPECT_TRUE(Entries().empty());
    }
    EXPECT_FALSE(inventory->CraftItem.Try(std::shared_ptr<CraftData>()));
}

TEST_F(CraftingTest, AnInstantRecipeDeliversTheWholeOrderAsItStarts) {
    Give("Wood", 6);
    ASSERT_TRUE(Order("Rope", 4));
    EXPECT_EQ(Have("Rope"), 4);
    // A second one in the same frame, while the first entry is still on its way out.
    ASSERT_TRUE(Order("Rope", 2));
    EXPECT_EQ(Have("Rope"), 6);
    EXPECT_EQ(Have("Wood"), 0);
    device.Frame();
    EXPECT_TRUE(Entries().empty());
}

TEST_F(CraftingTest, AUnitNoSlotTakesIsLostAndStillCountsAsDelivered) {
    Put("Inventory", 0, "Wood", 1);
    ASSERT_TRUE(Order("Stick", 1));
    // Then every slot fills up, the one the wood left too.
    for (size_t i = 0; i < Container("Inventory").Slots().size(); ++i) Put("Inventory", static_cast<int>(i), "Berries", 10);
    const int before = CraftingTally::Of(device.app).crafted;
    Seconds(1.1f);
    EXPECT_EQ(Have("Stick"), 0);
    EXPECT_EQ(CraftingTally::Of(device.app).crafted, before + 1);
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(queue->ActiveElement(), nullptr);
}

} // namespace
} // namespace ew::game::testing
