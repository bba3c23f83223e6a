// The room server restarted under players on the island: they are back in the menu told the
// connection was lost (not that the room's owner left), and the menu takes them into a room again.
#include "slice/SliceFixture.h"

#include "game/frontend/MenuManager.h"
#include "game/frontend/MessageManager.h"
#include "game/frontend/MessageTemplate.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ew::faults {
namespace {

using slice::SliceRoom;

// The notices the device's menu has for the player: kept for the menu's next start, or on screen.
std::vector<std::string> Notices(App& app) {
    std::vector<std::string> keys;
    auto* boxes = game::MessageManager::Find(app.Scenes().ActiveScene());
    for (const game::MenuNotice& notice : game::kMenuNotices) {
        bool shown = false;
        if (boxes)
            for (game::MessageTemplate* box : boxes->OpenBoxes())
                if (box->description && box->description->GetText() == notice.text) shown = true;
        if (shown || app.Prefs().HasKey(notice.key)) keys.push_back(notice.key);
    }
    return keys;
}

TEST(ServerRestartTest, PlayersAreBackInTheMenuSayingTheConnectionWasLostAndJoinAgain) {
    SliceRoom s(2);
    ASSERT_TRUE(s.Enter(0));
    ASSERT_TRUE(s.Enter(1));
    ASSERT_TRUE(s.StepUntil([&] { return s.CopyOf(0, 1) && s.CopyOf(1, 0); }));

    s.room.RestartServer();
    ASSERT_TRUE(s.StepUntil([&] {
        return s.Device(0).Scenes().ActiveSceneIndex() == content::kMenuSceneIndex &&
               s.Device(1).Scenes().ActiveSceneIndex() == content::kMenuSceneIndex;
    }));
    s.room.Step(5);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("device" + std::to_string(i));
        EXPECT_FALSE(s.room[i].net.InRoom());
        EXPECT_EQ(Notices(s.Device(i)), std::vector<std::string>{"disconnected"});
        EXPECT_EQ(s.Local(i), nullptr);
    }
    EXPECT_EQ(s.room.Server().RoomCount(), 0u);

    // The new server knows no room: the first to ask makes it again, the other joins it.
    ASSERT_TRUE(s.Enter(0));
    ASSERT_TRUE(s.Enter(1));
    EXPECT_TRUE(s.StepUntil([&] { return s.CopyOf(0, 1) && s.CopyOf(1, 0); }));
    EXPECT_EQ(s.room.Server().RoomCount(), 1u);
    EXPECT_TRUE(s.room[0].net.IsMasterClient());
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(s.Device(i).Scenes().ActiveSceneIndex(), content::kMapSceneIndex);
}

} // namespace
} // namespace ew::faults
