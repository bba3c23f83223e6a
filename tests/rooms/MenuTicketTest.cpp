// The way from the menu's login into a room of a room service that checks login tickets: the
// player id the menu logged in with enters, a claimed id or a bad ticket is refused with the
// reason, and an expired ticket is replaced by the next menu's login.
#include "MenuFixture.h"

#include "game/rooms/MultiplayerConnector.h"
#include "testkit/net/TestRoom.h"

namespace ew::testkit {
namespace {

struct MenuTicketTest : ::testing::Test {
    MenuTicketTest() {
        room.Server().SetTicketCheck(services::TicketCheckFor(backend.backend->Tickets(), [this] { return backend.now; }));
    }

    // A device of the room with the game's menu, a client of the backend and the platform fakes.
    NetDevice& AddPhone(const std::string& name) {
        NetDevice& d = room.AddDevice(name);
        auto client = std::make_unique<GatedBackendClient>(backend.backend->Api());
        auto fakes = services::InstallFakeDeviceServices(d.app, TestPhone("device-of-" + name), std::move(client));
        fakes.device->SetClock([this] { return backend.now; });
        content::RegisterGameContent(d.app);
        // A stand-in for the island: what is tested is the way in.
        d.app.Scenes().Register(game::MultiplayerConnector::kMapScene, "Map", [](Scene&) {});
        MarkReturningDevice(d.app);
        return d;
    }

    // Opens the menu, which logs in; the device then waits there.
    void OpenMenu(NetDevice& d) {
        d.app.Scenes().LoadSceneNow(content::kMenuSceneIndex);
        room.Step(3);
        ASSERT_TRUE(game::MenuManager::Find(d.app)->LoginSettled());
    }

    bool StepUntil(const std::function<bool()>& done, int frames = 200) {
        for (int f = 0; f < frames && !done(); ++f) room.Step();
        return done();
    }

    // Connects the way the game does, and waits for the welcome or the refusal.
    bool Connects(NetDevice& d) {
        game::MultiplayerConnector::Instance(d.app).Connect();
        StepUntil([&] { return d.net.IsConnectedAndReady() || !d.net.Failure().empty(); });
        return d.net.IsConnectedAndReady();
    }

    MenuBackend backend;
    TestRoom room;
};

TEST_F(MenuTicketTest, TheDeviceTheMenuLoggedInEntersItsRoomUnderThePlayerIdTheTicketProves) {
    NetDevice& phone = AddPhone("ann");
    content::RequestRoom(phone.app, "Island");
    phone.app.Scenes().LoadSceneNow(content::kMenuSceneIndex);
    ASSERT_TRUE(StepUntil([&] { return phone.net.InRoom(); })) << phone.net.Failure();
    const std::string id = phone.app.Prefs().GetString("USER_ID");
    ASSERT_TRUE(services::IsPlayerId(id));
    const net::RoomState* state = phone.net.CurrentRoom();
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->players.size(), 1u);
    EXPECT_EQ(state->players[0].userId, id);
    EXPECT_EQ(phone.net.Ticket(), services::DeviceServices::Of(phone.app)->Backend()->Ticket());
}

// The menu asked for a room goes the lobby screen's way, with the screen up and joining the
// lobby itself: the game's lobby first, then the room. The server sees nothing it must drop.
TEST_F(MenuTicketTest, AskedForARoomTheMenuEntersItFromTheLobbyAndTheServerDropsNothing) {
    LogCapture server(room.ServerLog());
    NetDevice& ann = AddPhone("ann");
    NetDevice& bob = AddPhone("bob");
    for (NetDevice* d : {&ann, &bob}) {
        content::RequestRoom(d->app, "Island");
        d->app.Scenes().LoadSceneNow(content::kMenuSceneIndex);
    }
    ASSERT_TRUE(StepUntil([&] { return ann.net.InRoom() && bob.net.InRoom(); })) << ann.net.Failure() << bob.net.Failure();
    room.Step(10);
    EXPECT_EQ(server.Count("Dropped message"), 0);
    EXPECT_EQ(room.Server().Stats().dropped, 0u);
    EXPECT_EQ(room.Server().RoomCount(), 1u);
}

TEST_F(MenuTicketTest, AClaimedIdOrABadTicketIsRefusedWithTheReason) {
    NetDevice& ann = AddPhone("ann");
    NetDevice& bob = AddPhone("bob");
    OpenMenu(ann);
    OpenMenu(bob);
    const std::string annId = game::MenuManager::Find(ann.app)->PlayerID;
    const std::string bobId = game::MenuManager::Find(bob.app)->PlayerID;
    const std::string annTicket = ann.net.Ticket();
    ASSERT_NE(annId, bobId);
    std::string edited = annTicket;
    edited.replace(0, annId.size(), bobId);
    struct Case {
        const char* what;
        std::string userId, ticket;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"another player's id with one's own ticket", bobId, annTicket, "The login ticket belongs to another user id"},
        {"a ticket edited to name another player", bobId, edited,
         "The login ticket was not issued by this game's backend"},
        {"an id without a ticket", annId, "", "A login ticket is required: log in to the game backend first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetDevice& forger = AddPhone(std::string("forger-") + std::to_string(&c - cases.data()));
        OpenMenu(forger);
        // The lobby connects as soon as it is shown: the forger starts over with its own greeting.
        forger.net.Disconnect();
        StepUntil([&] { return forger.net.State() == net::ClientState::Disconnected; });
        forger.net.SetUserId(c.userId);
        forger.net.SetTicket(c.ticket);
        EXPECT_FALSE(Connects(forger));
        EXPECT_EQ(forger.net.Failure(), std::string("refused by the room service: ") + c.reason);
    }
    // The real owners still get in.
    EXPECT_TRUE(Connects(ann)) << ann.net.Failure();
}

TEST_F(MenuTicketTest, AnExpiredTicketIsRefusedAndTheNextMenuLogsInForANewOne) {
    NetDevice& phone = AddPhone("ann");
    OpenMenu(phone);
    EXPECT_EQ(phone.net.UserId(), game::MenuManager::Find(phone.app)->PlayerID);
    // The lobby connected as it was shown; the next greeting is the one a day later.
    phone.net.Disconnect();
    StepUntil([&] { return phone.net.State() == net::ClientState::Disconnected; });
    backend.now += 25 * 60 * 60;
    EXPECT_FALSE(Connects(phone));
    EXPECT_EQ(phone.net.Failure(), "refused by the room service: The login ticket has expired: log in again");

    const std::string old = phone.net.Ticket();
    phone.app.Scenes().LoadSceneNow(content::kMenuSceneIndex);
    room.Step(3);
    ASSERT_TRUE(game::MenuManager::Find(phone.app)->LoginSettled());
    EXPECT_NE(phone.net.Ticket(), old);
    EXPECT_EQ(game::MenuManager::Find(phone.app)->PlayerID, phone.app.Prefs().GetString("USER_ID"));
    EXPECT_TRUE(Connects(phone)) << phone.net.Failure();
}

} // namespace
} // namespace ew::testkit
