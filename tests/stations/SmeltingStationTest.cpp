// Campfires and furnaces: the master burns and times, everybody else sees the fire and the progress.
#include "StationFixture.h"

#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"
#include "game/stations/Firelight.h"

namespace ew::stations_test {
namespace {

using game::SmeltingStation;

// The expected time comes from the fixture's items: three Ore at a Burn Time of 2 seconds make 6,
// and the bounds of 5.5 and 7 leave room for frame steps and travel.
TEST(SmeltingStation, ACampfireSmeltsThreeUnitsInAboutSixSecondsOnTheMaster) {
    StationRoom room(2);
    SmeltingStation& master = room.Place<SmeltingStation>("Campfire");
    SmeltingStation* other = room[1].CopyOf(master);
    ASSERT_NE(other, nullptr);
    // The other player fills it; the master decides.
    other->OnInteract(*room[1].hub);
    ASSERT_EQ(room[1].inventory->State.Get(), game::ET::InventoryState::Campfire);
    other->FuelSlot->SetItem(room[1].Make("Wood", 2));
    other->InputSlot->SetItem(room[1].Make("Ore", 3));
    // The master must hold the Ore before the loop starts: an unlit fire with an empty input is
    // what the loop takes for a finished burn, so it would stop after one frame.
    room.Step(); // the slots travel
    float seenProgress = 0.f;
    bool seenBurning = false;
    int frames = 0;
    // Keeps going while the fire is not lit yet or still has input; the break below ends it once
    // the input is gone and the fire is out. The limit of 1000 frames turns a fire that never
    // finishes into a failed check instead of a hang.
    while ((!master.IsBurning.Get() || master.InputSlot->HasItem()) && frames < 50 * 20) {
        room.Step();
        ++frames;
        // The highest value is kept because the progress is back at 0 by the time the loop ends.
        seenProgress = std::max(seenProgress, other->Progress.Get());
        seenBurning = seenBurning || other->IsBurning.Get();
        if (!master.InputSlot->HasItem() && !master.IsBurning.Get()) break;
    }
    // Simulated time, counted in frames, so the speed of the machine running the test has no
    // influence.
    const float seconds = static_cast<float>(frames) * testkit::TestRoom::kFrame;
    RecordProperty("seconds", std::to_string(seconds));
    EXPECT_GT(seconds, 5.5f);
    EXPECT_LT(seconds, 7.f);
    EXPECT_FALSE(master.IsBurning.Get());
    EXPECT_FALSE(master.InputSlot->HasItem());
    EXPECT_EQ(NameIn(*master.LootSlots[0]), "Ingot");
    EXPECT_EQ(CountIn(*master.LootSlots[0]), 3);
    // Six seconds of a ten-second log: the first is still burning.
    EXPECT_EQ(CountIn(*master.FuelSlot), 2);
    // The other device learns of the end over the network, so its side is read only after the room
    // has settled.
    room.Settle();
    EXPECT_TRUE(seenBurning);
    EXPECT_GT(seenProgress, 0.5f);
    EXPECT_FALSE(other->IsBurning.Get());
    EXPECT_EQ(other->Progress.Get(), 0.f);
    EXPECT_EQ(CountIn(*other->LootSlots[0]), 3);
    EXPECT_FALSE(other->InputSlot->HasItem());
}

TEST(SmeltingStation, WhatCannotBurnNeverStartsAndStopsARunningBurn) {
    // With one device the station is on its master, so slot changes take effect without any
    // network step.
    StationRoom room(1);
    SmeltingStation& fire = room.Place<SmeltingStation>("Furnace");
    struct Case {
        const char* name;
        const char* fuel;
        const char* input;
    };
    const Case cases[] = {
        {"fuel without a fuel time", "Stone", "Ore"},
        {"input without a burn time", "Wood", "Stone"},
        {"nothing to burn", "Wood", nullptr},
        {"nothing to burn with", nullptr, "Ore"},
    };
    // Each pair is tried twice: put into a cold station, where it must not light, and swapped into
    // a burning one, where it must put the fire out. A null name empties that slot.
    for (const Case& c : cases) {
        fire.FuelSlot->SetItem(c.fuel ? room[0].Make(c.fuel, 5) : nullptr);
        fire.InputSlot->SetItem(c.input ? room[0].Make(c.input, 5) : nullptr);
        room.Step(20);
        EXPECT_FALSE(fire.IsBurning.Get()) << c.name;
        // Burning first, then the case: it stops.
        fire.FuelSlot->SetItem(room[0].Make("Wood", 5));
        fire.InputSlot->SetItem(room[0].Make("Ore", 5));
        // No frame passes between filling the slots and this check: the slot change itself lights
        // the fire.
        ASSERT_TRUE(fire.IsBurning.Get()) << c.name;
        // Lets some progress build up, so that the 0 expected below shows a reset.
        room.Step(10);
        fire.FuelSlot->SetItem(c.fuel ? room[0].Make(c.fuel, 5) : nullptr);
        fire.InputSlot->SetItem(c.input ? room[0].Make(c.input, 5) : nullptr);
        // Again without a step: the fire goes out within the slot change, not on the next frame.
        EXPECT_FALSE(fire.IsBurning.Get()) << c.name;
        EXPECT_EQ(fire.Progress.Get(), 0.f) << c.name;
    }
}

TEST(SmeltingStation, AUnitTakenOutHalfBurnedKeepsItsTimeOnTheMaster) {
    StationRoom room(1);
    SmeltingStation& fire = room.Place<SmeltingStation>("Campfire");
    fire.FuelSlot->SetItem(room[0].Make("Wood", 5));
    fire.InputSlot->SetItem(room[0].Make("Ore", 1));
    room.room.StepSeconds(1.f);
    // Holding the item keeps it alive once the slot is emptied. The time left is stored in the
    // item's own Burn Time, not in the station.
    std::shared_ptr<game::SavableItem> ore = fire.InputSlot->CurrentItem();
    const float left = ore->GetPropertyValue("Burn Time")->Float().m_Current;
    // One second of the Ore's two is gone, so about 1 is left; the margin covers single frames.
    EXPECT_GT(left, 0.7f);
    EXPECT_LT(left, 1.3f);
    fire.InputSlot->SetItem(nullptr);
    EXPECT_FALSE(fire.IsBurning.Get());
    // The same instance goes back in; a newly made Ore would start again at 2 seconds.
    fire.InputSlot->SetItem(ore);
    EXPECT_TRUE(fire.IsBurning.Get());
    // At most 1.3 + 0.3 = 1.6 seconds, less than a full 2, so a station that restarted the unit's
    // time would have no Ingot yet.
    room.room.StepSeconds(left + 0.3f);
    EXPECT_EQ(CountIn(*fire.LootSlots[0]), 1);
    EXPECT_FALSE(fire.IsBurning.Get());
}

TEST(SmeltingStation, AJoinerDuringABurnSeesTheFireAndTheProgressThatFollows) {
    StationRoom room(1);
    SmeltingStation& fire = room.Place<SmeltingStation>("Furnace");
    fire.FuelSlot->SetItem(room[0].Make("Wood", 4));
    // Ten Ore burn for 20 seconds, so the fire is still going when the newcomer arrives and during
    // every check after that.
    fire.InputSlot->SetItem(room[0].Make("Ore", 10));
    room.room.StepSeconds(1.f);
    ASSERT_TRUE(fire.IsBurning.Get());
    Device& late = room.Join("late");
    SmeltingStation* copy = late.CopyOf(fire);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsBurning.Get());
    EXPECT_EQ(NameIn(*copy->FuelSlot), "Wood");
    EXPECT_EQ(NameIn(*copy->InputSlot), "Ore");
    // The burn goes on for another half second, so that progress sent after joining can reach the
    // copy.
    room.room.StepSeconds(0.5f);
    EXPECT_GT(copy->Progress.Get(), 0.f);
    // It looks lit there too: flames, embers and the light coming up.
    auto* flames = copy->m_Fire.Get();
    ASSERT_NE(flames, nullptr);
    EXPECT_TRUE(flames->IsPlaying());
    ASSERT_NE(copy->m_Glow.Get(), nullptr);
    EXPECT_TRUE(copy->m_Glow->ActiveInHierarchy());
    ASSERT_NE(copy->m_FireLight.Get(), nullptr);
    EXPECT_TRUE(copy->m_FireLight->m_Light->IsOn());
    EXPECT_GT(copy->m_FireLight->m_Light->Intensity(), 0.f);
}

TEST(SmeltingStation, AStationInUseShowsItsMessageAndAnOpenInventoryNothing) {
    StationRoom room(2);
    SmeltingStation& campfire = room.Place<SmeltingStation>("Campfire");
    // Set 4 units to the side, as the campfire already stands at the origin.
    SmeltingStation& furnace = room.Place<SmeltingStation>("Furnace", Vector3(4.f, 0.f, 0.f));
    furnace.OnInteract(*room[0].hub);
    ASSERT_EQ(room[0].inventory->State.Get(), game::ET::InventoryState::Furnace);
    // Device 1 has to hear that the furnace is taken before it tries it below.
    room.Settle();
    // A free campfire while the player's own inventory is open: nothing happens, nothing is said.
    room[1].inventory->SetState.Try(game::ET::InventoryState::Normal);
    room[1].CopyOf(campfire)->OnInteract(*room[1].hub);
    EXPECT_EQ(room[1].inventory->State.Get(), game::ET::InventoryState::Normal);
    EXPECT_EQ(room[1].Messages(), std::vector<std::string>{});
    // With the inventory closed again, the furnace being taken is the only thing left that can
    // stop the interaction.
    room[1].inventory->SetState.Try(game::ET::InventoryState::Closed);
    room[1].CopyOf(furnace)->OnInteract(*room[1].hub);
    EXPECT_EQ(room[1].Messages(), std::vector<std::string>{"Furnace is used by another player!"});
    EXPECT_TRUE(room[1].inventory->IsClosed());
    // Once the master closes it, it is free again.
    room[0].inventory->SetState.Try(game::ET::InventoryState::Closed);
    room.Settle();
    room[1].CopyOf(furnace)->OnInteract(*room[1].hub);
    EXPECT_EQ(room[1].inventory->State.Get(), game::ET::InventoryState::Furnace);
    // The furnace window must be closed first: as shown above, a station does not open over an
    // inventory that is already open.
    room[1].inventory->SetState.Try(game::ET::InventoryState::Closed);
    room[1].CopyOf(campfire)->OnInteract(*room[1].hub);
    EXPECT_EQ(room[1].inventory->State.Get(), game::ET::InventoryState::Campfire);
}

} // namespace
} // namespace ew::stations_test
