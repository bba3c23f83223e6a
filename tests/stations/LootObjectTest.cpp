// The storage box between devices: a late joiner gets what is in it and whether it is open, a slot
// changed anywhere reaches everybody else once, and a peer's slot state is checked before it counts.
#include "StationFixture.h"

#include <limits>

namespace ew::stations_test {
namespace {

TEST(LootObject, ALateJoinerGetsTheFilledSlotsThenTheOpenState) {
    StationRoom room(2);
    game::LootObject& box = room.Place<game::LootObject>("Storage Box");
    ASSERT_EQ(box.ItemHolders.size(), 8u);
    box.ItemHolders[0]->SetItem(room[0].Make("Wood", 12));
    box.ItemHolders[2]->SetItem(WithDurability(room[0], "Axe", 40.f));
    box.ItemHolders[5]->SetItem(room[0].Make("Rope", 3));
    room.Settle();
    // Another player is looting it when the newcomer arrives.
    game::LootObject* looted = room[1].CopyOf(box);
    ASSERT_NE(looted, nullptr);
    looted->OnInteract(*room[1].hub);
    room.Settle();
    ASSERT_TRUE(box.m_Open);

    Device& late = room.Join("late");
    game::LootObject* copy = late.CopyOf(box);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->ItemHolders.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const game::ItemHolder& mine = *copy->ItemHolders[static_cast<std::size_t>(i)];
        EXPECT_EQ(NameIn(mine), NameIn(*box.ItemHolders[static_cast<std::size_t>(i)])) << "slot " << i;
        EXPECT_EQ(CountIn(mine), CountIn(*box.ItemHolders[static_cast<std::size_t>(i)])) << "slot " << i;
    }
    EXPECT_EQ(DurabilityIn(*copy->ItemHolders[2]), 40.f);
    // Without a durability of its own, the rope came with the definition's properties.
    EXPECT_EQ(copy->ItemHolders[5]->CurrentItem()->CurrentPropertyValues().size(), 0u);
    EXPECT_TRUE(copy->m_Open);
    // Its lid swings open as the looter's does.
    late.app->Step(1.f);
    EXPECT_NEAR(copy->m_CurrentRotation, copy->m_OpenRotation, 0.1f);
    EXPECT_EQ(late.Messages().size(), 0u);
    copy->OnInteract(*late.hub);
    EXPECT_EQ(late.Messages(), std::vector<std::string>{"Storage Box is used by another player!"});
}

TEST(LootObject, ASlotChangeReachesEveryOtherDeviceWithoutAnEcho) {
    StationRoom room(3);
    game::LootObject& box = room.Place<game::LootObject>("Storage Box");
    std::vector<game::LootObject*> copies;
    for (std::size_t i = 0; i < 3; ++i) copies.push_back(room[i].CopyOf(box));
    for (auto* copy : copies) ASSERT_NE(copy, nullptr);

    // Each device counts the changes its own slot 3 raises: a received one raises none.
    std::vector<int> raised(3, 0);
    auto life = std::make_shared<char>();
    for (std::size_t i = 0; i < 3; ++i)
        copies[i]->ItemHolders[3]->Updated.AddListener(
            game::Callback<game::ItemHolder&>(life, [&raised, i](game::ItemHolder&) { ++raised[i]; }));

    std::shared_ptr<game::SavableItem> placed = room[1].Make("Stone", 7);
    copies[1]->ItemHolders[3]->SetItem(placed);
    room.Settle();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(NameIn(*copies[i]->ItemHolders[3]), "Stone") << "device " << i;
        EXPECT_EQ(CountIn(*copies[i]->ItemHolders[3]), 7) << "device " << i;
    }
    // Nothing came back to the sender: it still holds its own instance.
    EXPECT_EQ(copies[1]->ItemHolders[3]->CurrentItem(), placed);
    EXPECT_EQ(raised, (std::vector<int>{0, 1, 0}));

    // Emptying it travels the same way.
    copies[2]->ItemHolders[3]->SetItem(nullptr);
    room.Settle();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(copies[i]->ItemHolders[3]->HasItem()) << "device " << i;
    EXPECT_EQ(raised, (std::vector<int>{0, 1, 1}));
}

TEST(LootObject, AForgedSlotStateIsDroppedAndLogged) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int slot, id, amount;
        float durability;
        const char* why; // in the receiver's log
    };
    const Case cases[] = {
        {"a slot below the first", -1, 0, 1, -1.f, "has no slot -1"},
        {"a slot past the last", 8, 0, 1, -1.f, "has no slot 8"},
        {"an unknown id", 0, 99, 1, -1.f, "no item has the id 99"},
        {"a negative id", 0, -7, 1, -1.f, "no item has the id -7"},
        {"no units", 0, 0, 0, -1.f, "no stack of 'Wood'"},
        {"more than a stack", 0, 0, 65, -1.f, "no stack of 'Wood'"},
        {"a durability above the most", 0, 5, 1, 1000.f, "outside 0 to 100"},
        {"a negative durability", 0, 5, 1, -3.f, "outside 0 to 100"},
        {"a durability not a number", 0, 5, 1, nan, "not finite"},
    };
    StationRoom room(2);
    game::LootObject& box = room.Place<game::LootObject>("Storage Box");
    auto* forger = room[1].CopyOf(box)->GetComponent<net::NetworkView>();
    for (const Case& c : cases) {
        room.room[0].log.Clear();
        forger->RPC("SetItemRPC", net::RpcTargets::Others, c.slot, c.id, c.amount, c.durability);
        room.Settle();
        for (const auto& holder : box.ItemHolders) EXPECT_FALSE(holder->HasItem()) << c.name;
        EXPECT_EQ(room.room[0].log.Count(c.why), 1) << c.name;
    }
    forger->RPC("SetItemRPC", net::RpcTargets::Others, 0, 5, 1, 25.f);
    room.Settle();
    EXPECT_EQ(NameIn(*box.ItemHolders[0]), "Axe");
    EXPECT_EQ(DurabilityIn(*box.ItemHolders[0]), 25.f);
}

TEST(LootObject, ClosingTheInventoryClosesTheLidForEverybody) {
    StationRoom room(2);
    game::LootObject& box = room.Place<game::LootObject>("Storage Box");
    game::LootObject* other = room[1].CopyOf(box);
    box.OnInteract(*room[0].hub);
    EXPECT_EQ(room[0].inventory->State.Get(), game::ET::InventoryState::Loot);
    auto* opener = room[0].scene().FindFirstComponent<game::LootContainerOpener>();
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->CurLootObject(), &box);
    room.Settle();
    EXPECT_TRUE(other->m_Open);
    room[0].inventory->SetState.Try(game::ET::InventoryState::Closed);
    room.Settle();
    EXPECT_FALSE(box.m_Open);
    EXPECT_FALSE(other->m_Open);
    EXPECT_EQ(opener->CurLootObject(), nullptr);
    // Now the other player may loot it.
    other->OnInteract(*room[1].hub);
    EXPECT_EQ(room[1].inventory->State.Get(), game::ET::InventoryState::Loot);
    EXPECT_TRUE(room[1].Messages().empty());
}

} // namespace
} // namespace ew::stations_test
