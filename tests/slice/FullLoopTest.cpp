// The bot plays the whole loop on the island through the on-screen controls: it builds, lights a
// campfire, puts a stack into a storage box and takes it out again, seeks out creatures and fights
// them until it dies, comes back after the respawn and at last leaves the room through the pause
// screen.
#include "content/bot/BotBuilding.h"
#include "content/bot/BotFighting.h"
#include "content/bot/BotGathering.h"
#include "content/bot/BotLeaving.h"
#include "content/bot/BotStations.h"
#include "content/bot/BotStorage.h"
#include "content/bot/FightTally.h"
#include "content/bot/GatherTally.h"
#include "content/bot/LifeTally.h"
#include "content/bot/PlayerBot.h"
#include "game/stations/LootObject.h"
#include "slice/SliceFixture.h"

#include <gtest/gtest.h>

namespace ew::slice {
namespace {

game::LootObject* PlacedBox(App& app) {
    for (auto* box : app.Scenes().ActiveScene().FindComponents<game::LootObject>())
        if (box->m_SaveItems) return box;
    return nullptr;
}

TEST(FullLoop, TheBotPlaysFromTheShelterToItsDeathAndLeavesThroughThePauseScreen) {
    SliceRoom s(1);
    ASSERT_TRUE(s.Enter(0));
    App& app = s.Device(0);
    content::LifeTally& life = content::StartLifeTally(app);
    content::FightTally& fights = content::StartFightTally(app);
    content::PlayerBot& bot = content::StartPlayerBot(app, 3);
    content::BotFighting& fighting = content::StartBotFighting(bot);
    content::StartBotGathering(bot);
    const auto* building = bot.GetComponent<content::BotBuilding>();
    const auto* stations = bot.GetComponent<content::BotStations>();
    const auto* storage = bot.GetComponent<content::BotStorage>();
    auto* leaving = bot.GetComponent<content::BotLeaving>();
    ASSERT_TRUE(building && stations && storage && leaving);

    // The chores come one after the other, then the hunt.
    ASSERT_TRUE(s.StepUntil([&] { return storage->CurrentStep() == content::BotStorage::Step::Done; }, 120.f));
    EXPECT_EQ(building->Built(), 2) << building->GaveUp();
    EXPECT_EQ(stations->Lit(), 1) << stations->GaveUp();
    EXPECT_EQ(storage->Stored(), 1) << storage->GaveUp();
    // The stack went back out: the box is empty and closed again.
    game::LootObject* box = PlacedBox(app);
    ASSERT_NE(box, nullptr);
    for (const auto& slot : box->ItemHolders) EXPECT_FALSE(slot->HasItem());
    EXPECT_FALSE(box->m_Open);
    EXPECT_EQ(fighting.Fought(), 0) << "no hunting before the chores are done";

    // The wolves it walks up to fight back; it dies, and comes back ten seconds later.
    ASSERT_TRUE(s.StepUntil([&] { return life.Respawns() >= 1; }, 180.f))
        << "fought " << fighting.Fought() << ", deaths " << life.Deaths();
    EXPECT_GE(fighting.Fought(), 1);
    EXPECT_GE(fights.Hits(), 1);
    EXPECT_GE(life.Deaths(), 1);
    EXPECT_FLOAT_EQ(life.Last().health, 100.f);

    leaving->Leave();
    ASSERT_TRUE(s.StepUntil([&] { return leaving->CurrentStep() == content::BotLeaving::Step::Done; }, 30.f));
    EXPECT_TRUE(leaving->Left()) << leaving->GaveUp();
    EXPECT_EQ(app.Scenes().ActiveSceneIndex(), content::kMenuSceneIndex);
    EXPECT_FALSE(s.room[0].net.InRoom());
}

// Gathering is what the bot does whenever no chore or hunt has the screen: between the chores, and
// again once a fight is over, rather than sparring at rocks the axe cannot break or hunting on.
class BotGathersThroughTheLoop : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(BotGathersThroughTheLoop, BetweenItsChoresAndAgainAfterAFight) {
    SliceRoom s(1);
    ASSERT_TRUE(s.Enter(0));
    App& app = s.Device(0);
    content::GatherTally& gathers = content::StartGatherTally(app);
    content::PlayerBot& bot = content::StartPlayerBot(app, GetParam());
    content::BotFighting& fighting = content::StartBotFighting(bot);
    content::StartBotGathering(bot);
    const auto* storage = bot.GetComponent<content::BotStorage>();
    ASSERT_NE(storage, nullptr);

    ASSERT_TRUE(s.StepUntil([&] { return storage->CurrentStep() == content::BotStorage::Step::Done; }, 120.f));
    EXPECT_EQ(storage->Stored(), 1) << storage->GaveUp();
    EXPECT_GE(gathers.Gathered(), 5) << "loot from trees between the chores";

    // The hunt comes next, and ends: the prey died or fled, or the bot did.
    ASSERT_TRUE(s.StepUntil([&] { return fighting.Fought() >= 1 && !fighting.Hunting(); }, 120.f))
        << "fought " << fighting.Fought();
    const int afterFight = gathers.Gathered();
    s.room.StepSeconds(60.f);
    EXPECT_GE(gathers.Gathered() - afterFight, 15) << "back to the trees after the fight";
}

INSTANTIATE_TEST_SUITE_P(Seeds, BotGathersThroughTheLoop, ::testing::Values(3u, 7u, 11u));

} // namespace
} // namespace ew::slice
