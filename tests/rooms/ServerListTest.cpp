// The server list: its pages, tabs and counters, the search, the gate that keeps service updates
// from moving the rows, the first nickname, and the way failures reach the screen.
#include "LobbyFixture.h"

#include "game/rooms/LobbyRoomEntry.h"
#include "net/transport/Enet.h"

namespace ew::testkit {
namespace {

net::RoomListing Room(std::string name, int players, bool protectedRoom) {
    net::RoomListing room;
    room.name = std::move(name);
    room.playerCount = players;
    room.maxPlayers = 8;
    room.lobbyProperties = {{"PW", protectedRoom ? net::Value(std::string("1")) : net::Value()}, {"OW", net::Value(std::string("x"))}};
    return room;
}

bool Visible(const Ref<SceneObject>& o) { return o && o->ActiveSelf(); }

TEST(ServerList, PagesOfTwentyRows) {
    LobbyRoom r(1);
    r.OpenMenus();
    game::LobbyManager& lobby = r.Lobby(0);
    ASSERT_EQ(lobby.roomsPerPage, 20);
    const struct {
        int rooms;
        int page;
        const char* range;
        int rows;
        bool prev, next, empty;
    } cases[] = {
        {40, 0, "1-20", 20, false, true, false},
        {40, 1, "21-40", 20, true, false, false},
        {41, 1, "21-40", 20, true, true, false},
        {41, 2, "41-41", 1, true, false, false},
        {0, 0, "0", 0, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rooms << " rooms, page " << c.page);
        lobby.allRoomsList.clear();
        for (int i = 0; i < c.rooms; ++i) lobby.allRoomsList.push_back(Room("R" + std::to_string(i), 1, false));
        lobby.SetDisplayServersType(0);
        lobby.DisplayServersList();
        for (int p = 0; p < c.page; ++p) lobby.NextPage();
        EXPECT_EQ(lobby.currentPage, c.page);
        r.room.Step(); // rows go at the end of the frame
        EXPECT_EQ(lobby.RowCount(), c.rows);
        EXPECT_EQ(lobby.displayerServersCount->GetText(), c.range);
        EXPECT_EQ(Visible(lobby.prevPageButton), c.prev);
        EXPECT_EQ(Visible(lobby.nextPageButton), c.next);
        EXPECT_EQ(Visible(lobby.noServerFound), c.empty);
        EXPECT_FLOAT_EQ(lobby.serverListRect->Size().y, static_cast<float>(c.rows) * 38.f);
        // No page beyond the last.
        lobby.NextPage();
        EXPECT_EQ(lobby.currentPage, c.next ? c.page + 1 : c.page);
    }
    // Back from a page, never below the first.
    lobby.PrevPage();
    EXPECT_EQ(lobby.currentPage, 0);
}

// Rooms made through the service by devices 1..3; device 0 looks at them.
class ListedRooms : public ::testing::Test {
protected:
    void SetUp() override {
        r.OpenMenus();
        auto make = [&](std::size_t i, const std::string& name, std::optional<std::string> secret, net::Value pw) {
            net::RoomOptions options;
            options.maxPlayers = 4;
            options.customProperties = {{"PW", std::move(pw)}, {"OW", net::Value("owner" + std::to_string(i))}};
            options.lobbyProperties = {"PW", "OW"};
            options.lobby = game::MultiplayerConnector::Lobby();
            r.device(i).net.CreateRoom(name, options, std::move(secret));
        };
        make(1, "Open Beach", std::nullopt, net::Value());
        make(2, "LOCKED CAVE", std::string("digest"), net::Value(std::string("1")));
        // Made with an empty password field: its "PW" is empty-valued, so the room is open.
        make(3, "Open Cove", std::nullopt, net::Value());
        r.room.Settle();
        // Device 4 joins the cove: two players there.
        r.device(4).net.JoinRoom("Open Cove");
        r.room.Settle();
        ASSERT_TRUE(r.device(4).net.InRoom());
        // The service sends lobbies their lists at most once a second.
        r.room.StepSeconds(1.2f);
        r.Tap(0, content::kRefreshButtonName);
    }
    std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        for (auto* entry : r.app(0).Scenes().ActiveScene().FindComponents<game::LobbyRoomEntry>())
            if (!entry->GetObject().IsDestroyRequested()) names.push_back(entry->roomInfo.name);
        return names;
    }
    LobbyRoom r{5};
};

TEST_F(ListedRooms, TabsAndTheirCounters) {
    game::LobbyManager& lobby = r.Lobby(0);
    EXPECT_EQ(lobby.allServersStats->GetText(), "3 servers");
    EXPECT_EQ(lobby.allPlayersStats->GetText(), "4 players");
    EXPECT_EQ(lobby.freeServersStats->GetText(), "2 servers");
    EXPECT_EQ(lobby.freePlayersStats->GetText(), "3 players");
    EXPECT_EQ(lobby.privServersStats->GetText(), "1 servers");
    EXPECT_EQ(lobby.privPlayersStats->GetText(), "1 players");
    const struct {
        const char* tab;
        std::vector<std::string> rows;
    } tabs[] = {
        {"All Tab", {"Open Beach", "LOCKED CAVE", "Open Cove"}},
        {"Open Tab", {"Open Beach", "Open Cove"}},
        {"Protected Tab", {"LOCKED CAVE"}},
    };
    for (const auto& t : tabs) {
        r.Tap(0, t.tab);
        EXPECT_EQ(RowNames(), t.rows) << t.tab;
    }
    r.Tap(0, "Protected Tab");
    auto* row = r.app(0).Scenes().ActiveScene().FindFirstComponent<game::LobbyRoomEntry>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->slotInfo->GetText(), "1/4");
    EXPECT_EQ(row->ownerName->GetText(), "owner2");
}

TEST_F(ListedRooms, SearchIgnoresLetterCaseAndTheTab) {
    r.Tap(0, "Open Tab");
    const struct {
        const char* text;
        std::vector<std::string> rows;
    } searches[] = {
        {"cave", {"LOCKED CAVE"}},
        {"OPEN", {"Open Beach", "Open Cove"}},
        {"o", {"Open Beach", "LOCKED CAVE", "Open Cove"}},
        {"volcano", {}},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.text);
        ASSERT_TRUE(r.Tap(0, content::kSearchOpenName));
        r.Type(0, content::kSearchFieldName, s.text);
        r.Tap(0, "Find");
        EXPECT_EQ(RowNames(), s.rows);
        EXPECT_EQ(r.Lobby(0).displayerServersCount->GetText(), "Found: " + std::to_string(s.rows.size()));
        EXPECT_EQ(Visible(r.Lobby(0).noServerFound), s.rows.empty());
        EXPECT_FALSE(r.IsShownOn(0, content::kSearchWindowName));
    }
    // An empty search blinks and keeps the window open.
    r.Tap(0, content::kSearchOpenName);
    r.Tap(0, "Find");
    EXPECT_TRUE(r.IsShownOn(0, content::kSearchWindowName));
    EXPECT_EQ(r.Lobby(0).displayerServersCount->GetText(), "Found: 0");
}

TEST_F(ListedRooms, ServiceUpdatesWaitForTheRefreshButton) {
    ASSERT_EQ(RowNames().size(), 3u);
    r.device(1).net.LeaveRoom();
    r.room.Settle();
    r.room.Step(10);
    // The service has told device 0 that a room went; its rows stay as they were.
    ASSERT_EQ(r.device(0).net.RoomList().size(), 2u);
    EXPECT_EQ(RowNames().size(), 3u);
    r.Tap(0, content::kRefreshButtonName);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"LOCKED CAVE", "Open Cove"}));
    EXPECT_EQ(r.Lobby(0).allServersStats->GetText(), "2 servers");
}

TEST(ServerList, TheFirstNicknameIsPlayerWithFourDigitsAndIsKept) {
    LobbyRoom r(1);
    r.app(0).Prefs().DeleteKey("nickname");
    r.OpenMenus();
    const std::string nick = r.app(0).Prefs().GetString("nickname");
    ASSERT_EQ(nick.size(), 10u) << nick;
    EXPECT_EQ(nick.substr(0, 6), "Player");
    const int number = std::stoi(nick.substr(6));
    EXPECT_GE(number, 1000);
    EXPECT_LE(number, 9998);
    EXPECT_EQ(r.Lobby(0).Nickname(), nick);
    EXPECT_EQ(r.device(0).net.Nickname(), nick);
    // The next visit of the menu keeps it.
    r.app(0).Scenes().LoadSceneNow(content::kMenuSceneIndex);
    r.room.Step(5);
    EXPECT_EQ(r.Lobby(0).Nickname(), nick);
    // A nickname the player types replaces it everywhere; an empty one blinks.
    r.Tap(0, content::kNicknameOpenName);
    EXPECT_EQ(r.ui(0).Find<InputField>(content::kNicknameFieldName)->GetText(), nick);
    r.Type(0, content::kNicknameFieldName, "Ash");
    r.Tap(0, "Ok");
    EXPECT_EQ(r.app(0).Prefs().GetString("nickname"), "Ash");
    EXPECT_EQ(r.device(0).net.Nickname(), "Ash");
    EXPECT_EQ(r.Lobby(0).Nickname(), "Ash");
}

TEST(ServerList, AConnectionThatCannotStartReachesTheScreen) {
    MenuBackend backend;
    MenuDevice phone(&backend);
    MarkReturningDevice(phone.app());
    // An address the transport cannot use at all: the connection never starts, nothing calls back.
    phone.app().SetService(std::make_unique<net::NetworkService>(phone.app(), std::make_unique<net::EnetClientTransport>(),
                                                                 net::NetworkSettings{.serverAddress = "no port here"}));
    phone.OpenMenu();
    game::LobbyManager* lobby = game::LobbyManager::Find(phone.app());
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(phone.IsShown("ServersUI"));
    EXPECT_TRUE(Visible(lobby->connectionFailed));
    EXPECT_FALSE(Visible(lobby->loadingIndicator));
    EXPECT_FALSE(lobby->roomCreateButton->Interactable());
    EXPECT_FALSE(lobby->searchButton->Interactable());
    EXPECT_EQ(phone.device.log.Count("The connection to the room service did not start"), 1);
    // The refresh button tries again, and the screen says so again.
    lobby->RefreshServerList();
    EXPECT_TRUE(Visible(lobby->connectionFailed));
    EXPECT_EQ(phone.device.log.Count("The connection to the room service did not start"), 2);
}

TEST(ServerList, AServiceThatCannotBeReachedShowsTheFailure) {
    LobbyRoom r(1);
    r.device(0).net.Settings().serverAddress = "loop:nobody-here";
    r.OpenMenus();
    game::LobbyManager& lobby = r.Lobby(0);
    EXPECT_TRUE(Visible(lobby.connectionFailed));
    EXPECT_FALSE(Visible(lobby.loadingIndicator));
    EXPECT_FALSE(lobby.roomCreateButton->Interactable());
    EXPECT_EQ(lobby.RowCount(), 0);
}

TEST_F(ListedRooms, AFailedJoinTakesTheLoadingCoverDown) {
    // The room is gone by the time the join is asked for.
    const net::RoomListing gone = r.Lobby(0).allRoomsList.front();
    r.device(1).net.LeaveRoom();
    r.room.Settle();
    r.Lobby(0).JoinRoom(gone);
    EXPECT_TRUE(r.IsShownOn(0, "LoadingUI"));
    r.WaitForRoom();
    EXPECT_FALSE(r.device(0).net.InRoom());
    EXPECT_FALSE(r.IsShownOn(0, "LoadingUI"));
    ASSERT_EQ(r.Boxes(0).size(), 1u);
    EXPECT_EQ(r.Boxes(0)[0].rfind("CONNECTION FAILED | Error: ", 0), 0u) << r.Boxes(0)[0];

    // Disconnected when the row is pressed (the rows of the last list stay): no join, a new
    // connection, and no cover left up.
    game::MessageManager::Find(r.app(0).Scenes().ActiveScene())->HideMessage();
    r.device(0).net.Disconnect();
    r.room.Settle();
    r.Lobby(0).JoinRoom(r.Lobby(0).allRoomsList.back());
    EXPECT_TRUE(r.IsShownOn(0, "LoadingUI"));
    r.WaitForRoom();
    EXPECT_FALSE(r.IsShownOn(0, "LoadingUI"));
    EXPECT_TRUE(r.StepUntil([&] { return r.device(0).net.IsConnectedAndReady(); }));
    EXPECT_FALSE(r.device(0).net.InRoom());
}

} // namespace
} // namespace ew::testkit
