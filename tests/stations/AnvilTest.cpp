// The anvil: what a repair needs and how long it takes, and a repair asked for by another player,
// timed by the master and paid by the asker once it is done.
#include "StationFixture.h"

namespace ew::stations_test {
namespace {

using game::Anvil;

game::AnvilGUI& OpenOn(Device& d, Anvil& anvil) {
    anvil.OnInteract(*d.hub);
    EXPECT_EQ(d.inventory->State.Get(), game::ET::InventoryState::Anvil);
    auto* gui = d.scene().FindFirstComponent<game::AnvilGUI>();
    EXPECT_NE(gui, nullptr);
    return *gui;
}

TEST(Anvil, WhatARepairNeedsFollowsTheDurabilityLeft) {
    struct Case {
        const char* item;
        float durability;
        bool ready;
        int wood, stone;
        float seconds;
    };
    const Case cases[] = {
        // R(0.6 x 0.5 x 5) + 1 = R(1.5) + 1: the half goes to the even 2.
        {"Axe", 50.f, true, 3, 2, 5.f},
        {"Axe", 10.f, true, 4, 2, 9.f},
        {"Axe", 99.f, true, 1, 1, 0.1f},
        {"Axe", 100.f, false, 0, 0, 0.f},
        {"Torch", 50.f, false, 0, 0, 0.f}, // not craftable
        {"Hammer", -1.f, false, 0, 0, 0.f}, // no durability
    };
    StationRoom room(1);
    Anvil& anvil = room.Place<Anvil>("Anvil");
    room[0].Give("Wood", 3);
    room[0].Give("Stone", 1);
    game::AnvilGUI& gui = OpenOn(room[0], anvil);
    EXPECT_EQ(gui.RequirementsText(), "<size=10><i>Place an item here...</i></size>");
    // The window's red, as the rich text wants it.
    EXPECT_EQ(gui.NotEnoughHex(), "#D91A1A");
    for (const Case& c : cases) {
        anvil.InputHolder->SetItem(c.durability < 0.f ? room[0].Make(c.item, 1) : WithDurability(room[0], c.item, c.durability));
        EXPECT_EQ(anvil.InputItemReadyForRepair.Get(), c.ready) << c.item << " " << c.durability;
        if (!c.ready) {
            EXPECT_EQ(gui.RequirementsText(), "<size=10><i>This item doesn't require repairing...</i></size>") << c.item;
            continue;
        }
        ASSERT_EQ(anvil.RequiredItems.size(), 2u);
        EXPECT_EQ(anvil.RequiredItems[0].Needs, c.wood) << c.durability;
        EXPECT_EQ(anvil.RequiredItems[1].Needs, c.stone) << c.durability;
        EXPECT_NEAR(anvil.RequiredRepairTime(), c.seconds, 1e-4f) << c.durability;
        const auto colour = [&](int has, int needs) { return has >= needs ? gui.EnoughHex() : gui.NotEnoughHex(); };
        EXPECT_EQ(gui.RequirementsText(), "Requires: \n<color=" + colour(3, c.wood) + ">Wood x " + std::to_string(c.wood) +
                                              "</color> \n<color=" + colour(1, c.stone) + ">Stone x " +
                                              std::to_string(c.stone) + "</color> \n")
            << c.durability;
    }
    // What the player carries counts as it changes.
    anvil.InputHolder->SetItem(WithDurability(room[0], "Axe", 50.f));
    EXPECT_FALSE(anvil.Repairing.TryStart());
    room[0].Give("Stone", 1);
    EXPECT_EQ(anvil.RequiredItems[1].Has, 2);
    EXPECT_TRUE(anvil.Repairing.TryStart());
}

TEST(Anvil, TheMastersOwnRepairIsPaidFromItsInventoryAndStopsWhenItLacksTheIngredients) {
    StationRoom room(1);
    Anvil& anvil = room.Place<Anvil>("Anvil");
    room[0].Give("Wood", 5);
    room[0].Give("Stone", 4);
    OpenOn(room[0], anvil);
    anvil.InputHolder->SetItem(WithDurability(room[0], "Axe", 50.f));
    ASSERT_TRUE(anvil.Repairing.TryStart());
    room.room.StepSeconds(2.f);
    EXPECT_GT(anvil.RepairProgress.Get(), 0.3f);
    // Three of the five logs leave the inventory: too few, the repair stops and its progress goes back.
    room[0].inventory->RemoveItems("Wood", 3);
    EXPECT_FALSE(anvil.Repairing.Active());
    EXPECT_EQ(anvil.RepairProgress.Get(), 0.f);
    room[0].Give("Wood", 3);
    ASSERT_TRUE(anvil.Repairing.TryStart());
    room.room.StepSeconds(5.2f);
    EXPECT_FALSE(anvil.InputHolder->HasItem());
    EXPECT_EQ(NameIn(*anvil.ResultHolder), "Axe");
    EXPECT_EQ(DurabilityIn(*anvil.ResultHolder), 100.f);
    EXPECT_EQ(room[0].Count("Wood"), 2);
    EXPECT_EQ(room[0].Count("Stone"), 2);
}

TEST(Anvil, AnotherPlayersRepairIsPaidOnlyOnceTheMasterHasFinishedIt) {
    StationRoom room(2);
    Anvil& master = room.Place<Anvil>("Anvil");
    Device& asker = room[1];
    Anvil* anvil = asker.CopyOf(master);
    ASSERT_NE(anvil, nullptr);
    asker.Give("Wood", 10);
    asker.Give("Stone", 5);
    OpenOn(asker, *anvil);
    anvil->InputHolder->SetItem(WithDurability(asker, "Axe", 50.f));
    room.Settle();
    ASSERT_TRUE(master.InputItemReadyForRepair.Get());
    ASSERT_TRUE(anvil->Repairing.TryStart());
    room.Settle();
    EXPECT_TRUE(master.Repairing.Active());

    room.room.StepSeconds(2.5f);
    EXPECT_GT(anvil->RepairProgress.Get(), 0.3f);
    EXPECT_EQ(asker.Count("Wood"), 10);
    // The master carries nothing for it; its own inventory changing says nothing about this repair.
    room[0].Give("Rope", 1);
    EXPECT_TRUE(master.Repairing.Active());

    room.room.StepSeconds(3.f);
    room.Settle();
    EXPECT_FALSE(master.Repairing.Active());
    EXPECT_EQ(asker.Count("Wood"), 7);
    EXPECT_EQ(asker.Count("Stone"), 3);
    EXPECT_EQ(room[0].Count("Rope"), 1);
    EXPECT_FALSE(anvil->InputHolder->HasItem());
    EXPECT_EQ(NameIn(*anvil->ResultHolder), "Axe");
    EXPECT_EQ(DurabilityIn(*anvil->ResultHolder), 100.f);
    EXPECT_EQ(anvil->RepairProgress.Get(), 0.f);

    // A second repair may be asked for; taken out before it is done, it costs nothing.
    EXPECT_FALSE(anvil->Repairing.Active());
    anvil->InputHolder->SetItem(WithDurability(asker, "Axe", 10.f));
    room.Settle();
    ASSERT_TRUE(anvil->Repairing.TryStart());
    room.room.StepSeconds(3.f);
    EXPECT_TRUE(master.Repairing.Active());
    std::shared_ptr<game::SavableItem> taken = anvil->InputHolder->CurrentItem();
    anvil->InputHolder->SetItem(nullptr);
    room.Settle();
    EXPECT_FALSE(master.Repairing.Active());
    EXPECT_EQ(master.RepairProgress.Get(), 0.f);
    room.room.StepSeconds(8.f);
    EXPECT_EQ(asker.Count("Wood"), 7);
    EXPECT_EQ(asker.Count("Stone"), 3);
    EXPECT_EQ(DurabilityIn(*anvil->ResultHolder), 100.f);
    EXPECT_FLOAT_EQ(taken->GetPropertyValue("Durability")->Float().m_Current, 10.f);
}

TEST(Anvil, AnAnvilInUseSaysSo) {
    StationRoom room(2);
    Anvil& anvil = room.Place<Anvil>("Anvil");
    OpenOn(room[0], anvil);
    room.Settle();
    room[1].CopyOf(anvil)->OnInteract(*room[1].hub);
    EXPECT_EQ(room[1].Messages(), std::vector<std::string>{"Anvil is used by another player!"});
    EXPECT_TRUE(room[1].inventory->IsClosed());
}

} // namespace
} // namespace ew::stations_test
