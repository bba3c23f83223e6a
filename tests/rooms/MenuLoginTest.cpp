// The main menu signing the device in to the game backend: the player id it keeps, the lobby it
// opens, the failure window and its retry, and the version check.
#include "MenuFixture.h"

#include "engine/ui/Ui.h"

namespace ew::testkit {
namespace {

TEST(MenuLoginTest, AFreshDeviceLogsInKeepsItsPlayerIdAndOpensTheLobby) {
    MenuBackend backend;
    MenuDevice phone(backend.backend.get());
    phone.OpenMenu();
    game::MenuManager* menu = phone.Menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->LoginSettled());
    const std::string id = phone.app().Prefs().GetString("USER_ID");
    EXPECT_TRUE(services::IsPlayerId(id)) << id;
    EXPECT_EQ(menu->PlayerID, id);
    EXPECT_TRUE(phone.IsShown("ServersUI"));
    EXPECT_TRUE(phone.IsShown("TopPanel"));
    EXPECT_FALSE(phone.IsShown("LoadingIndicator"));
    EXPECT_FALSE(phone.IsShown("ErrorWindow"));
    EXPECT_EQ(backend.captured.Count("Backend login: player " + id + " (new)"), 1);
}

TEST(MenuLoginTest, AKnownDeviceKeepsItsIdAndTheBackendCreatesNoSecondPlayer) {
    MenuBackend backend;
    std::string firstId;
    {
        MenuDevice phone(backend.backend.get(), "phone-known");
        phone.OpenMenu();
        firstId = phone.app().Prefs().GetString("USER_ID");
    }
    MenuDevice again(backend.backend.get(), "phone-known");
    again.app().Prefs().SetString("USER_ID", firstId);
    MarkReturningDevice(again.app());
    again.OpenMenu();
    ASSERT_TRUE(again.Menu()->LoginSettled());
    EXPECT_EQ(again.Menu()->PlayerID, firstId);
    EXPECT_TRUE(again.IsShown("ServersUI"));
    EXPECT_EQ(backend.captured.Count("(new)"), 1);
    EXPECT_EQ(backend.captured.Count("Backend login: player " + firstId), 2);
}

} // namespace
} // namespace ew::testkit
