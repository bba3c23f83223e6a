// Rooms made through the creation form and entered through the server list, with and without a
// password, by the row and by typing a room's name into the form, between devices in one room
// service.
#include "LobbyFixture.h"

#include "game/frontend/InterstitialAds.h"
#include "game/rooms/LobbyCreateRoom.h"
#include "game/rooms/LobbyPasswordWindow.h"
#include "game/rooms/LobbyRoomEntry.h"
#include "game/rooms/Md5Sum.h"

namespace ew::testkit {
namespace {

using content::kCreateButtonName;
using content::kCreateRoomOpenName;
using content::kRoomNameFieldName;
using content::kRoomPasswordFieldName;

// Device `i` fills the creation form and presses create.
void CreateThroughForm(LobbyRoom& r, std::size_t i, const std::string& name, const std::string& password) {
    ASSERT_TRUE(r.Tap(i, kCreateRoomOpenName));
    r.Type(i, kRoomNameFieldName, name);
    if (!password.empty()) r.Type(i, kRoomPasswordFieldName, password);
    ASSERT_TRUE(r.Tap(i, kCreateButtonName));
}

const net::RoomListing* Listed(LobbyRoom& r, std::size_t i, const std::string& name) {
    for (const net::RoomListing& room : r.device(i).net.RoomList())
        if (room.name == name) return &room;
    return nullptr;
}

TEST(RoomCreation, AnOpenAndAProtectedRoomAsTheListSeesThem) {
    LobbyRoom r(2);
    r.OpenMenus();
    ASSERT_TRUE(r.Lobby(0).roomListReceived);
    ASSERT_TRUE(r.Lobby(1).roomListReceived);

    CreateThroughForm(r, 0, "Open Camp", "");
    EXPECT_TRUE(r.IsShownOn(0, "LoadingUI"));
    r.WaitForRoom();
    ASSERT_TRUE(r.device(0).net.InRoom());
    EXPECT_TRUE(r.device(0).net.IsMasterClient());
    EXPECT_EQ(r.SceneIndex(0), 1);
    EXPECT_EQ(r.fakes[0].ads->Shows(), 1);

    // The second device sees it on its next refresh: open, owned by the first device's nickname.
    r.Tap(1, content::kRefreshButtonName);
    const net::RoomListing* open = Listed(r, 1, "Open Camp");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(game::IsProtectedRoom(*open));
    EXPECT_FALSE(open->isProtected);
    EXPECT_EQ(game::RoomPropertyText(*open, "OW"), "device0");
    EXPECT_EQ(open->maxPlayers, 4);
}

} // namespace
} // namespace ew::testkit

namespace ew::testkit {
namespace {

// Three devices: device0 made an open room, device1 a protected one; device2 is in the lobby.
class ProtectedRoom : public ::testing::Test {
protected:
    static constexpr const char* kPassword = "Ember7";
    void SetUp() override {
        r.OpenMenus();
        CreateThroughForm(r, 0, "Open Camp", "");
        CreateThroughForm(r, 1, "Locked Camp", kPassword);
        r.WaitForRoom();
        ASSERT_TRUE(r.device(0).net.InRoom());
        ASSERT_TRUE(r.device(1).net.InRoom());
        r.Tap(2, content::kRefreshButtonName);
    }
    SceneObject* Row(const std::string& name) {
        for (auto* entry : r.app(2).Scenes().ActiveScene().FindComponents<game::LobbyRoomEntry>())
            if (entry->roomInfo.name == name) return &entry->GetObject();
        return nullptr;
    }
    void TapRow(const std::string& name) {
        SceneObject* row = Row(name);
        ASSERT_NE(row, nullptr) << name;
        r.ui(2).Tap(r.ui(2).CenterOf(*row));
        r.room.Step();
    }
    game::LobbyPasswordWindow* PasswordWindow() { return r.Lobby(2).passwordWindow.Get(); }

    LobbyRoom r{3};
};

TEST_F(ProtectedRoom, TheListKnowsOnlyThatTheRoomIsProtected) {
    const net::RoomListing* locked = Listed(r, 2, "Locked Camp");
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(game::IsProtectedRoom(*locked));
    EXPECT_TRUE(locked->isProtected);
    // Neither the password nor its digest is listed with the room.
    EXPECT_EQ(game::RoomPropertyText(*locked, "PW"), game::kProtectedMarker);
    for (const auto& [key, value] : locked->lobbyProperties) {
        EXPECT_EQ(value.ToString().find(game::Md5Hex(kPassword)), std::string::npos) << key;
        EXPECT_EQ(value.ToString().find(kPassword), std::string::npos) << key;
    }
    EXPECT_EQ(game::RoomPropertyText(*locked, "OW"), "device1");
    ASSERT_NE(Row("Locked Camp"), nullptr);
    ASSERT_NE(Row("Open Camp"), nullptr);
    EXPECT_TRUE(Row("Locked Camp")->GetComponent<game::LobbyRoomEntry>()->protect->ActiveSelf());
    EXPECT_FALSE(Row("Open Camp")->GetComponent<game::LobbyRoomEntry>()->protect->ActiveSelf());
}

TEST_F(ProtectedRoom, ThePasswordWindowLetsInOnlyWithTheRightPassword) {
    TapRow("Locked Camp");
    ASSERT_TRUE(r.IsShownOn(2, content::kPasswordWindowName));
    // Empty: the field blinks, nothing is asked. Another letter case: the service refuses, the
    // field blinks and the cover comes down. The right one: in.
    const struct {
        const char* typed;
        bool blinks;
        bool joins;
    } cases[] = {{"", true, false}, {"ember7", true, false}, {"Ember7", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        if (*c.typed) r.Type(2, content::kPasswordFieldName, c.typed);
        r.Tap(2, content::kJoinButtonName);
        // Only a password that is typed is worth the wait and the request.
        EXPECT_EQ(r.IsShownOn(2, "LoadingUI"), *c.typed != 0);
        if (c.blinks) {
            EXPECT_TRUE(r.StepUntil([&] { return PasswordWindow()->inputAnimated; }));
            EXPECT_FALSE(r.device(2).net.InRoom());
            EXPECT_FALSE(r.IsShownOn(2, "LoadingUI"));
            EXPECT_TRUE(r.Boxes(2).empty());
            r.room.StepSeconds(0.6f); // the blink is over
            EXPECT_FALSE(PasswordWindow()->inputAnimated);
        } else {
            EXPECT_TRUE(r.StepUntil([&] { return r.SceneIndex(2) == 1; }));
        }
        EXPECT_EQ(r.device(2).net.InRoom(), c.joins);
    }
    EXPECT_EQ(r.SceneIndex(2), 1);
    EXPECT_FALSE(r.device(2).net.IsMasterClient());
    EXPECT_EQ(r.device(2).net.CurrentRoom()->name, "Locked Camp");
}

} // namespace
} // namespace ew::testkit

namespace ew::testkit {
namespace {

TEST_F(ProtectedRoom, TypingTheRoomsNameIntoTheCreateFormAsksForItsPasswordToo) {
    // Without a password and with a wrong one the service refuses; the screen says so and stays usable.
    for (const char* typed : {"", "ember"}) {
        SCOPED_TRACE(typed);
        CreateThroughForm(r, 2, "Locked Camp", typed);
        r.WaitForRoom();
        EXPECT_FALSE(r.device(2).net.InRoom());
        EXPECT_FALSE(r.IsShownOn(2, "LoadingUI"));
        const std::vector<std::string> boxes = r.Boxes(2);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("CONNECTION FAILED | Error: ", 0), 0u) << boxes[0];
        game::MessageManager::Find(r.app(2).Scenes().ActiveScene())->HideMessage();
        r.room.Step();
    }
    CreateThroughForm(r, 2, "Locked Camp", kPassword);
    r.WaitForRoom();
    ASSERT_TRUE(r.device(2).net.InRoom());
    // It joined the room that was there: device1 stays its master.
    EXPECT_FALSE(r.device(2).net.IsMasterClient());
    EXPECT_EQ(r.device(2).net.CurrentRoom()->players.size(), 2u);
    EXPECT_EQ(r.SceneIndex(2), 1);
}

TEST_F(ProtectedRoom, AnOpenRowJoinsWithoutThePasswordWindow) {
    TapRow("Open Camp");
    EXPECT_FALSE(r.IsShownOn(2, content::kPasswordWindowName));
    EXPECT_TRUE(r.IsShownOn(2, "LoadingUI"));
    r.WaitForRoom();
    ASSERT_TRUE(r.device(2).net.InRoom());
    EXPECT_EQ(r.device(2).net.CurrentRoom()->name, "Open Camp");
}

TEST(RoomCreation, AnEmptyNameBlinksOnceAndCreatesNothing) {
    LobbyRoom r(1);
    r.OpenMenus();
    ASSERT_TRUE(r.Tap(0, kCreateRoomOpenName));
    auto* form = r.ui(0).Find<game::LobbyCreateRoom>(content::kCreateFormName);
    ASSERT_NE(form, nullptr);
    // The name was proposed when the form first opened.
    EXPECT_EQ(form->serverName->GetText().rfind("Room ", 0), 0u);
    form->serverName->SetText({});
    r.Tap(0, kCreateButtonName);
    ASSERT_TRUE(form->inputAnimated);
    const Color red = form->serverName->Colors().normalColor;
    r.room.Step(5);
    const Color fading = form->serverName->Colors().normalColor;
    EXPECT_GT(fading.g, red.g);
    // A second press during the blink does not start it again.
    r.Tap(0, kCreateButtonName);
    EXPECT_GE(form->serverName->Colors().normalColor.g, fading.g);
    r.room.StepSeconds(0.5f);
    EXPECT_FALSE(form->inputAnimated);
    EXPECT_EQ(form->serverName->Colors().normalColor, Color::white);
    EXPECT_FALSE(r.IsShownOn(0, "LoadingUI"));
    r.WaitForRoom();
    EXPECT_FALSE(r.device(0).net.InRoom());
}

TEST(RoomCreation, CreatingWhileNotConnectedSaysSoAndMakesNothing) {
    LobbyRoom r(1);
    r.OpenMenus();
    r.device(0).net.Disconnect();
    r.room.Settle();
    CreateThroughForm(r, 0, "Late Camp", "");
    EXPECT_FALSE(r.IsShownOn(0, "LoadingUI"));
    const std::vector<std::string> boxes = r.Boxes(0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "ERROR | Connection state: Disconnected");
}

TEST(RoomCreation, TheSliderGivesTwoToEightPlayers) {
    LobbyRoom r(1);
    r.OpenMenus();
    ASSERT_TRUE(r.Tap(0, kCreateRoomOpenName));
    auto* form = r.ui(0).Find<game::LobbyCreateRoom>(content::kCreateFormName);
    ASSERT_NE(form, nullptr);
    // The authored slider keeps to 2..8 itself; the form holds to the same range for any value.
    Slider& slider = *form->maxPlayersSlider;
    slider.SetMinValue(0.f);
    slider.SetMaxValue(20.f);
    slider.SetWholeNumbers(false);
    const struct {
        float value;
        int players;
    } cases[] = {{0.4f, 2}, {1.f, 2}, {4.7f, 4}, {12.f, 8}};
    for (const auto& c : cases) {
        slider.SetValue(c.value);
        EXPECT_EQ(form->maxPlayers, c.players) << c.value;
        EXPECT_EQ(form->maxPlayersValue->GetText(), std::to_string(c.players));
    }
}

TEST(RoomCreation, TheOwnerIsTheNicknameAtCreation) {
    LobbyRoom r(2);
    r.OpenMenus();
    CreateThroughForm(r, 0, "Named Camp", "");
    r.WaitForRoom();
    ASSERT_TRUE(r.device(0).net.InRoom());
    r.device(0).net.SetNickname("Renamed");
    r.room.Settle();
    r.Tap(1, content::kRefreshButtonName);
    const net::RoomListing* room = Listed(r, 1, "Named Camp");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(game::RoomPropertyText(*room, "OW"), "device0");
}

} // namespace
} // namespace ew::testkit
