#include "game/items/InventoryController.h"
#include "player/PlayerManagerFixture.h"

#include <gtest/gtest.h>

using namespace ew;
using namespace ew::gamefixture;

namespace {

game::InventoryController& InventoryOf(GameRoom& g, std::size_t device) {
    return *game::InventoryController::Find(g.Device(device).Scenes().ActiveScene());
}

// The armour shown by the owner's body and by the other device's copy, which must agree.
void ExpectWornEverywhere(GameRoom& g, const std::vector<bool>& worn) {
    EXPECT_EQ(ShownArmour(g.LocalManager(0)), worn) << "the owner's body";
    EXPECT_EQ(g.LocalManager(0).equipmentID, worn) << "what the owner tells newcomers";
    PlayerManager* copy = g.CopyOf(1, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ShownArmour(*copy), worn) << "the other device's copy";
}

} // namespace

TEST(CharacterEquipment, APieceThatHidesTheUnderwearHidesItForEverybodyAndTakingItOffShowsItAgain) {
    GameRoom g(2);
    g.setup->inventoryScreen = true;
    g.EnterMap();
    ExpectWornEverywhere(g, OnlyUnderwear());

    // The leather jacket (armour 4) hides the underwear; the cloth hood (armour 0) does not.
    game::InventoryController& inventory = InventoryOf(g, 0);
    int added = 0;
    ASSERT_TRUE(inventory.AddItemToCollection("Leather Jacket", 1, "Torso", added));
    ASSERT_TRUE(inventory.AddItemToCollection("Cloth Hood", 1, "Headgear", added));
    g.room.Settle();
    std::vector<bool> worn(kArmourModels, false);
    worn[0] = worn[4] = true;
    ExpectWornEverywhere(g, worn);
    EXPECT_EQ(HubOf(g.LocalManager(0)).Defense.Get(), 7 + 2);

    // Off again: the jacket goes and the underwear comes back; the hood stays.
    inventory.GetEquipmentHolders()[1]->SetItem(nullptr);
    g.room.Settle();
    worn[4] = false;
    worn.back() = true;
    ExpectWornEverywhere(g, worn);
    EXPECT_EQ(HubOf(g.LocalManager(0)).Defense.Get(), 2);
}
