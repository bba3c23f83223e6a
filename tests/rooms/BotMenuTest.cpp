// The bot's way through the lobby and the chat with the player's controls.
#include "LobbyFixture.h"

#include "content/bot/BotMenu.h"
#include "game/core/GameStatics.h"

namespace ew::testkit {
namespace {

TEST(BotMenu, TwoBotsMeetInOneRoomThroughTheLobby) {
    LobbyRoom r(2);
    std::vector<content::BotMenu*> bots;
    for (std::size_t i = 0; i < 2; ++i) bots.push_back(&content::StartBotMenu(r.app(i), 7u + static_cast<std::uint32_t>(i), "Island"));
    r.OpenMenus();
    // The second bot waits until the first has made the room, so it finds it in the list.
    bots[1]->SetEnabled(false);
    ASSERT_TRUE(r.StepUntil([&] { return r.device(0).net.InRoom(); }, 8.f));
    EXPECT_EQ(bots[0]->Done().creates, 1);
    EXPECT_EQ(r.device(0).net.CurrentRoom()->name, "Island");
    r.room.StepSeconds(1.2f);
    r.Tap(1, content::kRefreshButtonName);
    bots[1]->SetEnabled(true);
    ASSERT_TRUE(r.StepUntil([&] { return r.device(1).net.InRoom(); }, 8.f));
    EXPECT_EQ(bots[1]->Done().joins, 1);
    EXPECT_EQ(bots[1]->Done().creates, 0);
    EXPECT_EQ(game::LobbyCounters::Of(r.app(1)).mostRoomsListed, 1);
}

} // namespace
} // namespace ew::testkit
