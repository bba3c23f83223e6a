#include "engine/audio/AudioSource.h"
#include "game/core/NetworkHelper.h"
#include "testkit/net/TestRoom.h"

#include <gtest/gtest.h>

using namespace ew;
using namespace ew::net;
using ew::game::NetworkHelper;
using ew::testkit::NetDevice;
using ew::testkit::TestRoom;

namespace {

// A component built on the helper, as the game controller and the chat are: it hears the
// service's callbacks through its own overrides.
class Probe : public NetworkHelper {
public:
    std::vector<std::string> seen;

    void OnPlayerEnteredRoom(const PlayerInfo& p) override { seen.push_back("joined " + p.nickname); }
    void OnPlayerLeftRoom(const PlayerInfo& p) override { seen.push_back("left " + p.nickname); }
    void OnMasterClientSwitched(const PlayerInfo& p) override { seen.push_back("master " + p.nickname); }
    void OnDisconnected(DisconnectCause c) override { seen.push_back("disconnected " + std::string(DisconnectCauseName(c))); }
    void OnEvent(std::uint8_t code, const Value& content, const PlayerInfo& sender) override {
        seen.push_back(fmt::format("event {} {} from {}", code, content.ToString(), sender.nickname));
    }
};

constexpr std::int32_t kControllerView = 5;

// The map: the game controller's object (tagged, with a scene view, a probe and a nested rig),
// and a player template with a probe of its own.
void BuildNetworkGame(TestRoom& room) {
    room.RegisterScene(0, "Menu", [](Scene&) {});
    room.RegisterScene(1, "Island", [](Scene& scene) {
        SceneObject& controller = scene.CreateObject("GameController");
        controller.SetTag("GameController");
        controller.AddComponent<NetworkView>().SetSceneViewId(kControllerView);
        controller.AddComponent<Probe>();
        SceneObject& rig = scene.CreateObject("Rig", &controller);
        scene.CreateObject("Hand", &rig).AddComponent<Probe>();
    });
    room.RegisterTemplate("Player", [](SceneObject& root) {
        root.AddComponent<NetworkView>();
        root.AddComponent<Probe>();
    });
}

Probe& ControllerProbe(NetDevice& d) { return *d.net.FindView(kControllerView)->GetComponent<Probe>(); }

// Every device on the map, then in room "R" in device order (device0 is the master).
void EnterOnMap(TestRoom& room) {
    BuildNetworkGame(room);
    for (std::size_t i = 0; i < room.Size(); ++i) room[i].app.Scenes().LoadSceneNow(1);
    room.ConnectAll();
    room.EnterRoom("R");
}

std::vector<std::string> Nicknames(const std::vector<PlayerInfo>& players) {
    std::vector<std::string> out;
    for (auto& p : players) out.push_back(p.nickname);
    return out;
}

} // namespace

TEST(NetworkHelper, ViewsObjectsAndNodes) {
    TestRoom room(2);
    EnterOnMap(room);
    Probe& probe = ControllerProbe(room[0]);
    SceneObject* player = room[1].net.Instantiate("Player", Vector3(0.f), IdentityRotation());
    const std::int32_t id = player->GetComponent<NetworkView>()->ViewId();
    room.Settle();

    NetworkView* copy = room[0].net.FindView(id);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(probe.FindPlayerView(id), copy);
    EXPECT_EQ(probe.FindPlayerRoot(id), &copy->GetObject());
    EXPECT_EQ(probe.FindPlayerView(id + 1), nullptr);
    EXPECT_EQ(probe.FindPlayerRoot(id + 1), nullptr);

    SceneObject& controller = probe.GetObject();
    Probe& hand = *room[0].app.Scenes().ActiveScene().FindObject("Hand")->GetComponent<Probe>();
    EXPECT_EQ(hand.Parent(), &room[0].app.Scenes().ActiveScene().FindObject("Rig")->GetTransform());
    EXPECT_EQ(&hand.Root(), &controller.GetTransform());
    EXPECT_EQ(probe.Parent(), nullptr);
    EXPECT_EQ(&probe.Root(), &controller.GetTransform());

    // The object named after a room player.
    SceneObject& named = room[0].app.Scenes().ActiveScene().CreateObject("device1");
    EXPECT_EQ(probe.FindNetworkPlayer(*room[0].net.FindPlayer(2)), &named);
    EXPECT_EQ(probe.FindNetworkPlayer(*room[0].net.FindPlayer(1)), nullptr); // nobody made "device0"

    // Network destroy goes to every device; the helper refuses what it may not destroy.
    Ref<SceneObject> remote(copy->GetObject());
    EXPECT_TRUE(hand.NetworkDestroy(copy->GetObject())); // the master may
    room.Settle();
    EXPECT_FALSE(remote);
    EXPECT_EQ(room[1].net.FindView(id), nullptr);
    EXPECT_FALSE(probe.NetworkDestroy(named));
    EXPECT_TRUE(room[0].log.Contains("Failed to network-destroy 'device1': it was not network-instantiated"));
}

TEST(NetworkHelper, SourceAndGameControllerAreFoundOnceAndKept) {
    TestRoom room(1);
    BuildNetworkGame(room);
    room[0].app.Scenes().LoadSceneNow(1);
    Scene& scene = room[0].app.Scenes().ActiveScene();
    Probe& probe = *scene.FindObject("GameController")->GetComponent<Probe>();
    Probe& hand = *scene.FindObject("Hand")->GetComponent<Probe>();

    EXPECT_EQ(probe.Source(), nullptr);
    AudioSource& first = probe.GetObject().AddComponent<AudioSource>();
    EXPECT_EQ(probe.Source(), &first);
    AudioSource& second = probe.GetObject().AddComponent<AudioSource>();
    room[0].app.Destroy(first);
    room.Step();
    EXPECT_EQ(probe.Source(), &second); // the kept one is gone: looked up again

    SceneObject& controller = probe.GetObject();
    EXPECT_EQ(hand.GameManager(), &controller);
    EXPECT_EQ(hand.LobbyManager(), &controller);
    // Kept: another object tagged first in the scene does not replace it.
    controller.SetTag("Untagged");
    scene.FindObject("Rig")->SetTag("GameController");
    EXPECT_EQ(hand.GameManager(), &controller);
    EXPECT_EQ(probe.GameManager(), scene.FindObject("Rig")); // a fresh helper finds what is tagged now

    room[0].app.Scenes().LoadSceneNow(0);
    room.Step();
    SceneObject& lone = room[0].app.Scenes().ActiveScene().CreateObject("Chat");
    EXPECT_EQ(lone.AddComponent<Probe>().GameManager(), nullptr); // no tagged object in the menu
}

TEST(NetworkHelper, ConnectionRoomAndMaster) {
    TestRoom room(3);
    BuildNetworkGame(room);
    room[0].app.Scenes().LoadSceneNow(1);
    Probe& probe = ControllerProbe(room[0]);
    EXPECT_FALSE(probe.isConnected());
    EXPECT_EQ(probe.LocalName(), "None");
    EXPECT_FALSE(probe.NewNetworkEvent(1, Value("x"), true));
    EXPECT_TRUE(probe.AllPlayerList().empty());
    EXPECT_FALSE(probe.IsMaster());

    for (std::size_t i = 1; i < 3; ++i) room[i].app.Scenes().LoadSceneNow(1);
    room.ConnectAll();
    EXPECT_TRUE(probe.isConnected());
    EXPECT_EQ(probe.LocalName(), "None"); // connected but not in a room: no local player yet
    room.EnterRoom("R");
    EXPECT_EQ(probe.LocalName(), "device0");
    EXPECT_EQ(ControllerProbe(room[2]).LocalName(), "device2");
    EXPECT_EQ(Nicknames(ControllerProbe(room[1]).AllPlayerList()),
              (std::vector<std::string>{"device0", "device1", "device2"}));
    EXPECT_TRUE(probe.IsMaster());
    EXPECT_FALSE(ControllerProbe(room[1]).IsMaster());

    EXPECT_TRUE(ControllerProbe(room[1]).NewNetworkEvent(9, Value(42), true));
    room.Settle();
    EXPECT_EQ(probe.seen.back(), "event 9 42 from device1");
    EXPECT_EQ(ControllerProbe(room[2]).seen.back(), "event 9 42 from device1");

    room[0].net.Disconnect();
    room.Settle();
    EXPECT_FALSE(probe.isConnected());
    EXPECT_EQ(probe.LocalName(), "None");
    EXPECT_FALSE(probe.NewNetworkEvent(9, Value(1), true));
}

TEST(NetworkHelper, IsMineForOwnersAndForTheMasterWhenTheOwnerIsGone) {
    TestRoom room(3);
    EnterOnMap(room);
    SceneObject* player = room[1].net.Instantiate("Player", Vector3(0.f), IdentityRotation());
    const std::int32_t id = player->GetComponent<NetworkView>()->ViewId();
    room.Settle();
    auto mine = [&](std::size_t device, std::int32_t view) {
        return room[device].net.FindView(view)->GetComponent<Probe>()->isMine();
    };
    // Instantiated: the owner only, not even the master.
    EXPECT_FALSE(mine(0, id));
    EXPECT_TRUE(mine(1, id));
    EXPECT_FALSE(mine(2, id));
    // A scene view has no owner in the room: the master's.
    EXPECT_TRUE(mine(0, kControllerView));
    EXPECT_FALSE(mine(1, kControllerView));
    EXPECT_FALSE(mine(2, kControllerView));
    // A helper on an object without a view owns nothing.
    EXPECT_FALSE(room[0].app.Scenes().ActiveScene().FindObject("Hand")->GetComponent<Probe>()->isMine());

    // The master leaves: the next master takes the scene view; the player stays its owner's.
    room[0].net.LeaveRoom();
    room.Settle();
    ASSERT_TRUE(room[1].net.IsMasterClient());
    EXPECT_TRUE(mine(1, kControllerView));
    EXPECT_FALSE(mine(2, kControllerView));
    EXPECT_TRUE(mine(1, id));
    EXPECT_FALSE(mine(2, id));
    // Out of the room, nothing is mine.
    EXPECT_FALSE(ControllerProbe(room[0]).isMine());
}

TEST(NetworkHelper, DerivedComponentsHearPlayersMasterAndDisconnect) {
    TestRoom room(3);
    EnterOnMap(room);
    Probe& probe1 = ControllerProbe(room[1]);
    Probe& probe2 = ControllerProbe(room[2]);
    probe2.SetEnabled(false); // a disabled helper hears nothing
    probe2.seen.clear();

    room[0].net.LeaveRoom();
    room.Settle();
    room[1].net.Disconnect();
    room.Settle();
    EXPECT_EQ(probe1.seen, (std::vector<std::string>{"joined device2", "left device0", "master device1",
                                                     "disconnected DisconnectByClientLogic"}));
    EXPECT_TRUE(probe2.seen.empty());
}
