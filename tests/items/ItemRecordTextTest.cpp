/*
 * Checks the text record of a row of item holders: ids, stack counts and durabilities in three
 * parts divided by bars, one entry per holder, -1 standing for nothing. Write turns holders into a
 * record, ReadInto replaces the holders' contents from one, and ReadEquipInto adds to them and
 * returns the summed defense. The ids are places in the small database: 0 Stone, 1 Stick, 2 Axe, 3
 * Helmet, 4 Boots, 5 Cloak. Bad input is judged both by what ends up in the holders and by what
 * the captured log reports.
 */
#include "ItemFixtures.h"
#include "engine/base/Log.h"
#include "game/items/ItemRecordText.h"

#include <gtest/gtest.h>

#include <string>

namespace ew::game {
namespace {

using namespace testing;

// Members are built in the order they are declared, so log has to stay above capture, which is
// constructed from it.
class ItemRecordTest : public ::testing::Test {
protected:
    ItemRecordTest() {
        log.SetConsole(false);
    }
    // Passes on the result of ReadInto, which is false when the text lacks its two bars. Single
    // bad entries do not make it false; they show up in capture instead.
    bool Read(std::string_view text, const ItemHolderList& holders, bool applyDurability = true) {
        return ItemRecordText::ReadInto(text, holders, *db, applyDurability, log);
    }
    std::shared_ptr<ItemDatabase> db = SmallDatabase();
    Log log{"test"};
    LogCapture capture{log};
};

TEST_F(ItemRecordTest, EmptyHoldersWriteMinusOnes) {
    EXPECT_EQ(ItemRecordText::Write(MakeHolders(6)), "-1,-1,-1,-1,-1,-1,|-1,-1,-1,-1,-1,-1,|-1,-1,-1,-1,-1,-1,");
    // Without holders there are no entries, and the two bars alone remain. That is still a
    // readable record.
    EXPECT_EQ(ItemRecordText::Write(ItemHolderList{}), "||");
}

TEST_F(ItemRecordTest, WritesIdsCountsAndDurabilities) {
    std::vector<ItemDatabase::CategoryDraft> categories(1);
    categories[0].name = "All";
    // Thirteen items are needed to reach a two-digit id: ids count from 0 in list order, so
    // "Item12" gets id 12.
    for (int i = 0; i < 13; ++i) categories[0].items.push_back(MakeItem("Item" + std::to_string(i), 10));
    categories[0].items[12].m_PropertyValues = {Durability(100)};
    ItemDatabase wide(std::move(categories));

    auto holders = MakeHolders(3);
    Fill(*holders[0], wide, "Item4", 5);
    Fill(*holders[2], wide, "Item12", 1);
    holders[2]->CurrentItem()->GetPropertyValue("Durability")->Float().m_Current = 87.f;
    // Read it by column: holder 0 gives 4, 5 and -1 because Item4 has no durability, holder 1 is
    // empty and gives -1 three times, and holder 2 gives 12, 1 and 87. A whole durability is
    // written without a decimal point.
    EXPECT_EQ(ItemRecordText::Write(holders), "4,-1,12,|5,-1,1,|-1,-1,87,");
}

TEST_F(ItemRecordTest, ARecordReadsBackSlotBySlot) {
    auto holders = MakeHolders(5);
    Fill(*holders[0], *db, "Stone", 7);
    Fill(*holders[2], *db, "Axe", 1);
    holders[2]->CurrentItem()->GetPropertyValue("Durability")->Float().m_Current = 41.f;
    Fill(*holders[3], *db, "Stick", 20);
    Fill(*holders[4], *db, "Helmet", 1);
    const std::string record = ItemRecordText::Write(holders);

    auto restored = MakeHolders(5);
    Fill(*restored[1], *db, "Boots", 1); // replaced, not kept
    ASSERT_TRUE(Read(record, restored));
    // Writing the restored holders again compares all ids, counts and durabilities at once.
    EXPECT_EQ(ItemRecordText::Write(restored), record);
    EXPECT_FALSE(restored[1]->HasItem());
    EXPECT_FLOAT_EQ(DurabilityOf(*restored[2]->CurrentItem()), 41.f);
    EXPECT_FLOAT_EQ(restored[2]->CurrentItem()->GetPropertyValue("Durability")->Float().m_Default, 100.f)
        << "the maximum stays";
    // The empty second holder was written as id -1, and reading that back must not be logged as an
    // unknown item.
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(ItemRecordTest, AFractionalDurabilitySurvivesTheRoundTrip) {
    auto holders = MakeHolders(1);
    Fill(*holders[0], *db, "Axe", 1);
    holders[0]->CurrentItem()->GetPropertyValue("Durability")->Float().m_Current = 40.5f;
    const std::string record = ItemRecordText::Write(holders);
    EXPECT_EQ(record, "2,|1,|40.5,");
    auto restored = MakeHolders(1);
    ASSERT_TRUE(Read(record, restored));
    EXPECT_FLOAT_EQ(DurabilityOf(*restored[0]->CurrentItem()), 40.5f);
}

TEST_F(ItemRecordTest, ADurabilityIsWrittenSoItReadsBackAsItself) {
    // Seven significant digits would write the first as -1, which reads as "no durability", and
    // round the others onto their neighbours.
    const float durabilities[] = {-1.0000001f, -0.99999994f, 1.0000001f, 16777217.f, 0.1f, 1e-7f};
    // The float nearest to 16777217 is 16777216, which needs eight digits; with seven it would
    // read back as 16777220.
    for (float durability : durabilities) {
        SCOPED_TRACE(durability);
        auto holders = MakeHolders(1);
        Fill(*holders[0], *db, "Axe", 1);
        holders[0]->CurrentItem()->GetPropertyValue("Durability")->Float().m_Current = durability;
        const std::string record = ItemRecordText::Write(holders);
        auto restored = MakeHolders(1);
        ASSERT_TRUE(Read(record, restored));
        // This has to be an exact comparison. EXPECT_FLOAT_EQ accepts values up to four float
        // steps apart, so it would let -1.0000001 pass as -1.
        EXPECT_EQ(DurabilityOf(*restored[0]->CurrentItem()), durability) << record;
    }
}

TEST_F(ItemRecordTest, DurabilityIsIgnoredWhenNotApplied) {
    auto holders = MakeHolders(1);
    // The record says 12, but with applyDurability false the new axe keeps the 100 of its
    // definition.
    ASSERT_TRUE(Read("2,|1,|12,", holders, false));
    EXPECT_FLOAT_EQ(DurabilityOf(*holders[0]->CurrentItem()), 100.f);
}

TEST_F(ItemRecordTest, TwoBarsEmptyTheCollectionAndTextWithoutBarsChangesNothing) {
    auto holders = MakeHolders(3);
    Fill(*holders[1], *db, "Stone", 4);
    // These three texts have no bar, one bar and no characters at all. Each is refused before a
    // holder is touched, so the four stones set above survive all of them.
    EXPECT_FALSE(Read("0,1,2,", holders));
    EXPECT_FALSE(Read("0,|1,", holders));
    EXPECT_FALSE(Read("", holders));
    EXPECT_EQ(CountIn(*holders[1]), 4);
    EXPECT_TRUE(Read("||", holders));
    for (const auto& holder : holders) EXPECT_FALSE(holder->HasItem());
}

// All records here have at least two bars, so reading succeeds even when entries are dropped. A
// dropped entry leaves its own holder empty and does not shift the later ones: in "99,0," the
// Stone still goes to holder 1.
TEST_F(ItemRecordTest, BrokenRecordsNeverPlaceWhatTheyShouldNot) {
    struct Case {
        const char* record;
        std::vector<std::pair<std::string, int>> slots; // name and count per holder, "" for empty
        const char* logFragment;                        // nullptr: nothing logged
    };
    // The ids decide how many entries there are, and an id counts once a comma follows it, while
    // the last count is read without one: ids "0,1" give one entry, counts "2,3" give both 2 and
    // 3. A count that is no number, or too large for an int, becomes 0, and the entry is then
    // dropped with a log line.
    const Case cases[] = {
        {"0,|25,|-1,", {{"Stone", 10}, {"", 0}, {"", 0}}, nullptr},             // more than a stack
        {"x,|3,|-1,", {{"Stone", 3}, {"", 0}, {"", 0}}, nullptr},               // unparsable id names item 0
        {"1, 0 ,|+2,4,|-1,-1,", {{"Stick", 2}, {"Stone", 4}, {"", 0}}, nullptr}, // blanks and a plus are numbers
        {"99,0,|1,1,|-1,-1,", {{"", 0}, {"Stone", 1}, {"", 0}}, "item id 99"},
        {"-7,|1,|-1,", {{"", 0}, {"", 0}, {"", 0}}, "item id -7"},
        {"0,1,|-3,1,|-1,-1,", {{"", 0}, {"Stick", 1}, {"", 0}}, "has the count -3"},
        {"0,|zz,|-1,", {{"", 0}, {"", 0}, {"", 0}}, "has the count 0"},
        {"0,|99999999999,|-1,", {{"", 0}, {"", 0}, {"", 0}}, "has the count 0"},
        {"0,1,1,|2,3|-1,-1,-1,", {{"Stone", 2}, {"Stick", 3}, {"", 0}}, nullptr},  // no count piece for entry 2
        {"0,1|2,3,|-1,-1,", {{"Stone", 2}, {"", 0}, {"", 0}}, nullptr},           // "1" has no comma after it
        {"0,|2,|-1,|junk|more", {{"Stone", 2}, {"", 0}, {"", 0}}, nullptr},        // parts after the third
    };
    for (const Case& c : cases) {
        auto holders = MakeHolders(3);
        // The capture is shared by all cases, so lines left from the case before would spoil the
        // count below.
        capture.Clear();
        ASSERT_TRUE(Read(c.record, holders)) << c.record;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(NameIn(*holders[i]), c.slots[i].first) << c.record << " slot " << i;
            EXPECT_EQ(CountIn(*holders[i]), c.slots[i].second) << c.record << " slot " << i;
        }
        if (c.logFragment) {
            EXPECT_EQ(capture.Count(c.logFragment), 1) << c.record;
        } else {
            EXPECT_TRUE(capture.Lines().empty()) << c.record;
        }
    }
}

TEST_F(ItemRecordTest, AnEmptyDurabilityFieldReadsAsZero) {
    auto holders = MakeHolders(1);
    // The third part is empty, not -1. It therefore yields a durability of 0, and the axe does not
    // keep its default of 100.
    ASSERT_TRUE(Read("2,|1,|", holders));
    EXPECT_FLOAT_EQ(DurabilityOf(*holders[0]->CurrentItem()), 0.f);
}

TEST_F(ItemRecordTest, AHugeRecordFillsOnlyTheHoldersThereAre) {
    std::string ids, counts, durabilities;
    for (int i = 0; i < 20000; ++i) {
        ids += "0,";
        counts += "1,";
        durabilities += "-1,";
    }
    auto holders = MakeHolders(6);
    ASSERT_TRUE(Read(ids + "|" + counts + "|" + durabilities, holders));
    for (const auto& holder : holders) EXPECT_EQ(CountIn(*holder), 1);
    // 20000 entries minus 6 holders leaves 19994, reported in one line for the whole record rather
    // than one per entry.
    EXPECT_EQ(capture.Count("The record has 19994 more entries than its 6 holders; they were dropped."), 1);
}

TEST_F(ItemRecordTest, EquipmentIsAddedAndItsDefenseSummed) {
    auto holders = MakeHolders(3);
    std::vector<int> changed;
    const auto onChanged = [&](ItemHolder& holder) { changed.push_back(holder.Index()); };
    // Helmet (3), Boots (5) with durability 12, Cloak without "Defense".
    auto defense = ItemRecordText::ReadEquipInto("3,4,5,|1,1,1,|-1,12,-1,", holders, *db, onChanged, log);
    ASSERT_TRUE(defense);
    // Helmet 3 plus Boots 5; the Cloak adds 0 but is still put on and reported to onChanged.
    EXPECT_EQ(*defense, 8);
    EXPECT_EQ(changed, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(NameIn(*holders[2]), "Cloak");
    EXPECT_FLOAT_EQ(DurabilityOf(*holders[1]->CurrentItem()), 12.f);
    // A recorded durability of -1 leaves the helmet at the 50 of its definition.
    EXPECT_FLOAT_EQ(DurabilityOf(*holders[0]->CurrentItem()), 50.f);
}

TEST_F(ItemRecordTest, EquipmentSkipsWhatCannotBePutOn) {
    auto holders = MakeHolders(2);
    Fill(*holders[0], *db, "Helmet", 1); // not emptied first; a second helmet does not fit
    int changes = 0;
    const auto onChanged = [&](ItemHolder&) { ++changes; };
    auto defense = ItemRecordText::ReadEquipInto("3,99,4,|1,1,1,|-1,-1,-1,", holders, *db, onChanged, log);
    // A defense of 0 is still a result. The missing result is kept for text without its two bars,
    // as in the last check of this test.
    ASSERT_TRUE(defense);
    EXPECT_EQ(*defense, 0) << "nothing was put on: the helmet was already worn and entry 2 has no holder";
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(NameIn(*holders[0]), "Helmet");
    EXPECT_FALSE(holders[1]->HasItem());
    EXPECT_EQ(capture.Count("item id 99"), 1);

    EXPECT_FALSE(ItemRecordText::ReadEquipInto("3,4,", holders, *db, onChanged, log));
}

} // namespace
} // namespace ew::game
