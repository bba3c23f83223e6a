// The world save: the host's placed pieces and what its stations hold, restored when it hosts again.
#include "SaveFixture.h"

#include "game/items/ItemDatabase.h"
#include "game/stations/Anvil.h"
#include "game/stations/ContainerProtocol.h"
#include "game/stations/LootObject.h"
#include "game/stations/SmeltingStation.h"

#include <cmath>

namespace ew::persistence_test {
namespace {

using game::SceneSave;

// The arguments are w, x, y, z, with the cosine and sine of half the angle, 45 degrees. The saved
// text puts w last, so this one is written as 0/0.7071068/0/0.7071068.
const Quaternion kQuarterTurn(0.7071068f, 0.f, 0.7071068f, 0.f); // 90 degrees about the vertical

// A negative durability means that the item keeps the properties its definition gives it.
// Otherwise it is built from the definition's list with the durability changed.
std::shared_ptr<game::SavableItem> MakeItem(SaveRoom& r, const std::string& name, int count, float durability = -1.f) {
    auto data = r.Inventory(0).Database()->GetItemByName(name);
    if (durability < 0.f) return std::make_shared<game::SavableItem>(data, count);
    const auto properties = game::ChangePropertyValue(data->PropertyValues(), game::kDurabilityProperty, durability);
    return std::make_shared<game::SavableItem>(data, count, &properties);
}

// A holder's content by value, so that a whole slot can be compared and printed in one check. A
// default one stands for an empty slot.
struct Held {
    std::string name;
    int amount = 0;
    // -1 means that the item has no durability, as Stone or Wood; the saved slot texts use the
    // same mark.
    float durability = -1.f;
    bool operator==(const Held&) const = default;
};
// Lets a failed comparison print as "Stone x5 (-1)".
std::ostream& operator<<(std::ostream& out, const Held& h) { return out << h.name << " x" << h.amount << " (" << h.durability << ")"; }

// A missing holder and an empty one both give the default value, so a check on them fails with a
// readable message and does not crash.
Held HeldIn(const std::shared_ptr<game::ItemHolder>& holder) {
    if (!holder || !holder->HasItem()) return {};
    const auto& item = holder->CurrentItem();
    const auto durability = item->GetPropertyValue(game::kDurabilityProperty);
    return {item->Name(), item->CurrentInStack(), durability ? durability->Float().m_Current : -1.f};
}

// A null piece passes through as a null station, so a test can look up and cast in one go and
// assert once on the result.
template <typename T> T* Station(game::BuildingPiece* piece) { return piece ? piece->GetComponent<T>() : nullptr; }

// The restored piece of that name at that record position on device 0.
game::BuildingPiece* PieceAt(SaveRoom& r, std::size_t index) {
    // The index is the piece's place in the record, which is also the id its station carries. Past
    // the end the answer is null.
    const auto pieces = r.WorldSave(0).RecordedPieces();
    return index < pieces.size() ? pieces[index] : nullptr;
}

TEST(WorldSave, ADeviceWithoutARecordRestoresNothing) {
    SaveRoom r(1);
    ASSERT_TRUE(r.Enter(0, "Empty"));
    // A few frames pass so that a restore or a save which comes late would still be noticed.
    r.room.Step(5);
    EXPECT_TRUE(r.PieceNames(0).empty());
    EXPECT_FALSE(r.Device(0).Prefs().HasKey(SceneSave::kIdKey));
}

TEST(WorldSave, ThePlacementRecordReadsAsWritten) {
    SaveRoom r(1);
    ASSERT_TRUE(r.Enter(0, "Record"));
    r.Place(0, "Campfire", Vector3(10.5f, 2.f, -3.f), kQuarterTurn);
    r.Place(0, "Storage Box", Vector3(4.f, 2.f, 7.f));
    const Preferences& prefs = r.Device(0).Prefs();
    // Every entry ends with its separator, the last one too. Ids and types are separated by a
    // slash; positions, rotations and owners by a bar, because positions and rotations use slashes
    // inside an entry.
    EXPECT_EQ(prefs.GetString(SceneSave::kIdKey), "0/1/");
    EXPECT_EQ(prefs.GetString(SceneSave::kTypeKey), "Campfire/Storage Box/");
    EXPECT_EQ(prefs.GetString(SceneSave::kPositionKey), "10.5/2/-3|4/2/7|");
    EXPECT_EQ(prefs.GetString(SceneSave::kRotationKey), "0/0.7071068/0/0.7071068|0/0/0/1|");
    EXPECT_EQ(prefs.GetString(SceneSave::kOwnerKey), "null|null|");
    // Each station's id is its index in the record just written, and the keys of its contents end
    // in that number.
    EXPECT_EQ(Station<game::SmeltingStation>(PieceAt(r, 0))->id, 0);
    EXPECT_EQ(Station<game::LootObject>(PieceAt(r, 1))->id, 1);
}

TEST(WorldSave, AnOwnerIdWithTheRecordsSeparatorIsSavedAsNobodys) {
    SaveRoom r(1);
    ASSERT_TRUE(r.Enter(0, "Owners"));
    game::BuildingPiece* bag = r.Helpers(0).FindPieceTemplate("Sleeping Bag");
    // The helper is called directly because Place takes no owner. It does not write the record, so
    // SaveObjectPlacing has to follow. Written as it stands, "evil|id" would split in two and give
    // three owners for two bags, moving "friend" away from its own.
    r.Helpers(0).PlacePiece(*bag, Vector3(300.f, 20.f, 300.f), Quaternion(1.f, 0.f, 0.f, 0.f), "evil|id");
    r.Helpers(0).PlacePiece(*bag, Vector3(302.f, 20.f, 300.f), Quaternion(1.f, 0.f, 0.f, 0.f), "friend");
    r.WorldSave(0).SaveObjectPlacing();
    EXPECT_EQ(r.Device(0).Prefs().GetString(SceneSave::kOwnerKey), "null|friend|");
    EXPECT_EQ(r.room[0].log.Count("cannot be written; it is saved as nobody's"), 1);
}

TEST(WorldSave, AnAnvilABoxAFurnaceAndSleepingBagsComeBackWithWhatTheyHeld) {
    SaveRoom r(1);
    ASSERT_TRUE(r.Enter(0, "Camp"));
    const std::string me = r.Net(0).UserId();
    // The order of placing fixes the indices: anvil 0, box 1, furnace 2, bags 3 and 4. The key
    // names and the lookups after the move rely on it.
    game::BuildingPiece* anvilPiece = r.Place(0, "Anvil", Vector3(300.f, 20.f, 300.f));
    game::BuildingPiece* boxPiece = r.Place(0, "Storage Box", Vector3(302.f, 20.f, 300.f), kQuarterTurn);
    game::BuildingPiece* furnacePiece = r.Place(0, "Furnace", Vector3(304.f, 20.f, 300.f));
    r.Place(0, "Sleeping Bag", Vector3(306.f, 20.f, 300.f));
    game::BuildingPiece* prefab = r.Helpers(0).FindPieceTemplate("Sleeping Bag");
    r.Helpers(0).PlacePiece(*prefab, Vector3(308.f, 20.f, 300.f), Quaternion(1.f, 0.f, 0.f, 0.f), "someone-else");
    r.WorldSave(0).SaveObjectPlacing();
    EXPECT_EQ(r.Device(0).Prefs().GetString(SceneSave::kTypeKey), "Anvil/Storage Box/Furnace/Sleeping Bag/Sleeping Bag/");
    EXPECT_EQ(r.Device(0).Prefs().GetString(SceneSave::kOwnerKey), "null|null|null|" + me + "|someone-else|");
    r.room.Step(2); // the stations make their slots

    auto* anvil = Station<game::Anvil>(anvilPiece);
    auto* box = Station<game::LootObject>(boxPiece);
    auto* furnace = Station<game::SmeltingStation>(furnacePiece);
    ASSERT_TRUE(anvil && box && furnace);
    ASSERT_TRUE(anvil->SlotsExist() && box->SlotsExist() && furnace->SlotsExist());
    // The two axes get different durabilities, 30 and 100, so a swap of the anvil's input and
    // result would be seen.
    anvil->InputHolder->SetItem(MakeItem(r, "Stone Axe", 1, 30.f));
    anvil->ResultHolder->SetItem(MakeItem(r, "Iron Axe", 1, 100.f));
    box->ItemHolders[0]->SetItem(MakeItem(r, "Stone", 5));
    box->ItemHolders[3]->SetItem(MakeItem(r, "Stone Axe", 1, 40.f));
    // No frame passes between filling the furnace and saving it, so the record must show the full
    // 5 Wood and 3 Iron Ore even though the fire is already lit.
    furnace->FuelSlot->SetItem(MakeItem(r, "Wood", 5));
    furnace->InputSlot->SetItem(MakeItem(r, "Iron Ore", 3));
    furnace->LootSlots[1]->SetItem(MakeItem(r, "Iron Ingot", 2));
    ASSERT_TRUE(furnace->IsBurning.Get());
    // Closing each station's screen writes its record.
    for (game::SharedContainer* station : std::initializer_list<game::SharedContainer*>{anvil, box, furnace}) station->SaveItems();
    const Preferences& prefs = r.Device(0).Prefs();
    // The anvil's input is written as item id and durability, without an amount; its result as id,
    // amount and durability. So 23/30 is the Stone Axe at 30, and 24/1/100 one Iron Axe at 100.
    EXPECT_EQ(prefs.GetString("OBJINPUT0"), "23/30");
    EXPECT_EQ(prefs.GetString("OBJLOOT0"), "24/1/100");
    // All eight slots are written in order, empty ones as -1/-1/-1, so an item's place in the text
    // is its slot: the axe is the fourth entry, slot 3. Emptiness needs -1 because 0 is a real
    // item id, Wood.
    EXPECT_EQ(prefs.GetString("OBJLOOT1"), "1/5/-1|-1/-1/-1|-1/-1/-1|23/1/40|-1/-1/-1|-1/-1/-1|-1/-1/-1|-1/-1/-1|");
    EXPECT_EQ(prefs.GetString("OBJFUEL2"), "0/5");
    EXPECT_EQ(prefs.GetString("OBJINPUT2"), "10/3");

    // Nobody has the new room, so device 0 makes it and is its master, which a restore depends on.
    ASSERT_TRUE(r.MoveTo(0, "Camp again"));
    ASSERT_TRUE(r.Net(0).IsMasterClient());
    ASSERT_EQ(r.PieceNames(0),
              (std::vector<std::string>{"Anvil", "Storage Box", "Furnace", "Sleeping Bag", "Sleeping Bag"}));
    auto* anvil2 = Station<game::Anvil>(PieceAt(r, 0));
    auto* box2 = Station<game::LootObject>(PieceAt(r, 1));
    auto* furnace2 = Station<game::SmeltingStation>(PieceAt(r, 2));
    ASSERT_TRUE(anvil2 && box2 && furnace2);
    EXPECT_EQ(anvil2->id, 0);
    EXPECT_EQ(box2->id, 1);
    EXPECT_EQ(furnace2->id, 2);
    const Quaternion turned = PieceAt(r, 1)->GetTransform().Rotation();
    // A quaternion and its negative are the same turn, so the sign of y is ignored.
    EXPECT_NEAR(std::fabs(turned.y), 0.7071068f, 1e-5f);
    EXPECT_EQ(PieceAt(r, 2)->GetTransform().Position(), Vector3(304.f, 20.f, 300.f));
    // The burning state comes back some frames after the piece does. From then on the furnace may
    // use up what it holds, so its input is checked below by name and not by amount.
    ASSERT_TRUE(r.StepUntil([&] { return furnace2->IsBurning.Get(); }, 2.f)) << "the furnace burns again";

    EXPECT_EQ(HeldIn(anvil2->InputHolder), (Held{"Stone Axe", 1, 30.f}));
    EXPECT_EQ(HeldIn(anvil2->ResultHolder), (Held{"Iron Axe", 1, 100.f}));
    // None of the texts checked above holds this flag; it has to be true again once the axes are
    // back in their holders.
    EXPECT_TRUE(anvil2->InputItemReadyForRepair.Get());
    EXPECT_EQ(HeldIn(box2->ItemHolders[0]), (Held{"Stone", 5, -1.f}));
    EXPECT_EQ(HeldIn(box2->ItemHolders[3]), (Held{"Stone Axe", 1, 40.f}));
    EXPECT_FALSE(box2->ItemHolders[1]->HasItem());
    EXPECT_EQ(HeldIn(furnace2->LootSlots[1]), (Held{"Iron Ingot", 2, -1.f}));
    EXPECT_EQ(HeldIn(furnace2->InputSlot).name, "Iron Ore");

    // Each bag keeps its owner: only this player's own is a place for it to come back to.
    auto* ownBag = PieceAt(r, 3)->GetComponent<game::SleepingBag>();
    auto* otherBag = PieceAt(r, 4)->GetComponent<game::SleepingBag>();
    EXPECT_EQ(ownBag->OwnerID(), me);
    EXPECT_TRUE(ownBag->IsRegistered());
    EXPECT_EQ(otherBag->OwnerID(), "someone-else");
    EXPECT_FALSE(otherBag->IsRegistered());
}

TEST(WorldSave, OnlyTheHostRestoresAndWritesAndTheOthersSeeWhatItRestored) {
    SaveRoom r(2);
    Preferences& guestPrefs = r.Device(1).Prefs();
    // The guest's own world never comes into someone else's room.
    guestPrefs.SetString(SceneSave::kIdKey, "0/");
    // The guest's record is complete and readable, so an anvil in the room could only mean that it
    // was wrongly restored. The host's names a box instead, which tells the two worlds apart.
    guestPrefs.SetString(SceneSave::kTypeKey, "Anvil/");
    guestPrefs.SetString(SceneSave::kPositionKey, "1/2/3|");
    guestPrefs.SetString(SceneSave::kRotationKey, "0/0/0/1|");
    guestPrefs.SetString(SceneSave::kOwnerKey, "null|");
    Preferences& hostPrefs = r.Device(0).Prefs();
    hostPrefs.SetString(SceneSave::kIdKey, "0/");
    hostPrefs.SetString(SceneSave::kTypeKey, "Storage Box/");
    hostPrefs.SetString(SceneSave::kPositionKey, "300/20/300|");
    hostPrefs.SetString(SceneSave::kRotationKey, "0/0/0/1|");
    hostPrefs.SetString(SceneSave::kOwnerKey, "null|");
    // A box writes its type beside its contents when it saves, so the record made by hand has
    // both.
    hostPrefs.SetString("OBJITMTYPE0", "Storage Box");
    // One entry for a box of eight slots: the slots without an entry stay empty.
    hostPrefs.SetString("OBJLOOT0", "1/6/-1|");
    ASSERT_TRUE(r.Enter(0, "Hosted"));
    ASSERT_TRUE(r.Enter(1, "Hosted"));
    ASSERT_FALSE(r.Net(1).IsMasterClient());
    EXPECT_TRUE(r.SceneOf(1).FindComponents<game::Anvil>().empty());
    std::vector<game::LootObject*> boxes = r.SceneOf(1).FindComponents<game::LootObject>();
    // The scene has loot objects that nobody built. Only those on a building piece can come from
    // the host's record, so the others are dropped before counting.
    std::erase_if(boxes, [](game::LootObject* box) { return !box->GetComponent<game::BuildingPiece>(); });
    ASSERT_EQ(boxes.size(), 1u);
    game::LootObject* copy = boxes[0];
    // The piece and its contents do not arrive together, so the guest waits for the slots first
    // and then for the item in slot 0.
    ASSERT_TRUE(r.StepUntil([&] { return copy->SlotsExist() && copy->ItemHolders[0]->HasItem(); }, 2.f));
    EXPECT_EQ(HeldIn(copy->ItemHolders[0]), (Held{"Stone", 6, -1.f}));
    // Its copy has no index: closing it there writes nothing.
    EXPECT_EQ(copy->id, -1);
    copy->SaveItems();
    EXPECT_TRUE(r.room[1].log.Contains("Save items error!"));
    EXPECT_FALSE(guestPrefs.HasKey("OBJLOOT0"));
    // The guest's own world is still the one it brought: playing in another's room has not
    // overwritten it.
    EXPECT_EQ(guestPrefs.GetString(SceneSave::kTypeKey), "Anvil/");
}

TEST(WorldSave, AnEmptyBoxWritesEightEmptySlotsAndRestoresNothing) {
    SaveRoom r(1);
    ASSERT_TRUE(r.Enter(0, "Empty box"));
    auto* box = Station<game::LootObject>(r.Place(0, "Storage Box", Vector3(300.f, 20.f, 300.f)));
    // The slots are made some frames after placing; saving must wait for them.
    r.room.Step(2);
    box->SaveItems();
    std::string eight;
    for (int i = 0; i < 8; ++i) eight += "-1/-1/-1|";
    EXPECT_EQ(r.Device(0).Prefs().GetString("OBJLOOT0"), eight);
    EXPECT_EQ(r.Device(0).Prefs().GetString("OBJITMTYPE0"), "Storage Box");
    ASSERT_TRUE(r.MoveTo(0, "Empty box again"));
    // Some frames for contents to come in, should the empty entries wrongly be taken for items.
    r.room.Step(3);
    auto* restored = Station<game::LootObject>(PieceAt(r, 0));
    ASSERT_NE(restored, nullptr);
    for (const auto& holder : restored->ItemHolders) EXPECT_FALSE(holder->HasItem());
}

TEST(WorldSave, ABoxKeepsItsItemsWhenAPieceBeforeItIsGone) {
    SaveRoom r(1);
    ASSERT_TRUE(r.Enter(0, "Shift"));
    // The first box gets index 0 and the second index 1, so their contents go to OBJLOOT0 and
    // OBJLOOT1.
    auto* first = Station<game::LootObject>(r.Place(0, "Storage Box", Vector3(300.f, 20.f, 300.f)));
    auto* second = Station<game::LootObject>(r.Place(0, "Storage Box", Vector3(302.f, 20.f, 300.f)));
    r.room.Step(2);
    first->ItemHolders[0]->SetItem(MakeItem(r, "Stone", 9));
    second->ItemHolders[0]->SetItem(MakeItem(r, "Wood", 3));
    first->SaveItems();
    second->SaveItems();
    // Taking away index 0 moves the second box from 1 to 0. Its contents have to move along: if
    // only the index changed, it would find the 9 Stone of the first box on the next visit. The
    // pointer first is not used after this.
    r.Net(0).Destroy(first->GetObject());
    r.room.Step(2);
    EXPECT_EQ(second->id, 0);
    EXPECT_EQ(r.Device(0).Prefs().GetString(SceneSave::kIdKey), "0/");

    ASSERT_TRUE(r.MoveTo(0, "Shift again"));
    auto* restored = Station<game::LootObject>(PieceAt(r, 0));
    ASSERT_NE(restored, nullptr);
    // Contents come in after the piece, so the slot is waited for before it is compared.
    ASSERT_TRUE(r.StepUntil([&] { return restored->ItemHolders[0]->HasItem(); }, 1.f));
    EXPECT_EQ(HeldIn(restored->ItemHolders[0]), (Held{"Wood", 3, -1.f}));
    EXPECT_EQ(r.PieceNames(0), std::vector<std::string>{"Storage Box"});
}

TEST(WorldSave, ANewBoxDoesNotTakeTheItemsOfOneThatStoodAtItsIndexBefore) {
    SaveRoom r(1);
    ASSERT_TRUE(r.Enter(0, "Stale"));
    auto* old = Station<game::LootObject>(r.Place(0, "Storage Box", Vector3(300.f, 20.f, 300.f)));
    r.room.Step(2);
    old->ItemHolders[0]->SetItem(MakeItem(r, "Stone", 9));
    old->SaveItems();
    // At this point 9 Stone have been saved under index 0 and the box that held them goes.
    r.Net(0).Destroy(old->GetObject());
    r.room.Step(2);
    // The new box takes index 0 and never saves its own contents here, so anything it holds after
    // the move could only be left over from the old one.
    r.Place(0, "Storage Box", Vector3(302.f, 20.f, 300.f));
    r.room.Step(2);

    ASSERT_TRUE(r.MoveTo(0, "Stale again"));
    auto* restored = Station<game::LootObject>(PieceAt(r, 0));
    ASSERT_NE(restored, nullptr);
    r.room.Step(3);
    // Without slots the loop below would have nothing to look at and would pass for the wrong
    // reason.
    ASSERT_TRUE(restored->SlotsExist());
    for (const auto& holder : restored->ItemHolders) EXPECT_FALSE(holder->HasItem());
}

TEST(WorldSave, DamagedEntriesAreSkippedAndTheRestComesBackWithItsOwnContents) {
    SaveRoom r(1);
    Preferences& prefs = r.Device(0).Prefs();
    // A statue no template makes, a box with good and bad slots, a furnace whose index does not read.
    prefs.SetString(SceneSave::kIdKey, "0/1/x/");
    // The statue is dropped, so the pieces behind it move up: the box from 1 to 0 and the furnace
    // from 2 to 1.
    prefs.SetString(SceneSave::kTypeKey, "Statue/Storage Box/Furnace/");
    prefs.SetString(SceneSave::kPositionKey, "1/2/3|310/abc/305|320/20|");
    // The box's rotation has only three parts, and the furnace's has four zeros, which is no
    // rotation at all; the furnace must come out unturned.
    prefs.SetString(SceneSave::kRotationKey, "0/0/0/1|0/0/0|0/0/0/0|");
    prefs.SetString(SceneSave::kOwnerKey, "null|null|null|");
    prefs.SetString("OBJITMTYPE1", "Storage Box");
    // By slot: 0 is good, 1 has an id that does not read, 2 an item nobody knows, 3 an amount of
    // zero, 4 a durability far out of range, 5 is good, and 6 has too few parts.
    prefs.SetString("OBJLOOT1", "1/4/-1|abc/1/-1|999/1/-1|1/0/-1|23/1/5000|23/1/37.6|1/2|");
    prefs.SetString("OBJITMTYPE0", "Storage Box");
    // Left under the index the box is about to get. If the box read its contents by the new
    // number, it would hold 50 Wood.
    prefs.SetString("OBJLOOT0", "0/50/-1|");
    ASSERT_TRUE(r.Enter(0, "Damaged"));
    EXPECT_TRUE(r.room[0].log.Contains("Building type not found."));
    ASSERT_EQ(r.PieceNames(0), (std::vector<std::string>{"Storage Box", "Furnace"}));
    EXPECT_EQ(PieceAt(r, 0)->GetTransform().Position(), Vector3(310.f, 0.f, 305.f));
    EXPECT_EQ(PieceAt(r, 1)->GetTransform().Position(), Vector3(0.f)); // two parts: no position
    EXPECT_EQ(PieceAt(r, 1)->GetTransform().Rotation(), Quaternion(1.f, 0.f, 0.f, 0.f));

    // The box moved to index 0 with its own record, not the stale one that was there.
    auto* box = Station<game::LootObject>(PieceAt(r, 0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->id, 0);
    // The ids are written anew once the world is back, without the statue and with a readable
    // number for the furnace.
    EXPECT_EQ(prefs.GetString(SceneSave::kIdKey), "0/1/");
    ASSERT_TRUE(r.StepUntil([&] { return box->ItemHolders[0]->HasItem(); }, 1.f));
    EXPECT_EQ(HeldIn(box->ItemHolders[0]), (Held{"Stone", 4, -1.f}));
    // A skipped entry still takes up its slot, so the good one behind it stays in slot 5 and does
    // not move forward.
    for (int slot : {1, 2, 3, 4, 6}) EXPECT_FALSE(box->ItemHolders[static_cast<size_t>(slot)]->HasItem()) << slot;
    // The saved 37.6 comes back as 38: durability is rounded to a whole number.
    EXPECT_EQ(HeldIn(box->ItemHolders[5]), (Held{"Stone Axe", 1, 38.f}));
    // The two messages add up to 2 + 3 = 5, one for each of the slots found empty above.
    EXPECT_EQ(r.room[0].log.Count("Skipped the damaged slot entry"), 2);
    EXPECT_EQ(r.room[0].log.Count("Skipped a saved slot of OBJLOOT"), 3);
    // The furnace had no readable index: it starts empty under its new one.
    auto* furnace = Station<game::SmeltingStation>(PieceAt(r, 1));
    EXPECT_EQ(furnace->id, 1);
    EXPECT_FALSE(furnace->FuelSlot->HasItem());
}

} // namespace
} // namespace ew::persistence_test
