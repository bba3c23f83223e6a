#include "ScreenFixture.h"
#include "game/core/PlayerEventHandler.h"

namespace ew::game::testing {
namespace {

using DragTest = ScreenTest;

TEST_F(DragTest, SplitKeyDragsHalfTheStackAndPicturesItUnderThePointer) {
    OpenInventory();
    Put("Inventory", 0, "Stone", 7);
    auto* drag = screen.dragHandler;

    HoldShift();
    driver.Press(At("Inventory", 0));
    driver.MoveTo(At("Inventory", 0) + Vector2(40.f, 0.f));
    ASSERT_TRUE(drag->Dragging());
    EXPECT_EQ(Count("Inventory", 0), 4);
    EXPECT_EQ(drag->DraggedItem()->CurrentInStack(), 3);
    EXPECT_NE(drag->DraggedItem(), HolderOf("Inventory", 0).CurrentItem()); // a new instance
    SceneObject* picture = drag->DraggedPicture();
    ASSERT_NE(picture, nullptr);
    Ref<SceneObject> pictureRef(picture);
    // It starts over the slot and keeps that offset to the pointer.
    EXPECT_NEAR(driver.CenterOf(*picture).x, At("Inventory", 0).x, 0.01f);
    driver.MoveTo(At("Inventory", 0) + Vector2(100.f, -30.f));
    EXPECT_NEAR(driver.CenterOf(*picture).x, At("Inventory", 0).x + 60.f, 0.01f);
    EXPECT_NEAR(driver.CenterOf(*picture).y, At("Inventory", 0).y - 30.f, 0.01f);
    EXPECT_FLOAT_EQ(EnsureRectNode(*picture).Scale().x, 0.85f);

    driver.Release(At("Inventory", 5));
    EXPECT_FALSE(drag->Dragging());
    EXPECT_EQ(Count("Inventory", 0), 4);
    EXPECT_EQ(Name("Inventory", 5), "Stone");
    EXPECT_EQ(Count("Inventory", 5), 3);
    device.Frame();
    EXPECT_FALSE(pictureRef); // destroyed with the drag

    // Without the key the whole stack moves, as the same instance.
    ReleaseShift();
    auto moved = HolderOf("Inventory", 5).CurrentItem();
    driver.Drag(At("Inventory", 5), At("Inventory", 6));
    EXPECT_FALSE(HolderOf("Inventory", 5).HasItem());
    EXPECT_EQ(HolderOf("Inventory", 6).CurrentItem(), moved);

    // A stack of one is never split.
    Put("Inventory", 10, "Axe");
    HoldShift();
    driver.Drag(At("Inventory", 10), At("Inventory", 11));
    EXPECT_FALSE(HolderOf("Inventory", 10).HasItem());
    EXPECT_EQ(Name("Inventory", 11), "Axe");
}

TEST_F(DragTest, StackingFillsTheTargetAndPutsTheRestBack) {
    OpenInventory();
    struct Case {
        const char* what;
        int dragged, there;
        bool split;
        int expectThere, expectInitial;
    };
    // Stack size 10.
    const Case cases[] = {
        {"all fits", 3, 5, false, 8, 0},
        {"the rest goes back to the emptied slot", 8, 7, false, 10, 5},
        {"the rest of a split goes back to the stack it came from", 9, 8, true, 10, 4 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i : {0, 1}) HolderOf("Inventory", i).SetItem(nullptr);
        Put("Inventory", 0, "Stone", c.dragged);
        Put("Inventory", 1, "Stone", c.there);
        if (c.split) HoldShift();
        driver.Drag(At("Inventory", 0), At("Inventory", 1));
        if (c.split) ReleaseShift();
        EXPECT_EQ(Count("Inventory", 1), c.expectThere);
        EXPECT_EQ(Count("Inventory", 0), c.expectInitial);
    }

    // A full stack of the same item is swapped with, not stacked on.
    for (int i : {0, 1}) HolderOf("Inventory", i).SetItem(nullptr);
    auto few = Put("Inventory", 0, "Stone", 4);
    auto full = Put("Inventory", 1, "Stone", 10);
    driver.Drag(At("Inventory", 0), At("Inventory", 1));
    EXPECT_EQ(HolderOf("Inventory", 0).CurrentItem(), full);
    EXPECT_EQ(HolderOf("Inventory", 1).CurrentItem(), few);
}

TEST_F(DragTest, SwapsAndRefusalsFollowTheSlotFilters) {
    OpenInventory();
    auto axe = Put("Inventory", 0, "Axe");
    auto pickaxe = Put("Inventory", 1, "Pickaxe");
    driver.Drag(At("Inventory", 0), At("Inventory", 1));
    EXPECT_EQ(HolderOf("Inventory", 1).CurrentItem(), axe);
    EXPECT_EQ(HolderOf("Inventory", 0).CurrentItem(), pickaxe);

    // The head place takes only headgear: the axe goes back where it was.
    driver.Drag(At("Inventory", 1), At("Headgear", 0));
    EXPECT_FALSE(HolderOf("Headgear", 0).HasItem());
    EXPECT_EQ(HolderOf("Inventory", 1).CurrentItem(), axe);

    auto hood = Put("Inventory", 2, "Hood");
    driver.Drag(At("Inventory", 2), At("Headgear", 0));
    EXPECT_EQ(HolderOf("Headgear", 0).CurrentItem(), hood);
    EXPECT_FALSE(HolderOf("Inventory", 2).HasItem());

    // Another cap onto the worn hood swaps them.
    auto cap = Put("Inventory", 3, "Cap");
    driver.Drag(At("Inventory", 3), At("Headgear", 0));
    EXPECT_EQ(HolderOf("Headgear", 0).CurrentItem(), cap);
    EXPECT_EQ(HolderOf("Inventory", 3).CurrentItem(), hood);

    // An axe dropped on the worn cap: the cap would have to go where the axe was, which is fine, but
    // the axe may not go on the head, so nothing changes.
    driver.Drag(At("Inventory", 1), At("Headgear", 0));
    EXPECT_EQ(HolderOf("Headgear", 0).CurrentItem(), cap);
    EXPECT_EQ(HolderOf("Inventory", 1).CurrentItem(), axe);

    // Dragging the cap off the head onto the axe: the axe may not go onto the head, so the cap
    // goes back.
    driver.Drag(At("Headgear", 0), At("Inventory", 1));
    EXPECT_EQ(HolderOf("Headgear", 0).CurrentItem(), cap);
    EXPECT_EQ(HolderOf("Inventory", 1).CurrentItem(), axe);

    // Half a stack dropped on a different item goes back onto its own stack.
    Put("Inventory", 4, "Stick", 9);
    HoldShift();
    driver.Drag(At("Inventory", 4), At("Inventory", 0));
    ReleaseShift();
    EXPECT_EQ(inventory->GetItemCount("Stick"), 9); // back into the container, first free slot
    EXPECT_EQ(Count("Inventory", 4), 5);
    EXPECT_EQ(HolderOf("Inventory", 0).CurrentItem(), pickaxe);
}

TEST_F(DragTest, ReleasedOutsideEverySlotAnItemThatCannotBeThrownComesBack) {
    OpenInventory();
    std::vector<std::string> told;
    auto life = std::make_shared<char>();
    screen.dragHandler->PlayerDroppedItem.Add(
        ItemDragHandler::DropAction::Item(life, [&](const std::shared_ptr<SavableItem>& item, Slot&) {
            told.push_back(item->Name());
        }));
    const Vector2 outside{40.f, 680.f}; // bare screen, no widget

    // A building piece and an item without a world object are refused and come back.
    auto campfire = Put("Inventory", 3, "Campfire");
    driver.Drag(At("Inventory", 3), outside);
    EXPECT_EQ(Name("Inventory", 0), "Campfire"); // back into its container, first free slot
    Put("Inventory", 5, "Note", 4);
    driver.Drag(At("Inventory", 5), outside);
    EXPECT_EQ(Name("Inventory", 1), "Note");
    EXPECT_EQ(Count("Inventory", 1), 4);
    EXPECT_EQ(told, (std::vector<std::string>{"Campfire", "Note"}));
    EXPECT_FALSE(screen.dragHandler->Dragging());
}

TEST_F(DragTest, NoDragWhileTheInventoryIsClosedOrTwoFingersAreDown) {
    Put("Hotbar", 0, "Axe");
    ASSERT_TRUE(inventory->IsClosed());
    driver.Drag(At("Hotbar", 0), At("Hotbar", 1));
    EXPECT_EQ(Name("Hotbar", 0), "Axe");
    EXPECT_FALSE(screen.dragHandler->Dragging());

    OpenInventory();
    UiDriver second(device.app, 1);
    second.Press(Vector2(40.f, 680.f));
    driver.Drag(At("Hotbar", 0), At("Hotbar", 1));
    second.Release();
    EXPECT_EQ(Name("Hotbar", 0), "Axe");

    // Empty slots give nothing to drag.
    driver.Drag(At("Hotbar", 3), At("Hotbar", 4));
    EXPECT_FALSE(screen.dragHandler->Dragging());
    EXPECT_FALSE(HolderOf("Hotbar", 4).HasItem());
}

TEST_F(DragTest, ClosingTheInventoryMidDragEndsTheDragAndPutsTheStackBack) {
    struct Case {
        const char* what;
        bool split;
        bool fillInitialSlot; // something else takes the emptied slot while the stack is dragged
        int expectFirst, expectSecond;
    };
    const Case cases[] = {
        {"the whole stack goes back to its slot", false, false, 7, 0},
        {"half a stack goes back onto its stack", true, false, 7, 0},
        {"a taken slot sends the stack to the next free one", false, true, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i : {0, 1}) HolderOf("Inventory", i).SetItem(nullptr);
        OpenInventory();
        Put("Inventory", 0, "Stone", 7);
        if (c.split) HoldShift();
        driver.Press(At("Inventory", 0));
        driver.MoveTo(At("Inventory", 0) + Vector2(40.f, 0.f));
        if (c.split) ReleaseShift();
        ASSERT_TRUE(screen.dragHandler->Dragging());
        Ref<SceneObject> picture(screen.dragHandler->DraggedPicture());
        if (c.fillInitialSlot) Put("Inventory", 0, "Stick", 2);

        // A second finger on the close button.
        UiDriver second(device.app, 1);
        second.Tap(driver.CenterOf(*driver.Find("CloseButton")));
        ASSERT_TRUE(inventory->IsClosed());
        EXPECT_FALSE(screen.dragHandler->Dragging());
        EXPECT_EQ(Count("Inventory", 0), c.expectFirst);
        EXPECT_EQ(Count("Inventory", 1), c.expectSecond);
        EXPECT_EQ(inventory->GetItemCount("Stone"), 7);
        device.Frame();
        EXPECT_FALSE(picture); // destroyed with the drag

        // The first finger lifts over another slot while the window is still closing: nothing lands.
        driver.Release(At("Inventory", 5));
        EXPECT_FALSE(HolderOf("Inventory", 5).HasItem());
        EXPECT_EQ(inventory->GetItemCount("Stone"), 7);
        device.Frame(20);
    }

    // The next drag moves only its own item.
    for (int i : {0, 1}) HolderOf("Inventory", i).SetItem(nullptr);
    OpenInventory();
    Put("Inventory", 0, "Stone", 7);
    driver.Press(At("Inventory", 0));
    driver.MoveTo(At("Inventory", 0) + Vector2(40.f, 0.f));
    inventory->InventoryAction();
    device.Frame(20);
    driver.Release(At("Inventory", 5));
    OpenInventory();
    auto axe = Put("Inventory", 2, "Axe");
    driver.Drag(At("Inventory", 2), At("Inventory", 3));
    EXPECT_EQ(HolderOf("Inventory", 3).CurrentItem(), axe);
    EXPECT_EQ(Count("Inventory", 0), 7);
    EXPECT_EQ(inventory->GetItemCount("Stone"), 7);
}

TEST_F(DragTest, ADragFromAStationEndsWhenItsWindowClosesWhileTheInventoryStaysOpen) {
    for (bool liftAtOnce : {false, true}) {
        SCOPED_TRACE(liftAtOnce ? "the finger lifts before the next frame" : "a frame passes");
        inventory->SetState.Try(ET::InventoryState::Closed);
        inventory->SetState.Try(ET::InventoryState::Loot);
        auto loot = MakeLootHolders();
        Container("Loot").Setup(loot);
        device.Frame(20);
        auto stick = std::make_shared<SavableItem>(db->GetItemByName("Stick"), 3);
        loot[2]->SetItem(stick);
        driver.Press(At("Loot", 2));
        driver.MoveTo(At("Loot", 2) + Vector2(40.f, 0.f));
        ASSERT_TRUE(screen.dragHandler->Dragging());

        inventory->SetState.Try(ET::InventoryState::Normal); // the box's window closes, the inventory's stays
        ASSERT_FALSE(Container("Loot").IsOpen());
        if (!liftAtOnce) device.Frame();
        driver.Release(At("Inventory", 0));
        EXPECT_FALSE(screen.dragHandler->Dragging());
        EXPECT_EQ(loot[2]->CurrentItem(), stick);
        EXPECT_FALSE(HolderOf("Inventory", 0).HasItem());
    }
}

TEST_F(DragTest, AStackDraggedWhenThePlayerDiesDiesWithTheInventory) {
    SceneObject& playerObject = device.scene().CreateObject("Player");
    auto& player = playerObject.AddComponent<PlayerEventHandler>();
    inventory->SetPlayerListeners(player);
    OpenInventory();
    Put("Inventory", 0, "Stone", 7);
    Put("Inventory", 1, "Axe");
    driver.Press(At("Inventory", 0));
    driver.MoveTo(At("Inventory", 0) + Vector2(40.f, 0.f));
    ASSERT_TRUE(screen.dragHandler->Dragging());
    Ref<SceneObject> picture(screen.dragHandler->DraggedPicture());

    player.Death.Send();
    EXPECT_FALSE(screen.dragHandler->Dragging());
    EXPECT_EQ(inventory->GetItemCount("Stone"), 0);
    device.Frame();
    EXPECT_FALSE(picture);

    // Respawned with the inventory open again, the finger that was dragging lifts over a slot.
    OpenInventory();
    driver.Release(At("Inventory", 5));
    EXPECT_FALSE(HolderOf("Inventory", 5).HasItem());
    EXPECT_EQ(inventory->GetItemCount("Stone"), 0);
}

TEST_F(DragTest, QuickMoveWithShiftPressGoesToTheLootHotbarOrInventory) {
    OpenInventory();
    HoldShift();
    Put("Inventory", 0, "Axe");
    driver.Tap(At("Inventory", 0));
    EXPECT_FALSE(HolderOf("Inventory", 0).HasItem());
    EXPECT_EQ(Name("Hotbar", 0), "Axe"); // no loot window open

    driver.Tap(At("Hotbar", 0));
    EXPECT_EQ(Name("Inventory", 0), "Axe");
    EXPECT_FALSE(HolderOf("Hotbar", 0).HasItem());

    // Into a full hotbar only what fits moves; the rest stays in the pressed slot.
    for (int i = 0; i < 6; ++i) Put("Hotbar", i, i == 5 ? "Stone" : "Pickaxe", i == 5 ? 8 : 1);
    Put("Inventory", 1, "Stone", 6);
    driver.Tap(At("Inventory", 1));
    EXPECT_EQ(Count("Hotbar", 5), 10);
    EXPECT_EQ(Count("Inventory", 1), 4);

    // With the loot window open, the inventory sends there instead.
    inventory->SetState.Try(ET::InventoryState::Closed);
    inventory->SetState.Try(ET::InventoryState::Loot);
    Container("Loot").Setup(MakeLootHolders());
    device.Frame(20);
    ASSERT_TRUE(Container("Loot").IsOpen());
    driver.Tap(At("Inventory", 0));
    EXPECT_EQ(Name("Loot", 0), "Axe");

    // Without the key a press moves nothing.
    ReleaseShift();
    driver.Tap(At("Inventory", 1));
    EXPECT_EQ(Count("Inventory", 1), 4);
}

} // namespace
} // namespace ew::game::testing
