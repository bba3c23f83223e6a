/*
 * Drives the connector through its life on several simulated devices that share one room server:
 * connecting, entering a room, following the master client to the island, and coming back to the
 * menu. Most tests build up in the same order: BuildGame registers the scenes, StartInMenu loads
 * the menu and makes the connectors, and ConnectAndJoinLobby brings the devices to where rooms can
 * be created or joined. Nothing moves between devices until the room is stepped or settled, so
 * each check depends on the stepping before it. Outcomes are read from the active scene, the
 * network state and the captured log.
 */
#include "game/rooms/MultiplayerConnector.h"
#include "game/core/RemoteProcedures.h"
#include "testkit/net/TestRoom.h"

#include <gtest/gtest.h>

using namespace ew;
using namespace ew::net;
using ew::game::MultiplayerConnector;
using ew::testkit::NetDevice;
using ew::testkit::TestRoom;

namespace {

class Marker : public Component {};

// The players list's scene view, through which the master kicks.
class PlayersList : public Component {
public:
    // A fixed id gives the list the same network identity in every device's copy of the island, so
    // a call made on the master's view finds its counterpart on the others.
    static constexpr std::int32_t kViewId = 3;
    // The body is empty, yet the kicked device still leaves the room in the test below: the
    // leaving does not depend on this handler.
    void KickRPC(const MessageInfo&) {}

protected:
    // The view must already be on the object, which is why BuildGame adds NetworkView before
    // PlayersList.
    void Awake() override { GetComponent<NetworkView>()->RegisterRpc("KickRPC", *this, &PlayersList::KickRPC); }
};

// Each device counts its own loads of the island, so a test can tell who loaded what.
void BuildGame(TestRoom& room, std::vector<int>* islandLoads = nullptr) {
    // The tests compare build indices directly: 0 is the menu and 1 the island.
    room.RegisterScene(0, "Menu", [](Scene&) {});
    room.RegisterScene(1, "Island", [](Scene& scene) {
        SceneObject& list = scene.CreateObject("PlayersList");
        list.AddComponent<NetworkView>().SetSceneViewId(PlayersList::kViewId);
        list.AddComponent<PlayersList>();
    });
    room.RegisterTemplate("Player", [](SceneObject& root) {
        root.AddComponent<NetworkView>();
        root.AddComponent<Marker>();
    });
    if (!islandLoads) return;
    // One counter per device, so the devices must exist before this call. The listeners below copy
    // the pointer and the index because they live on after this function returns.
    islandLoads->assign(room.Size(), 0);
    for (std::size_t i = 0; i < room.Size(); ++i) {
        room[i].app.Scenes().AddSceneLoadedListener([islandLoads, i](Scene& scene) {
            if (scene.BuildIndex() == 1) ++(*islandLoads)[i];
        });
    }
}

// Every device starts in the menu with its connector, as the lobby screen makes it.
void StartInMenu(TestRoom& room) {
    for (std::size_t i = 0; i < room.Size(); ++i) {
        room[i].app.Scenes().LoadSceneNow(0);
        MultiplayerConnector::Instance(room[i].app);
    }
    // The connectors get a frame to start, and only a started one survives a change of scene.
    room.Step();
}

void ConnectAndJoinLobby(TestRoom& room) {
    for (std::size_t i = 0; i < room.Size(); ++i) MultiplayerConnector::Instance(room[i].app).Connect();
    // The devices must be connected before they can join a lobby, and the connector does not join
    // one by itself, hence two passes with a settle after each.
    room.Settle();
    for (std::size_t i = 0; i < room.Size(); ++i) room[i].net.JoinLobby(MultiplayerConnector::Lobby());
    room.Settle();
}

RoomOptions GameRoom() {
    RoomOptions o;
    o.maxPlayers = 8;
    // A room is listed only in the lobby it was created for, so this has to be the same key that
    // ConnectAndJoinLobby uses.
    o.lobby = MultiplayerConnector::Lobby();
    return o;
}

// A transport that cannot be used at all.
class UnusableTransport final : public ClientTransport {
public:
    // Returning false makes the attempt fail on the spot, unlike an address where nobody answers,
    // which is reported later through a callback.
    bool Connect(const std::string&) override { return false; }
    void Send(Channel, std::span<const std::uint8_t>) override {}
    void Disconnect() override {}
    void Poll(ClientEvents&) override {}
};

} // namespace

TEST(MultiplayerConnector, OneSurvivingConnectorPerDevice) {
    TestRoom room(2);
    BuildGame(room);
    NetDevice& d = room[0];
    d.app.Scenes().LoadSceneNow(0);
    MultiplayerConnector& first = MultiplayerConnector::Instance(d.app);
    EXPECT_EQ(&MultiplayerConnector::Instance(d.app), &first);
    EXPECT_EQ(first.GetObject().Name(), "MultiplayerConnector");
    EXPECT_NE(&MultiplayerConnector::Instance(room[1].app), &first); // each device has its own

    // Instance would make a new connector if the old one had been lost, so comparing addresses
    // after each load is what shows that the first one survived.
    for (int scene : {1, 0, 1}) {
        d.app.Scenes().LoadSceneNow(scene);
        room.Step();
        EXPECT_EQ(&MultiplayerConnector::Instance(d.app), &first) << scene;
    }
    EXPECT_EQ(d.app.Scenes().PersistentScene().FindComponents<MultiplayerConnector>().size(), 1u);
}

TEST(MultiplayerConnector, AnAuthoredConnectorIsAdoptedAndNeverDoubled) {
    TestRoom room(1);
    // This runs at every load of the menu, so coming back to it brings a second connector into
    // being beside the surviving one.
    room.RegisterScene(0, "Menu", [](Scene& scene) {
        scene.CreateObject("MultiplayerConnector").AddComponent<MultiplayerConnector>();
    });
    room.RegisterScene(1, "Island", [](Scene&) {});
    NetDevice& d = room[0];
    d.app.Scenes().LoadSceneNow(0);
    // Looked up in the scene before Instance is called, so that Instance cannot be the one that
    // made it.
    MultiplayerConnector* authored = d.app.Scenes().ActiveScene().FindFirstComponent<MultiplayerConnector>();
    ASSERT_NE(authored, nullptr);
    EXPECT_EQ(&MultiplayerConnector::Instance(d.app), authored);
    room.Step(); // started: it now survives scene changes
    // A Ref can be asked whether its component still exists, where the plain pointer would dangle
    // if the wrong copy were destroyed.
    Ref<MultiplayerConnector> kept(authored);

    // Back in the menu, the menu's own copy gives way to the one that survived.
    d.app.Scenes().LoadSceneNow(1);
    d.app.Scenes().LoadSceneNow(0);
    // The new copy needs frames to start, find the older connector and be removed.
    room.Step(2);
    EXPECT_TRUE(kept);
    EXPECT_EQ(&MultiplayerConnector::Instance(d.app), kept.Get());
    EXPECT_EQ(d.app.Scenes().ActiveScene().FindComponents<MultiplayerConnector>().size(), 0u);
    EXPECT_EQ(d.app.Scenes().PersistentScene().FindComponents<MultiplayerConnector>().size(), 1u);
}

TEST(MultiplayerConnector, ConnectsWithTheGameVersionAndLeavesTheLobbyToTheGame) {
    TestRoom room(1);
    BuildGame(room);
    StartInMenu(room);
    NetDevice& d = room[0];
    MultiplayerConnector& connector = MultiplayerConnector::Instance(d.app);
    EXPECT_FALSE(MultiplayerConnector::IsConnected(d.app));
    connector.Connect();
    // Checked without a step in between: the attempt begins inside Connect itself.
    EXPECT_NE(d.net.State(), ClientState::Disconnected);
    EXPECT_TRUE(d.net.AutomaticallySyncScene());
    EXPECT_FALSE(d.net.AutoJoinLobby());
    EXPECT_EQ(d.net.Client().AppVersion(), "1.2");

    // While connecting, and once connected, Connect leaves everything alone.
    for (int pass = 0; pass < 2; ++pass) {
        const ClientState before = d.net.State();
        // Both switches are turned to the opposite of what Connect sets, so a call that did any
        // work would show by turning them back. Pass 0 runs while the connection is being made;
        // the settle at its end completes it, so pass 1 runs connected.
        d.net.SetAutomaticallySyncScene(false);
        d.net.SetAutoJoinLobby(true);
        connector.Connect();
        EXPECT_EQ(d.net.State(), before) << pass;
        EXPECT_FALSE(d.net.AutomaticallySyncScene()) << pass;
        EXPECT_TRUE(d.net.AutoJoinLobby()) << pass;
        // Puts the connector's own settings back before the frames run, so that the handshake is
        // not carried out with the reversed ones.
        d.net.SetAutomaticallySyncScene(true);
        d.net.SetAutoJoinLobby(false);
        room.Settle();
    }
    EXPECT_TRUE(MultiplayerConnector::IsConnected(d.app));
    EXPECT_FALSE(d.net.InLobby()); // the lobby screen joins the game's lobby itself
    EXPECT_EQ(MultiplayerConnector::Lobby(), (LobbyKey{"EmberwildLobby", LobbyType::SqlLobby}));

    connector.Disconnect();
    room.Settle();
    EXPECT_EQ(d.net.State(), ClientState::Disconnected);
    EXPECT_FALSE(MultiplayerConnector::IsConnected(d.app));
    // A disconnect the client asked for is logged as information; a lost link gives the same
    // callback as a warning.
    EXPECT_TRUE(d.log.Contains(LogLevel::Info, "MultiplayerConnector: OnDisconnected: DisconnectByClientLogic"));
    EXPECT_FALSE(d.log.Contains(LogLevel::Warning, "OnDisconnected"));
    connector.Disconnect(); // nothing to do
}

TEST(MultiplayerConnector, OfflineModeIsNotAConnection) {
    TestRoom room(1);
    BuildGame(room);
    StartInMenu(room);
    room[0].net.SetOfflineMode(true);
    // The network service counts offline mode as connected, so code that needs a real server has
    // to ask the connector instead.
    EXPECT_TRUE(room[0].net.IsConnected());
    EXPECT_FALSE(MultiplayerConnector::IsConnected(room[0].app));
}

TEST(MultiplayerConnector, RoomsOfTheGameLobbyAreListedThere) {
    TestRoom room(3);
    BuildGame(room);
    StartInMenu(room);
    ConnectAndJoinLobby(room);
    room[2].net.Client().LeaveLobby();
    // A lobby is told apart by name and type together, so this device sits in a different one and
    // its list stays empty.
    room[2].net.JoinLobby(LobbyKey{"EmberwildLobby", LobbyType::Default}); // same name, other type
    room.Settle();
    room[0].net.CreateRoom("Island of A", GameRoom());
    room.StepSeconds(1.f);
    ASSERT_EQ(room[1].net.RoomList().size(), 1u);
    EXPECT_EQ(room[1].net.RoomList()[0].name, "Island of A");
    EXPECT_TRUE(room[2].net.RoomList().empty());
}

TEST(MultiplayerConnector, FailuresAreLoggedWithTheirCause) {
    TestRoom room(1);
    BuildGame(room);
    StartInMenu(room);

    // The connection cannot even start.
    App app(AppOptions{.name = "broken", .seed = 1, .consoleLog = false});
    LogCapture log(app.GetLog());
    // This app stands outside the TestRoom and gets its own service, because the transport has to
    // be chosen when the service is built.
    auto& service = app.SetService(std::make_unique<NetworkService>(app, std::make_unique<UnusableTransport>()));
    app.Scenes().Register(0, "Menu", [](Scene&) {});
    app.Scenes().LoadSceneNow(0);
    MultiplayerConnector::Instance(app).Connect();
    // No step is needed here: the warning is written before Connect returns.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Couldn't connect to server"));
    EXPECT_EQ(service.State(), ClientState::Disconnected);

    // The server cannot be reached.
    NetDevice& d = room[0];
    d.net.Settings().serverAddress = "loop:nowhere";
    MultiplayerConnector::Instance(d.app).Connect();
    // This attempt does start, and its failure arrives while stepping. That is why the cause comes
    // from OnConnectionFailed and the message for an attempt that never began must be absent.
    room.Settle();
    EXPECT_TRUE(d.log.Contains(LogLevel::Warning, "MultiplayerConnector: OnConnectionFailed: ExceptionOnConnect "
                                                  "(cannot reach the room service at loop:nowhere: no answer)"));
    EXPECT_FALSE(d.log.Contains("Couldn't connect to server"));
    EXPECT_EQ(d.app.Scenes().ActiveSceneIndex(), 0);
}

TEST(MultiplayerConnector, MasterLoadsTheMapForTheRoomAndOthersFollow) {
    TestRoom room(3);
    std::vector<int> loads;
    BuildGame(room, &loads);
    StartInMenu(room);
    ConnectAndJoinLobby(room);

    room[0].net.CreateRoom("R", GameRoom());
    room.Settle();
    NetDevice& master = room[0];
    EXPECT_TRUE(master.log.Contains(LogLevel::Info, "MultiplayerConnector: created room 'R'"));
    EXPECT_TRUE(master.log.Contains(
        LogLevel::Info, "MultiplayerConnector: joined room 'R' as master client; loading the map for the room"));
    EXPECT_EQ(master.app.Scenes().ActiveSceneIndex(), 1);
    EXPECT_EQ(loads[0], 1);
    EXPECT_TRUE(master.log.Contains(LogLevel::Info, "MultiplayerConnector: scene 'Island' loaded"));
    EXPECT_TRUE(master.net.IsMessageQueueRunning());

    // The master makes something at once; a joiner gets it only after its own load, with the
    // queue resumed by the connector and time running normally again.
    SceneObject* player = master.net.Instantiate("Player", Vector3(1.f, 0.f, 0.f), IdentityRotation());
    ASSERT_NE(player, nullptr);
    const std::int32_t viewId = player->GetComponent<NetworkView>()->ViewId();
    for (std::size_t i : {1u, 2u}) {
        NetDevice& d = room[i];
        // Time is stopped beforehand, so that finding a scale of 1 afterwards proves it was set
        // again on the way in and had not just kept its default.
        d.app.Time().SetTimeScale(0.f);
        d.net.JoinRoom("R");
        room.Settle();
        // The scene is still the menu in this message because joining is reported before the
        // master's scene is loaded.
        EXPECT_TRUE(d.log.Contains(LogLevel::Info,
                                   "MultiplayerConnector: joined room; following the master client, scene now 'Menu'"))
            << i;
        EXPECT_FALSE(d.log.Contains("as master client")) << i;
        EXPECT_EQ(d.app.Scenes().ActiveSceneIndex(), 1) << i;
        EXPECT_EQ(loads[i], 1) << i; // once, by following
        EXPECT_TRUE(d.net.IsMessageQueueRunning()) << i;
        EXPECT_EQ(d.app.Time().TimeScale(), 1.f) << i;
        // An object received before the joiner's own load would have been lost with the menu;
        // finding the same view id shows it was delivered afterwards.
        EXPECT_NE(d.net.FindView(viewId), nullptr) << i;
    }
    EXPECT_EQ(loads[0], 1); // nobody made the master load again
}

TEST(MultiplayerConnector, LeavingTheRoomAlwaysEndsInTheMenu) {
    TestRoom room(3);
    BuildGame(room);
    StartInMenu(room);
    ConnectAndJoinLobby(room);
    room.EnterRoom("R", GameRoom());
    for (std::size_t i = 0; i < 3; ++i) ASSERT_EQ(room[i].app.Scenes().ActiveSceneIndex(), 1) << i;

    // By leaving.
    room[1].net.LeaveRoom();
    room.Settle();
    EXPECT_EQ(room[1].app.Scenes().ActiveSceneIndex(), 0);
    EXPECT_TRUE(room[1].log.Contains(LogLevel::Info, "MultiplayerConnector: left the room; loading the menu"));
    EXPECT_TRUE(room[1].net.IsMessageQueueRunning());
    EXPECT_EQ(room[0].app.Scenes().ActiveSceneIndex(), 1); // the others stay

    // By being kicked.
    room[0].net.FindView(PlayersList::kViewId)->RPC("KickRPC", *room[0].net.FindPlayer(room[2].net.LocalActor()));
    room.Settle();
    EXPECT_FALSE(room[2].net.InRoom());
    EXPECT_EQ(room[2].app.Scenes().ActiveSceneIndex(), 0);

    // By disconnecting while in the room.
    room[1].net.JoinRoom("R");
    room.Settle();
    ASSERT_EQ(room[1].app.Scenes().ActiveSceneIndex(), 1);
    room[1].net.Disconnect();
    room.Settle();
    EXPECT_EQ(room[1].app.Scenes().ActiveSceneIndex(), 0);
    // One line is from leaving and one from disconnecting: the way back to the menu is taken once
    // for each exit.
    EXPECT_EQ(room[1].log.Count("MultiplayerConnector: left the room; loading the menu"), 2);
}

// A device of its own on the room's network, whose link a test can cut.
struct CuttableDevice {
    // Members are initialised in the order they are declared, so transport is filled before wire
    // is bound to the object it points to. The service then takes ownership, and wire stays valid
    // as long as the service keeps the transport, while the transport member itself is left null.
    explicit CuttableDevice(TestRoom& room) : transport(room.Network().CreateClient()), wire(*transport) {
        auto& service = app.SetService(std::make_unique<NetworkService>(
            app, std::move(transport), NetworkSettings{.serverAddress = TestRoom::kAddress}));
        net = &service;
        service.SetNickname("cuttable");
        service.SetProcedures(ew::game::RemoteProcedureTable());
        app.Scenes().Register(0, "Menu", [](Scene&) {});
        app.Scenes().Register(1, "Island", [](Scene&) {});
        app.Scenes().LoadSceneNow(0);
    }
    // The room steps only its own devices, so this app has to be advanced beside it, frame for
    // frame, or it would never handle an answer.
    void Step(TestRoom& room, int frames) {
        for (int i = 0; i < frames; ++i) {
            room.Step();
            app.Step(TestRoom::kFrame);
        }
    }
    // The room's first device creates "R"; this one connects through the connector and joins it.
    void EnterRoomOfAnother(TestRoom& room) {
        // This connects only the room's own devices. The cuttable one connects separately and
        // joins no lobby, which it does not need in order to enter a room by name.
        ConnectAndJoinLobby(room);
        MultiplayerConnector::Instance(app).Connect();
        Step(room, 6);
        room[0].net.CreateRoom("R", GameRoom());
        Step(room, 6);
        net->JoinRoom("R");
        Step(room, 6);
    }

    App app{AppOptions{.name = "cuttable", .seed = 1, .consoleLog = false}};
    LogCapture log{app.GetLog()};
    std::unique_ptr<LoopbackClientTransport> transport;
    LoopbackClientTransport& wire;
    NetworkService* net = nullptr;
};

TEST(MultiplayerConnector, ALostConnectionIsAWarningAndEndsInTheMenu) {
    TestRoom room(1);
    BuildGame(room);
    StartInMenu(room);
    CuttableDevice d(room);
    d.EnterRoomOfAnother(room);
    auto step = [&](int frames) { d.Step(room, frames); };
    ASSERT_TRUE(d.net->InRoom());
    ASSERT_EQ(d.app.Scenes().ActiveSceneIndex(), 1);

    // Cutting the link sends no farewell, so the client has to notice the silence itself; hence
    // the timeout cause and the warning level.
    room.Network().Sever(d.wire.Id());
    step(6);
    EXPECT_TRUE(d.log.Contains(LogLevel::Warning, "MultiplayerConnector: OnDisconnected: DisconnectByServerTimeout "
                                                  "(lost the connection to the room service: the room service "
                                                  "stopped answering)"));
    EXPECT_TRUE(d.log.Contains(LogLevel::Info, "MultiplayerConnector: left the room; loading the menu"));
    EXPECT_EQ(d.app.Scenes().ActiveSceneIndex(), 0);
    EXPECT_FALSE(MultiplayerConnector::IsConnected(d.app));
}

TEST(MultiplayerConnector, ALinkLostWhileLeavingTheRoomStillEndsInTheMenu) {
    TestRoom room(1);
    BuildGame(room);
    StartInMenu(room);
    CuttableDevice d(room);
    d.EnterRoomOfAnother(room);
    auto step = [&](int frames) { d.Step(room, frames); };
    ASSERT_EQ(d.app.Scenes().ActiveSceneIndex(), 1);

    // As the game controller does when the room's creator goes: it asks to leave, and then the
    // link drops before the server's answer arrives.
    ASSERT_TRUE(d.net->LeaveRoom());
    room.Network().Sever(d.wire.Id());
    step(6);
    // Both the pending leave and the lost link lead to the menu, and a count of exactly 1 shows
    // that they do not each load it.
    EXPECT_EQ(d.log.Count("MultiplayerConnector: left the room; loading the menu"), 1);
    EXPECT_EQ(d.app.Scenes().ActiveSceneIndex(), 0);
    EXPECT_FALSE(d.net->InRoom());
}
