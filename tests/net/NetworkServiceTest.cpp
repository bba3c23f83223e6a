/*
 * Runs several simulated devices in one process, lets them share a room and checks what each of
 * them ends up seeing. BuildRoom registers the template and scene contents that most cases need.
 * After that a case connects the devices, enters a room, acts through one device's network service
 * and calls Settle before it looks at the others. Avatar, Rocks and the callback recorders write
 * down what reached them as plain values, so a single comparison covers content, order and
 * absence. Devices are indexed from 0 but actors are numbered from 1: when all enter together,
 * room[1] is actor 2 with nickname "device1".
 */
#include "testkit/net/TestRoom.h"

#include <gtest/gtest.h>

using namespace ew;
using namespace ew::net;
using ew::testkit::NetDevice;
using ew::testkit::TestRoom;

namespace {

// A small networked player: a few procedures, a stream of position and health, and what it saw.
class Avatar : public Component, public StreamObserver, public InstantiateObserver {
public:
    // Each procedure adds one line of text here, so comparing the whole vector proves order and
    // arguments, and also that nothing extra ran.
    std::vector<std::string> calls;
    std::vector<std::string> instantiated;
    // The live value starts at 100 and the streamed one at 0, so a copy that has never completed a
    // read can't be mistaken for one that has.
    float health = 100.f;
    Vector3 streamedPosition{0.f};
    float streamedHealth = 0.f;
    int reads = 0;
    int writes = 0;

    void SetAimRPC(bool on) { calls.push_back(fmt::format("aim {}", on)); }
    void InfoRequestRPC(const MessageInfo& info) { calls.push_back("info request from " + info.sender.nickname); }
    void ChopFxRPC(Vector3 point, Quaternion, std::int32_t surface) {
        calls.push_back(fmt::format("chop ({}, {}, {}) {}", point.x, point.y, point.z, surface));
    }
    // Only the size of equip goes into the text, so two flags show as 2 whatever their values are.
    // The sender is logged by actor number here, while InfoRequestRPC logs the nickname.
    void InfoAcceptRPC(float h, std::vector<bool> equip, std::int32_t weapon, bool aim, const MessageInfo& info) {
        calls.push_back(fmt::format("info {} {} {} {} from {}", h, equip.size(), weapon, aim, info.sender.actor));
    }

    // One method serves both directions, so the reads must keep the order and types of the writes:
    // position first, then health.
    void OnSerializeView(NetworkStream& stream, const MessageInfo&) override {
        if (stream.IsWriting()) {
            stream.Write(GetTransform().Position());
            stream.Write(health);
            ++writes;
            return;
        }
        // Both values go into locals first. If either read fails, the method returns with the last
        // good position and health untouched and reads not counted, so a half-read update never
        // shows.
        Vector3 p;
        float h = 0.f;
        if (!stream.Read(p) || !stream.Read(h)) return;
        streamedPosition = p;
        streamedHealth = h;
        ++reads;
    }
    // The instantiation data is wrapped in a Value so that the list prints as one text, for
    // example ["id-device1", 5]. IsMine is recorded at the time of the callback, so ownership has
    // to be settled before it is made.
    void OnNetworkInstantiate(NetworkView& view, const MessageInfo& info) override {
        instantiated.push_back(fmt::format("owner {} mine {} data {} sender {}", view.OwnerActor(), view.IsMine(),
                                           Value(view.InstantiationData()).ToString(), info.sender.actor));
    }

protected:
    void Awake() override {
        // The view pointer is used without a check, so the object must already have its
        // NetworkView when this runs. That is why the template adds the view before the Avatar.
        auto* view = GetComponent<NetworkView>();
        view->RegisterRpc("SetAimRPC", *this, &Avatar::SetAimRPC);
        view->RegisterRpc("InfoRequestRPC", *this, &Avatar::InfoRequestRPC);
        view->RegisterRpc("ChopFxRPC", *this, &Avatar::ChopFxRPC);
        view->RegisterRpc("InfoAcceptRPC", *this, &Avatar::InfoAcceptRPC);
        // Registering procedures does not cover the stream; this call is what enters the component
        // for OnSerializeView.
        view->AddObserved(*this);
    }
};

// A scene object with a fixed view id, like the rocks manager.
class Rocks : public Component {
public:
    std::vector<std::int32_t> broken;
    void DestroyRPC(std::int32_t index) { broken.push_back(index); }

protected:
    // As with Avatar, the view has to be on the object first; the Island scene adds it before
    // Rocks.
    void Awake() override { GetComponent<NetworkView>()->RegisterRpc("DestroyRPC", *this, &Rocks::DestroyRPC); }
};

// Resumes message processing after each scene load, as the game's connection manager does.
class Resumer {
public:
    // The listener captures the device and not the Resumer, so the device must outlive the
    // listener. The Resumer itself keeps no state.
    explicit Resumer(NetDevice& d) {
        d.app.Scenes().AddSceneLoadedListener([&d](Scene&) { d.net.SetMessageQueueRunning(true); });
    }
};

// Called before the devices load a scene, connect or instantiate, since those steps look up what
// is registered here. Menu is left empty on purpose for the checks: a device that is still in it
// has no view 7, so a call to that view would find no receiver.
void BuildRoom(TestRoom& room) {
    room.RegisterTemplate("Player", [](SceneObject& root) {
        root.AddComponent<NetworkView>();
        root.AddComponent<Avatar>();
    });
    room.RegisterTemplate("Pickups/Axe", [](SceneObject& root) { root.AddComponent<NetworkView>(); });
    room.RegisterScene(0, "Menu", [](Scene&) {});
    room.RegisterScene(1, "Island", [](Scene& scene) {
        SceneObject& rocks = scene.CreateObject("Rocks");
        // The id is fixed by the scene, so FindView(7) finds the matching object on any device
        // that has loaded Island, with no instantiate message needed.
        rocks.AddComponent<NetworkView>().SetSceneViewId(7);
        rocks.AddComponent<Rocks>();
    });
}

// Gives null when the device doesn't know the view, so a case can assert on the result before
// using it.
Avatar* AvatarOf(NetDevice& d, std::int32_t viewId) {
    NetworkView* v = d.net.FindView(viewId);
    return v ? v->GetComponent<Avatar>() : nullptr;
}

} // namespace

// The object is made by room[1], which is actor 2, so the texts must agree on owner and sender on
// all three devices and differ only in "mine". The second half checks who may destroy it.
TEST(NetworkService, InstantiateReachesEveryDeviceWithOwnerAndData) {
    TestRoom room(3);
    BuildRoom(room);
    room.ConnectAll();
    room.EnterRoom("R");
    SceneObject* mine = room[1].net.Instantiate("Player", Vector3(1.f, 2.f, 3.f), IdentityRotation(), 0,
                                                {Value("id-device1"), Value(5)});
    ASSERT_NE(mine, nullptr);
    // The id is read before Settle, so the creating device must have it as soon as Instantiate
    // returns. The same id then finds the copies on the other devices.
    const std::int32_t viewId = mine->GetComponent<NetworkView>()->ViewId();
    room.Settle();
    for (std::size_t i = 0; i < 3; ++i) {
        Avatar* a = AvatarOf(room[i], viewId);
        ASSERT_NE(a, nullptr) << i;
        const bool owner = i == 1;
        EXPECT_EQ(a->instantiated,
                  std::vector<std::string>{fmt::format("owner 2 mine {} data [\"id-device1\", 5] sender 2", owner)});
        EXPECT_EQ(a->GetTransform().Position(), Vector3(1.f, 2.f, 3.f));
    }
    // Destroyed for everybody; handles read as none afterwards.
    Ref<SceneObject> remote(room[2].net.FindView(viewId)->GetObject());
    EXPECT_FALSE(room[2].net.Destroy(room[2].net.FindView(viewId)->GetObject())); // neither owner nor master
    EXPECT_TRUE(room[0].net.Destroy(room[0].net.FindView(viewId)->GetObject()));  // the master may
    room.Settle();
    // The Ref was taken from device 2's copy while it still existed. It must turn false once the
    // master's destroy arrives, although device 2's own attempt was refused.
    EXPECT_FALSE(remote);
    EXPECT_EQ(room[1].net.FindView(viewId), nullptr);
}

TEST(NetworkService, IsMineFollowsOwnerAndMaster) {
    TestRoom room(2);
    BuildRoom(room);
    // Both devices load Island before they connect, so view 7 exists on each of them and the
    // pointers below can be compared as soon as the room is entered.
    for (std::size_t i = 0; i < 2; ++i) {
        room[i].net.SetAutomaticallySyncScene(true);
        room[i].app.Scenes().LoadSceneNow(1);
    }
    room.ConnectAll();
    room.EnterRoom("R");
    NetworkView* rocks0 = room[0].net.FindView(7);
    NetworkView* rocks1 = room[1].net.FindView(7);
    ASSERT_TRUE(rocks0 && rocks1);
    EXPECT_TRUE(rocks0->IsMine()); // a scene view belongs to the master client
    EXPECT_FALSE(rocks1->IsMine());
    const std::int32_t viewId = room[1].net.Instantiate("Player", Vector3(0.f), IdentityRotation())
                                    ->GetComponent<NetworkView>()->ViewId();
    room.Settle();
    EXPECT_TRUE(room[1].net.FindView(viewId)->IsMine());
    EXPECT_FALSE(room[0].net.FindView(viewId)->IsMine());
    EXPECT_EQ(room[0].net.FindView(viewId)->Owner()->nickname, "device1");

    // The master leaves: the other becomes master and takes the scene views.
    room[0].net.LeaveRoom();
    room.Settle();
    EXPECT_TRUE(room[1].net.IsMasterClient());
    // Device 1 has not reloaded the scene. The same view answered false above and answers true
    // now, so IsMine has to follow the current master and can't be fixed when the view is made.
    EXPECT_TRUE(room[1].net.FindView(7)->IsMine());
}

TEST(NetworkService, ProceduresByNameWithTypedArgumentsAndTargets) {
    TestRoom room(3);
    BuildRoom(room);
    room.ConnectAll();
    room.EnterRoom("R");
    NetworkView* view = room[1].net.Instantiate("Player", Vector3(0.f), IdentityRotation())->GetComponent<NetworkView>();
    const std::int32_t id = view->ViewId();
    room.Settle();

    EXPECT_TRUE(view->RPC("SetAimRPC", RpcTargets::All, true));
    // The sender's own copy runs at once, before any network traffic.
    EXPECT_EQ(view->GetComponent<Avatar>()->calls, std::vector<std::string>{"aim true"});
    // The surface is written as std::int32_t{4} to give the argument the exact type that ChopFxRPC
    // takes. Others leaves out the sender, so only devices 0 and 2 are checked for the "chop"
    // line.
    view->RPC("ChopFxRPC", RpcTargets::Others, Vector3(1.f, 2.f, 3.f), IdentityRotation(), std::int32_t{4});
    room.Settle();
    for (std::size_t i : {0u, 2u})
        EXPECT_EQ(AvatarOf(room[i], id)->calls, (std::vector<std::string>{"aim true", "chop (1, 2, 3) 4"})) << i;

    // A remote copy asks the owner, which answers the asker only; the sender comes from the server.
    room[2].net.FindView(id)->RPC("InfoRequestRPC", RpcTargets::Others);
    room.Settle();
    EXPECT_EQ(view->GetComponent<Avatar>()->calls.back(), "info request from device2");
    EXPECT_EQ(AvatarOf(room[0], id)->calls.back(), "info request from device2"); // Others means others
    // Player 3 is room[2], the one that asked. This overload takes a single player in place of a
    // target group.
    view->RPC("InfoAcceptRPC", *room[1].net.FindPlayer(3), 80.f, std::vector<bool>{true, false}, std::int32_t{-1}, false);
    room.Settle();
    // The text follows from the call above: health 80, two equip flags, weapon -1, aim false, sent
    // by actor 2, which is room[1].
    EXPECT_EQ(AvatarOf(room[2], id)->calls.back(), "info 80 2 -1 false from 2");
    // Device 0's last entry is still the earlier request, which shows that the answer went to one
    // player and not to the whole room.
    EXPECT_EQ(AvatarOf(room[0], id)->calls.back(), "info request from device2");

    // Not in the table, or breaking it: refused before it is sent.
    EXPECT_FALSE(view->RPC("SetAimRPC", RpcTargets::Others, std::int32_t{1}));
    // Refusal shows in two ways: the call returns false and the sending device logs an error. The
    // [] in that log line is the empty argument list of this call.
    EXPECT_FALSE(view->RPC("NoSuchRPC", RpcTargets::Others));
    EXPECT_TRUE(room[1].log.Contains(LogLevel::Error, "RPC \"NoSuchRPC\" with [] is not in the procedure table; not sent"));
}

// The sender's checks sit in NetworkView::RPC, so a message given directly to the protocol client
// gets round them and reaches the checks on the other side.
TEST(NetworkService, ReceiversCheckWhatTheyGet) {
    TestRoom room(2);
    BuildRoom(room);
    room.ConnectAll();
    room.EnterRoom("R");
    NetworkView* view = room[0].net.Instantiate("Player", Vector3(0.f), IdentityRotation())->GetComponent<NetworkView>();
    const std::int32_t id = view->ViewId();
    room.Settle();
    // Straight through the protocol client, past the sender's own checks: the receiver still refuses.
    room[0].net.Client().SendRpc(msg::Rpc{id, "ChopFxRPC", RpcTarget::Others, 0, false,
                                          {Value(Vector3(NAN, 0.f, 0.f)), Value(IdentityRotation()), Value(1)}});
    room[0].net.Client().SendRpc(msg::Rpc{id + 77, "SetAimRPC", RpcTarget::Others, 0, false, {Value(true)}});
    room.Settle();
    // Neither the NaN position nor the unknown view id may run a procedure. The first leaves
    // exactly one log line on the receiver, naming actor 1, which is device 0.
    EXPECT_TRUE(AvatarOf(room[1], id)->calls.empty());
    EXPECT_EQ(room[1].log.Count("Dropped RPC \"ChopFxRPC\" from actor 1"), 1);
    // The server drops the call to an unknown instantiated view; a scene view the client lacks is logged here.
    room[0].net.Client().SendRpc(msg::Rpc{9, "DestroyRPC", RpcTarget::Others, 0, false, {Value(3)}});
    room.Settle();
    EXPECT_TRUE(room[1].log.Contains("Received RPC \"DestroyRPC\" for view 9, which this client does not have; dropped"));
}

TEST(NetworkService, StreamsAtTheSendRateFromTheControllerOnly) {
    TestRoom room(2);
    BuildRoom(room);
    room.ConnectAll();
    room.EnterRoom("R");
    SceneObject* player = room[0].net.Instantiate("Player", Vector3(0.f), IdentityRotation());
    const std::int32_t id = player->GetComponent<NetworkView>()->ViewId();
    room.Settle();
    Avatar* owner = player->GetComponent<Avatar>();
    Avatar* copy = AvatarOf(room[1], id);
    // Frames have already run during Settle and may have streamed, so the counts are compared with
    // a baseline and not with zero.
    const int writesBefore = owner->writes, readsBefore = copy->reads;
    player->GetTransform().SetPosition(Vector3(4.f, 5.f, 6.f));
    owner->health = 55.f;
    room.StepSeconds(2.f);
    // Two seconds at 10 a second gives 20 writes. One either way is allowed for where the window
    // starts, and the reads get a margin of two because they also depend on delivery.
    EXPECT_NEAR(owner->writes - writesBefore, 20, 1); // 10 a second by default
    EXPECT_NEAR(copy->reads - readsBefore, 20, 2);
    // The copy is not the controller, so it must not write a stream of its own, which could
    // overwrite the owner's values.
    EXPECT_EQ(copy->writes, 0);
    EXPECT_EQ(copy->streamedPosition, Vector3(4.f, 5.f, 6.f));
    EXPECT_EQ(copy->streamedHealth, 55.f);

    // The rate is changed while the room is live and must take effect without reconnecting: one
    // second at 20 again gives about 20 writes.
    room[0].net.Settings().sendRate = 20;
    const int before = owner->writes;
    room.StepSeconds(1.f);
    EXPECT_NEAR(owner->writes - before, 20, 1);

    // A value of the wrong kind abandons that update with a log line.
    room[0].net.Client().SendStream(id, {Value(1), Value(2.f)});
    room.Settle();
    // Value 0 was sent as an int where Avatar reads a Vector3, so the first Read fails and
    // OnSerializeView returns before storing anything.
    EXPECT_TRUE(room[1].log.Contains(fmt::format("Stream of view {} abandoned for this update: value 0 is int, expected Vector3", id)));
}

TEST(NetworkService, LateJoinerFollowsTheSceneThenGetsObjectsAndKeptProcedures) {
    TestRoom room(3);
    BuildRoom(room);
    std::vector<std::unique_ptr<Resumer>> resumers;
    for (std::size_t i = 0; i < 3; ++i) {
        room[i].net.SetAutomaticallySyncScene(true);
        // The menu is loaded before the Resumer is added, so its listener only reacts to later
        // loads, such as the one that follows the master.
        room[i].app.Scenes().LoadSceneNow(0);
        resumers.push_back(std::make_unique<Resumer>(room[i]));
    }
    room.ConnectAll();
    // EnterRoom is not used here, because the devices have to join one at a time at different
    // stages of the room's life.
    room[0].net.CreateRoom("R", RoomOptions{.maxPlayers = 4});
    room.Settle();
    room[0].net.LoadLevel(1);
    room.Settle();
    EXPECT_EQ(room[0].app.Scenes().ActiveSceneIndex(), 1);
    room[1].net.JoinRoom("R");
    room.Settle();
    EXPECT_EQ(room[1].app.Scenes().ActiveSceneIndex(), 1); // followed the master, loaded nothing itself

    SceneObject* p0 = room[0].net.Instantiate("Player", Vector3(1.f, 0.f, 0.f), IdentityRotation());
    SceneObject* axe = room[1].net.Instantiate("Pickups/Axe", Vector3(2.f, 0.f, 0.f), IdentityRotation(), 0,
                                               {Value(3), Value(1), Value(-1.f)});
    room.Settle();
    // AllBuffered also runs on the sender, while OthersBuffered skips it. Device 0 therefore ends
    // with 12 and 30, and device 1 with 12 only. Both calls are kept for players who join later.
    room[0].net.FindView(7)->RPC("DestroyRPC", RpcTargets::AllBuffered, std::int32_t{12});
    room[1].net.FindView(7)->RPC("DestroyRPC", RpcTargets::OthersBuffered, std::int32_t{30});
    p0->GetComponent<NetworkView>()->RPC("SetAimRPC", RpcTargets::OthersBuffered, true);
    room.Settle();
    const std::int32_t axeId = axe->GetComponent<NetworkView>()->ViewId();
    // The axe is made and destroyed before device 2 joins, so the joiner must not receive it at
    // all.
    room[1].net.Destroy(*axe);
    room.Settle();

    // The joiner is in the menu scene: it loads the island first, with the queue held, then
    // gets the live objects and the kept procedures in order, and nothing destroyed.
    room[2].net.JoinRoom("R");
    room.Step();
    room.Settle();
    EXPECT_EQ(room[2].app.Scenes().ActiveSceneIndex(), 1);
    EXPECT_TRUE(room[2].net.IsMessageQueueRunning());
    EXPECT_EQ(room[2].net.FindView(axeId), nullptr);
    // Had the kept calls run before Island was loaded, view 7 would have been absent and this line
    // would be in the log.
    EXPECT_FALSE(room[2].log.Contains("which this client does not have"));
    Avatar* copy = AvatarOf(room[2], p0->GetComponent<NetworkView>()->ViewId());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->calls, std::vector<std::string>{"aim true"});
    // The two calls came from different devices, yet the joiner must replay them in the order in
    // which they were made: 12 from device 0, then 30 from device 1.
    EXPECT_EQ(room[2].net.FindView(7)->GetComponent<Rocks>()->broken, (std::vector<std::int32_t>{12, 30}));
    EXPECT_EQ(room[0].net.FindView(7)->GetComponent<Rocks>()->broken, (std::vector<std::int32_t>{12, 30}));
}

TEST(NetworkService, PausedDuringASceneLoadNothingIsLost) {
    TestRoom room(2);
    BuildRoom(room);
    // No Resumer is made for this device, so once it follows the scene change its queue stays held
    // until the case resumes it by hand.
    room[1].net.SetAutomaticallySyncScene(true);
    room.ConnectAll();
    room.EnterRoom("R");
    // The master loads the island and makes things at once; the other device's load holds the queue
    // until the game resumes it, here several frames later.
    room[0].app.Scenes().LoadSceneNow(1);
    // LoadSceneNow above changed only the master's own device; this message tells the room. It
    // must go out before the instantiate and the calls, so that the other device starts holding
    // its queue ahead of them.
    room[0].net.Client().LoadScene(1);
    NetworkView* view = room[0].net.Instantiate("Player", Vector3(0.f), IdentityRotation())->GetComponent<NetworkView>();
    view->RPC("SetAimRPC", RpcTargets::Others, true);
    room[0].net.FindView(7)->RPC("DestroyRPC", RpcTargets::Others, std::int32_t{2});
    room.Settle();
    room.Step(20);
    EXPECT_EQ(room[1].app.Scenes().ActiveSceneIndex(), 1);
    EXPECT_FALSE(room[1].net.IsMessageQueueRunning());
    EXPECT_EQ(room[1].net.FindView(view->ViewId()), nullptr);
    EXPECT_GE(room[1].net.Client().QueuedMessages(), 3u); // the three, and the stream updates since
    room[1].net.SetMessageQueueRunning(true);
    // One step is enough to work through the backlog. The player must be created before its "aim
    // true" call is handled, so the held messages have to keep their order.
    room.Step();
    ASSERT_NE(AvatarOf(room[1], view->ViewId()), nullptr);
    EXPECT_EQ(AvatarOf(room[1], view->ViewId())->calls, std::vector<std::string>{"aim true"});
    EXPECT_EQ(room[1].net.FindView(7)->GetComponent<Rocks>()->broken, std::vector<std::int32_t>{2});
}

TEST(NetworkService, LeavingPlayersObjectsGoAndKickRemovesThePlayer) {
    TestRoom room(3);
    BuildRoom(room);
    // All three need Island, because the kick below is sent on view 7 and each device registers
    // its own receiver there.
    for (std::size_t i = 0; i < 3; ++i) room[i].app.Scenes().LoadSceneNow(1);
    room.ConnectAll();
    room.EnterRoom("R");
    const std::int32_t id = room[2].net.Instantiate("Player", Vector3(0.f), IdentityRotation())
                                ->GetComponent<NetworkView>()->ViewId();
    room.Settle();
    Ref<SceneObject> copy(room[0].net.FindView(id)->GetObject());

    struct Kicked : NetworkCallbacks {
        int left = 0;
        void OnLeftRoom() override { ++left; }
    } kicked;
    room[2].net.AddCallbackTarget(kicked);
    // The players list sends the game's kick procedure on its scene view.
    class Kick : public Component {
    public:
        int got = 0;
        void KickRPC(const MessageInfo&) { ++got; }
    };
    for (std::size_t i = 0; i < 3; ++i) {
        auto& k = room[i].net.FindView(7)->GetObject().AddComponent<Kick>();
        // The procedure is registered after the room was entered and from outside Awake, so a view
        // must accept new receivers at any time while it is in use.
        room[i].net.FindView(7)->RegisterRpc("KickRPC", k, &Kick::KickRPC);
    }
    room[1].net.FindView(7)->RPC("KickRPC", *room[1].net.FindPlayer(3)); // not the master: refused
    room.Settle();
    EXPECT_TRUE(room[2].net.InRoom());
    room[0].net.FindView(7)->RPC("KickRPC", *room[0].net.FindPlayer(3));
    room.Settle();
    // Exactly one: the master's call arrived before the player was removed, and the earlier one
    // from device 1 never did.
    EXPECT_EQ(room[2].net.FindView(7)->GetObject().GetComponent<Kick>()->got, 1);
    EXPECT_EQ(kicked.left, 1);
    EXPECT_FALSE(room[2].net.InRoom());
    EXPECT_FALSE(copy); // the kicked player's object went for the others
    EXPECT_EQ(room[1].net.PlayerList().size(), 2u);
    // The target is declared after the room and so is destroyed first; it is taken out while both
    // still exist.
    room[2].net.RemoveCallbackTarget(kicked);
}

TEST(NetworkService, OfflineModeRunsEverythingLocally) {
    TestRoom room(1);
    BuildRoom(room);
    NetDevice& d = room[0];
    d.net.SetOfflineMode(true);
    EXPECT_TRUE(d.net.IsConnected());
    // Offline mode counts as connected but not as ready, so code that waits for readiness behaves
    // differently from code that only asks for a connection.
    EXPECT_FALSE(d.net.IsConnectedAndReady());
    d.net.CreateRoom("Solo", RoomOptions{});
    room.Step();
    ASSERT_TRUE(d.net.InRoom());
    EXPECT_TRUE(d.net.IsMasterClient());
    SceneObject* p = d.net.Instantiate("Player", Vector3(0.f), IdentityRotation());
    ASSERT_NE(p, nullptr);
    NetworkView* view = p->GetComponent<NetworkView>();
    EXPECT_TRUE(view->IsMine());
    view->RPC("SetAimRPC", RpcTargets::All, true);
    view->RPC("SetAimRPC", RpcTargets::Others, false);
    view->RPC("SetAimRPC", RpcTargets::MasterClient, false);
    // Three calls leave two entries. All runs locally, Others has nobody to reach, and
    // MasterClient is this same player, so just one of the two false calls runs.
    EXPECT_EQ(p->GetComponent<Avatar>()->calls, (std::vector<std::string>{"aim true", "aim false"}));
    room.StepSeconds(1.f);
    EXPECT_EQ(p->GetComponent<Avatar>()->writes, 0); // no stream without a server
}

TEST(NetworkService, CallbacksForConnectionLobbyAndRoom) {
    TestRoom room(2);
    BuildRoom(room);
    struct Recorder : NetworkCallbacks {
        std::vector<std::string> seen;
        void OnConnectedToMaster() override { seen.push_back("connected"); }
        void OnJoinedLobby() override { seen.push_back("lobby"); }
        void OnRoomListUpdate(const std::vector<RoomListing>& r) override { seen.push_back(fmt::format("list {}", r.size())); }
        void OnCreatedRoom() override { seen.push_back("created"); }
        void OnJoinedRoom() override { seen.push_back("joined"); }
        void OnJoinRoomFailed(std::int32_t, const std::string& m) override { seen.push_back("join failed " + m); }
        void OnPlayerEnteredRoom(const PlayerInfo& p) override { seen.push_back("entered " + p.nickname); }
        void OnPlayerLeftRoom(const PlayerInfo& p) override { seen.push_back("left " + p.nickname); }
        void OnMasterClientSwitched(const PlayerInfo& p) override { seen.push_back("master " + p.nickname); }
        void OnLeftRoom() override { seen.push_back("left room"); }
        void OnDisconnected(DisconnectCause c) override { seen.push_back(std::string(DisconnectCauseName(c))); }
        void OnConnectionFailed(DisconnectCause c) override { seen.push_back("failed " + std::string(DisconnectCauseName(c))); }
    } a, b;
    room[0].net.AddCallbackTarget(a);
    room[1].net.AddCallbackTarget(b);
    // With this off, device 1 stays out of the lobby, which is why its expected list has neither
    // "lobby" nor a room list entry.
    room[1].net.SetAutoJoinLobby(false);
    room.ConnectAll();
    room[1].net.JoinRoom("Missing");
    room.Settle();
    room.EnterRoom("R");
    room[0].net.Disconnect();
    room.Settle();
    // Device 0 creates the room, so "created" comes before "joined". On Disconnect it is told that
    // it left the room before it is told the cause.
    EXPECT_EQ(a.seen, (std::vector<std::string>{"connected", "lobby", "list 0", "created", "joined", "entered device1",
                                                "left room", "DisconnectByClientLogic"}));
    // The failed join does not stop the later one. When device 0 goes, the departure is reported
    // before the new master is named.
    EXPECT_EQ(b.seen, (std::vector<std::string>{"connected", "join failed Room does not exist", "joined",
                                                "left device0", "master device1"}));
    room[0].net.RemoveCallbackTarget(a);
    room[1].net.RemoveCallbackTarget(b);

    NetDevice& lost = room.AddDevice("lost");
    lost.net.Settings().serverAddress = "loop:nowhere";
    Recorder c;
    lost.net.AddCallbackTarget(c);
    lost.net.ConnectUsingSettings("1.2");
    room.Settle();
    // A connection that was never made reports only the failure; OnDisconnected must not follow
    // it, or a second entry would appear.
    EXPECT_EQ(c.seen, std::vector<std::string>{"failed ExceptionOnConnect"});
    lost.net.RemoveCallbackTarget(c);
}

TEST(NetworkService, CustomEventsReachTheirReceivers) {
    TestRoom room(3);
    BuildRoom(room);
    struct Events : NetworkCallbacks {
        std::vector<std::string> seen;
        void OnEvent(std::uint8_t code, const Value& content, const PlayerInfo& sender) override {
            seen.push_back(fmt::format("{} {} from {}", code, content.ToString(), sender.nickname));
        }
    } e0, e1, e2;
    room[0].net.AddCallbackTarget(e0);
    room[1].net.AddCallbackTarget(e1);
    room[2].net.AddCallbackTarget(e2);
    room.ConnectAll();
    room.EnterRoom("R");
    room[1].net.RaiseEvent(1, Value("all"), true, EventReceivers::All);
    room[0].net.RaiseEvent(2, Value("to the master"), true, EventReceivers::MasterClient); // the master itself
    // The list names actors 1 and 3, and actor 3 is the sender itself. The list decides who gets
    // the event, even though Others alone would leave the sender out.
    room[2].net.RaiseEvent(3, Value(7), false, EventReceivers::Others, {1, 3});
    room.Settle();
    // Device 0 sees its own event 2 first because that one is delivered at once, without the
    // server. Events 1 and 3 arrive during Settle.
    EXPECT_EQ(e0.seen, (std::vector<std::string>{"2 \"to the master\" from device0", "1 \"all\" from device1",
                                                 "3 7 from device2"}));
    EXPECT_EQ(e1.seen, std::vector<std::string>{"1 \"all\" from device1"}); // its own, at once
    // Event 3 comes first here although event 1 was raised earlier: the sender handles its own
    // copy at once, and event 1 has to travel.
    EXPECT_EQ(e2.seen, (std::vector<std::string>{"3 7 from device2", "1 \"all\" from device1"}));
    room[0].net.RemoveCallbackTarget(e0);
    room[1].net.RemoveCallbackTarget(e1);
    room[2].net.RemoveCallbackTarget(e2);
}

TEST(NetworkService, ARefusalReachesTheDeviceWithTheServersReason) {
    TestRoom room(1);
    struct Failures : NetworkCallbacks {
        std::vector<std::string> seen;
        void OnConnectionFailed(DisconnectCause c) override { seen.push_back(std::string(DisconnectCauseName(c))); }
    } failures;
    NetDevice& d = room[0];
    d.net.AddCallbackTarget(failures);
    // The server refuses the greeting and closes the connection: the reason must not go with it.
    d.net.SetNickname(std::string(100, 'n'));
    d.net.ConnectUsingSettings(TestRoom::kAppVersion);
    room.Settle();
    EXPECT_EQ(failures.seen, std::vector<std::string>{"DisconnectByServerLogic"});
    const std::string refused = "refused by the room service: ";
    // A search that may only match at position 0 is a test for the prefix. The two checks after it
    // need some text beyond the prefix and no bare cause name in place of the reason.
    ASSERT_EQ(d.net.Failure().rfind(refused, 0), 0u) << d.net.Failure();
    EXPECT_GT(d.net.Failure().size(), refused.size()) << "no reason after the refusal";
    EXPECT_EQ(d.net.Failure().find("DisconnectBy"), std::string::npos) << d.net.Failure();
    d.net.RemoveCallbackTarget(failures);

    // A refused request keeps the server's reason too, until the device is in a room.
    d.net.SetNickname("Ann");
    room.ConnectAll();
    // True only means that the request was sent. The refusal comes back during Settle and is then
    // read from Failure.
    ASSERT_TRUE(d.net.JoinRoom("Missing"));
    room.Settle();
    EXPECT_EQ(d.net.Failure(), "could not join room 'Missing': Room does not exist");
    room.EnterRoom("Here");
    EXPECT_TRUE(d.net.InRoom());
    // Entering a room clears the stored reason, so an old failure can't be shown for a join that
    // worked.
    EXPECT_EQ(d.net.Failure(), "");
}

namespace {

// A receiver that takes nothing, like the kick.
struct Kickable : Component {
    int kicks = 0;
    void KickRPC() { ++kicks; }
};

// Invoke is called directly on the view, so no connection is needed. The call with a surplus
// argument must return false without running the procedure, which leaves the count at 1.
TEST(NetworkService, ReceiversWithoutParametersTakeOnlyEmptyCalls) {
    TestRoom room(1);
    auto& obj = room[0].app.Scenes().ActiveScene().CreateObject("Kickable");
    auto& view = obj.AddComponent<NetworkView>();
    auto& kickable = obj.AddComponent<Kickable>();
    view.RegisterRpc("KickRPC", kickable, &Kickable::KickRPC);
    EXPECT_TRUE(view.Invoke("KickRPC", {}, MessageInfo{}));
    EXPECT_FALSE(view.Invoke("KickRPC", {Value(1)}, MessageInfo{}));
    EXPECT_EQ(kickable.kicks, 1);
}

} // namespace
