// A nickname the game was started with reaches the lobby: on a fresh device it outlives the terms
// check's one-time reset, and it is taken once, so a name changed in the lobby stays on return.
#include "MenuFixture.h"

#include "game/rooms/LobbyManager.h"
#include "testkit/net/TestRoom.h"

namespace ew::testkit {
namespace {

struct MenuNicknameTest : ::testing::Test {
    NetDevice& AddPhone(const std::string& name) {
        NetDevice& d = room.AddDevice(name);
        auto fakes = services::InstallFakeDeviceServices(d.app, TestPhone("device-of-" + name), backend.backend->CreateClient());
        fakes.device->SetClock([this] { return backend.now; });
        content::RegisterGameContent(d.app);
        return d;
    }
    bool StepUntil(const std::function<bool()>& done, int frames = 200) {
        for (int f = 0; f < frames && !done(); ++f) room.Step();
        return done();
    }
    bool LobbyShown(NetDevice& d) {
        game::LobbyManager* lobby = game::LobbyManager::Find(d.app);
        return lobby && lobby->IsActiveAndEnabled();
    }

    MenuBackend backend;
    TestRoom room;
};

TEST_F(MenuNicknameTest, TheNicknameAskedForIsTheLobbysOnAFreshDeviceAndIsTakenOnce) {
    NetDevice& phone = AddPhone("ann");
    phone.app.Prefs().SetString("nickname", "Left from an old build"); // the one-time reset clears it
    content::RequestNickname(phone.app, "Ann");
    phone.app.Scenes().LoadSceneNow(content::kMenuSceneIndex);
    room.Step(2);
    ASSERT_TRUE(Press(phone.app, "Accept")) << "a fresh device shows the terms first";
    ASSERT_TRUE(StepUntil([&] { return LobbyShown(phone); }));
    EXPECT_EQ(game::LobbyManager::Find(phone.app)->Nickname(), "Ann");
    EXPECT_EQ(phone.app.Prefs().GetString("nickname"), "Ann");
    EXPECT_EQ(phone.net.Nickname(), "Ann");

    // Renamed in the lobby, then back from a game: the lobby's own name stands.
    game::LobbyManager::Find(phone.app)->ChangeNickname("Annie");
    phone.app.Scenes().LoadSceneNow(content::kMenuSceneIndex);
    ASSERT_TRUE(StepUntil([&] { return LobbyShown(phone); }));
    EXPECT_EQ(game::LobbyManager::Find(phone.app)->Nickname(), "Annie");
}

TEST_F(MenuNicknameTest, ANicknameThatCannotBeShownLeavesTheLobbysOwn) {
    NetDevice& phone = AddPhone("bob");
    MarkReturningDevice(phone.app);
    phone.app.Prefs().SetString("nickname", "Bob");
    content::RequestNickname(phone.app, "\xff\xfe");
    phone.app.Scenes().LoadSceneNow(content::kMenuSceneIndex);
    ASSERT_TRUE(StepUntil([&] { return LobbyShown(phone); }));
    EXPECT_EQ(game::LobbyManager::Find(phone.app)->Nickname(), "Bob");
    EXPECT_EQ(phone.log.Count("[NicknameEntry] - The nickname asked for is not UTF-8 text"), 1);
}

} // namespace
} // namespace ew::testkit
