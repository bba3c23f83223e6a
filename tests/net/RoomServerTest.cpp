/*
 * Drives a room server and its clients over an in-memory loopback network and checks what players
 * are told. A test usually connects peers through the rig, puts them into a room, issues client
 * calls and lets the rig run frames before it compares the text lines the peers recorded from
 * their callbacks. Calls only take effect on the other side once frames have run, so the places of
 * Settle and Step are part of what is tested. Actor numbers follow join order, starting at 1 with
 * the creator, who is also the first master, and the expected strings depend on that. Some tests
 * go below the client and send raw bytes, or cut a connection to imitate a lost player.
 */
#include "RoomRig.h"

#include <gtest/gtest.h>

using namespace ew::net;
using namespace ew::net::test;

namespace {

// The properties cover the cases a lobby listing has to tell apart: "PW" is present but null, "OW"
// has a value, "hidden" is a room property that is not declared for the lobby, and "missing" is
// declared but has no property behind it. Tests that count listed properties rely on exactly two
// coming out.
RoomOptions GameRoom(std::uint8_t maxPlayers = 4) {
    RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.publishUserIds = true;
    o.customProperties = {{"PW", Value()}, {"OW", Value("Ann")}, {"hidden", Value(1)}};
    o.lobbyProperties = {"PW", "OW", "missing"};
    o.lobby = LobbyKey{"EmberwildLobby", LobbyType::SqlLobby};
    return o;
}

// Returns the message it sent, so the caller can address the new object by viewId without waiting
// for the server. The client must already be in a room, because view ids come from the range of
// its actor number.
msg::Instantiate Make(RoomClient& c, const std::string& path, ValueArray data = {}) {
    msg::Instantiate m;
    m.viewId = c.AllocateViewId();
    m.templatePath = path;
    m.position = ew::Vector3(1.f, 2.f, 3.f);
    m.data = std::move(data);
    c.Instantiate(m);
    return m;
}

// Puts the seldom changed fields last so that they can default, which means the order differs from
// msg::Rpc: there the target actor comes before the buffered flag. targetActor matters for
// RpcTarget::Player, where it picks the receiver by actor number.
msg::Rpc Call(std::int32_t view, const std::string& name, ValueArray args, RpcTarget target = RpcTarget::Others,
              bool buffered = false, std::int32_t targetActor = 0) {
    return msg::Rpc{view, name, target, targetActor, buffered, std::move(args)};
}

} // namespace

TEST(RoomServer, ConnectsAndKeepsApplicationVersionsApart) {
    RoomRig rig;
    // Version 1.1 gets its own procedure table before Bob connects with it; Ann and Cid use the
    // rig's default version.
    rig.server.SetProcedures("1.1", ew::game::RemoteProcedureTable());
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob", "1.1");
    Peer& c = rig.Connected("Cid");
    EXPECT_EQ(a.client.State(), ClientState::Connected);
    EXPECT_TRUE(a.Saw("connected"));

    rig.MakeRoom("R", {&a});
    b.client.JoinRoom("R");
    c.client.JoinRoom("R");
    rig.Settle();
    // Bob gets the same answer as for a name nobody uses, while Cid, sent the same request under
    // Ann's version, gets in as actor 2.
    EXPECT_TRUE(b.Saw("join failed 32758 Room does not exist"));
    EXPECT_TRUE(c.Saw("joined R as 2 master 1 scene -1"));

    // The other version may use the same room name for its own room.
    b.client.CreateRoom("R", GameRoom());
    rig.Settle();
    EXPECT_TRUE(b.Saw("joined R as 1 master 1 scene -1"));
    // Two rooms named "R" are counted, so a room is identified by version and name together, not
    // by name alone.
    EXPECT_EQ(rig.server.RoomCount(), 2u);
}

TEST(RoomServer, LobbyListsRoomsWithVisiblePropertiesInOrderAndThrottled) {
    RoomRig rig;
    Peer& watcher = rig.Connected("Watcher");
    Peer& host = rig.Connected("Ann");
    Peer& guest = rig.Connected("Bob");
    const LobbyKey lobby{"EmberwildLobby", LobbyType::SqlLobby};
    watcher.client.JoinLobby(lobby);
    rig.Settle();
    EXPECT_TRUE(watcher.Saw("lobby joined"));
    EXPECT_TRUE(watcher.Saw("rooms")); // empty list at once

    host.client.CreateRoom("Open", GameRoom(4));
    RoomOptions closedOptions = GameRoom(2);
    // An invisible room is created normally but must not reach the watcher, which is why one room
    // is listed below although two exist.
    closedOptions.isVisible = false;
    host.Add("--");
    guest.client.CreateRoom("Hidden", closedOptions);
    rig.Settle();
    // This reference is used only until the next frames run, as a later update may change the
    // list. The check after the burst asks for the list again.
    const auto& rooms = watcher.client.RoomList();
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].name, "Open");
    EXPECT_EQ(rooms[0].playerCount, 1);
    EXPECT_EQ(rooms[0].maxPlayers, 4);
    EXPECT_FALSE(rooms[0].isProtected);
    // Declared order, null kept, absent left out, unlisted keys not shown.
    ASSERT_EQ(rooms[0].lobbyProperties.size(), 2u);
    EXPECT_EQ(rooms[0].lobbyProperties[0].first, "PW");
    EXPECT_TRUE(rooms[0].lobbyProperties[0].second.IsNull());
    EXPECT_EQ(rooms[0].lobbyProperties[1], (std::pair<std::string, Value>{"OW", Value("Ann")}));

    // A burst of changes within one interval gives one update, not one per change.
    const int before = watcher.roomLists;
    for (int i = 0; i < 5; ++i) {
        Peer& p = rig.AddPeer("P" + std::to_string(i));
        p.client.Connect(kAddress, kApp);
    }
    // The five new peers must finish connecting before they can ask to join.
    rig.Step(3);
    // Peers 0 to 2 are the watcher, host and guest, so index 3 + i is P0 to P3. The host holds one
    // of the 4 seats, P0 to P2 take the other three, and P3, at index 6, finds the room full. P4
    // connects but does not join.
    for (int i = 0; i < 4; ++i) { // one join a frame, all within one 0.25 s interval
        rig.peers[3 + i]->client.JoinRoom("Open");
        rig.Step();
    }
    rig.Step(30);
    // Three joins succeed, so sending a list for each change would give at least 3 and fail here.
    // Two leaves room for one list early in the burst and one with the final count.
    EXPECT_LE(watcher.roomLists - before, 2);
    EXPECT_EQ(watcher.client.RoomList().at(0).playerCount, 4);
    EXPECT_TRUE(rig.peers[6]->Saw("join failed 32765 Room is full"));
}

TEST(RoomServer, JoinFailuresComeBackWithCodeAndMessage) {
    RoomRig rig;
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    Peer& c = rig.Connected("Cid");
    RoomOptions closed = GameRoom(2);
    closed.isOpen = false;
    a.client.CreateRoom("Closed", closed);
    rig.Settle();
    // Ann is the only player, so her leaving empties the room and removes it. The last part of the
    // test depends on that name being free again.
    a.client.LeaveRoom();
    rig.Settle();
    a.client.CreateRoom("Pair", GameRoom(2));
    rig.Settle();
    b.client.JoinRoom("Pair");
    rig.Settle();

    // Creating under a taken name fails with its own code, 32766, even though the room is also
    // full. The join that follows reports 32765 for the same room.
    c.client.CreateRoom("Pair", GameRoom());
    rig.Settle();
    c.client.JoinRoom("Pair");
    rig.Settle();
    c.client.JoinRoom("Nowhere");
    rig.Settle();
    EXPECT_EQ(c.With("create failed"), std::vector<std::string>{"create failed 32766 A room with that name already exists"});
    EXPECT_EQ(c.With("join failed"), (std::vector<std::string>{"join failed 32765 Room is full",
                                                               "join failed 32758 Room does not exist"}));
    // The closed room went away with its last player; a new one by the same name can be made.
    c.client.JoinOrCreateRoom("Closed", GameRoom());
    rig.Settle();
    // Cid's earlier create failed, so this line can only come from the last call. Had the closed
    // room survived, the call would have tried to join it and been refused.
    EXPECT_TRUE(c.Saw("created"));
    EXPECT_FALSE(c.client.Room()->players.empty());
}

TEST(RoomServer, ClosedRoomAndDuplicateUserIdAreRefused) {
    RoomRig rig;
    Peer& a = rig.Connected("Ann");
    RoomOptions closed = GameRoom();
    closed.isOpen = false;
    // No Settle is needed here, because connecting Bob runs frames that also carry Ann's request
    // to the server.
    a.client.CreateRoom("Closed", closed);
    Peer& b = rig.Connected("Bob");
    b.client.JoinRoom("Closed");
    rig.Settle();
    EXPECT_TRUE(b.Saw("join failed 32764 Room is closed"));

    Peer& twin = rig.AddPeer("Twin");
    // The rig gives users ids of the form "id-" plus the name, so this is the id Host will get. It
    // is set before Connect so that the connection is made under it. Both may be connected at the
    // same time; the clash is refused only when the second one joins the same room.
    twin.client.SetUserId("id-Host");
    twin.client.Connect(kAddress, kApp);
    rig.Settle();
    Peer& host = rig.Connected("Host");
    rig.MakeRoom("Open", {&host});
    twin.client.JoinRoom("Open");
    rig.Settle();
    EXPECT_TRUE(twin.Saw("join failed 32750 That user is already in the room"));
}

TEST(RoomServer, JoinSecretIsCheckedOnEveryJoinAndNeverListed) {
    RoomRig rig;
    Peer& host = rig.Connected("Host");
    Peer& watcher = rig.Connected("Watcher");
    watcher.client.JoinLobby(LobbyKey{"EmberwildLobby", LobbyType::SqlLobby});
    host.client.CreateRoom("Locked", GameRoom(), std::string("0cc175b9c0f1b6a831c399e269772661"));
    rig.Settle();
    ASSERT_EQ(watcher.client.RoomList().size(), 1u);
    EXPECT_TRUE(watcher.client.RoomList()[0].isProtected);
    // The listing may show that a room is protected, but the secret itself must not turn up as the
    // value of a listed property.
    for (const auto& [key, value] : watcher.client.RoomList()[0].lobbyProperties)
        EXPECT_NE(value, Value("0cc175b9c0f1b6a831c399e269772661"));

    // A missing secret and an empty one are separate cases, and both must be refused. joinOrCreate
    // selects the second way into an existing room, which has to check the secret as well.
    struct Case {
        std::optional<std::string> secret;
        bool joinOrCreate;
        bool admitted;
    };
    const Case cases[] = {
        {std::nullopt, false, false},
        {std::string(""), false, false},
        {std::string("0CC175B9C0F1B6A831C399E269772661"), false, false}, // letter case counts
        {std::string("0cc175b9c0f1b6a831c399e26977266"), false, false},  // a prefix is not enough
        {std::string("0cc175b9c0f1b6a831c399e269772661"), true, true},
        {std::string("wrong"), true, false},
        {std::string("0cc175b9c0f1b6a831c399e269772661"), false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name for each case also gives a new user id, so no case can be refused as a
        // duplicate user.
        Peer& p = rig.Connected("Guest" + std::to_string(n++));
        // The room exists, so this has to act as a join. With "wrong" it must fail with 32760 and
        // not fall back to creating a room.
        if (c.joinOrCreate) p.client.JoinOrCreateRoom("Locked", GameRoom(), c.secret);
        else p.client.JoinRoom("Locked", c.secret);
        rig.Settle();
        EXPECT_EQ(p.client.InRoom(), c.admitted) << c.secret.value_or("(none)");
        if (!c.admitted) {
            EXPECT_TRUE(p.Saw("join failed 32760 Wrong password")) << c.secret.value_or("(none)");
        }
        if (c.admitted) {
            // Admitted guests leave again, so each case meets a room with only the host in it,
            // below its limit of 4, and the result depends on the secret alone.
            p.client.LeaveRoom();
            rig.Settle();
        }
    }
    // Different lengths must compare unequal, also when one string is the start of the other, as
    // "abc" is of "abcd".
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(ConstantTimeEquals("", "a"));
}

TEST(RoomServer, PlayersInJoinOrderAndMasterHandedOnWhenTheMasterLeaves) {
    RoomRig rig;
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    Peer& c = rig.Connected("Cid");
    rig.MakeRoom("R", {&a, &b, &c}, GameRoom());
    EXPECT_TRUE(a.Saw("created"));
    EXPECT_FALSE(b.Saw("created"));
    EXPECT_TRUE(c.Saw("joined R as 3 master 1 scene -1"));
    // Ann was there first and hears of both arrivals in join order. Later players learn who is
    // already present from the room's player list.
    EXPECT_EQ(a.With("player+"), (std::vector<std::string>{"player+ 2 Bob", "player+ 3 Cid"}));
    const auto& players = c.client.Room()->players;
    ASSERT_EQ(players.size(), 3u);
    EXPECT_EQ(players[0], (PlayerInfo{1, "Ann", "id-Ann"})); // user ids published
    EXPECT_EQ(players[1].nickname, "Bob");

    b.client.SetNickname("Bobby");
    rig.Settle();
    EXPECT_TRUE(c.Saw("nick 2 Bobby"));

    a.client.LeaveRoom();
    rig.Settle();
    EXPECT_TRUE(a.Saw("left room"));
    // The master role goes to the next player in join order: from 1 to 2 here, and from 2 to 3
    // further down. The remaining clients must agree on it, in the event as well as in their room
    // state.
    for (Peer* p : {&b, &c}) {
        EXPECT_TRUE(p->Saw("player- 1 Ann"));
        EXPECT_TRUE(p->Saw("master 2"));
        EXPECT_EQ(p->client.Room()->masterActor, 2);
    }
    EXPECT_TRUE(b.client.IsMasterClient());
    // The new master's own timeout hands it on again.
    rig.network.Sever(b.transport->Id());
    rig.Settle();
    EXPECT_TRUE(c.Saw("master 3"));
    EXPECT_TRUE(b.Saw("left room"));
    EXPECT_TRUE(b.Saw("disconnected DisconnectByServerTimeout"));
}

TEST(RoomServer, UserIdsHiddenUnlessPublished) {
    RoomRig rig;
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    RoomOptions o = GameRoom();
    // GameRoom turns publishing on, so it has to be switched off here for the test to mean
    // anything.
    o.publishUserIds = false;
    rig.MakeRoom("R", {&a, &b}, o);
    EXPECT_EQ(b.client.Room()->FindPlayer(1)->userId, "");
    EXPECT_EQ(b.client.Room()->FindPlayer(2)->userId, "id-Bob"); // your own
}

TEST(RoomServer, SceneIndexFollowsTheMasterAndOnlyTheMaster) {
    RoomRig rig;
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    rig.MakeRoom("R", {&a, &b}, GameRoom());
    // Bob's request goes out before Ann's. If the server accepted it, Ann would be told of scene
    // 5.
    b.client.LoadScene(5); // not the master: refused by the server
    a.client.LoadScene(1);
    rig.Settle();
    EXPECT_TRUE(b.Saw("scene 1"));
    EXPECT_FALSE(a.Saw("scene 5"));
    Peer& c = rig.Connected("Cid");
    c.client.JoinRoom("R");
    rig.Settle();
    // The scene index is kept with the room and handed over on joining. A room in which no scene
    // has been loaded reports -1 instead.
    EXPECT_TRUE(c.Saw("joined R as 3 master 1 scene 1"));
}

// The order of the calls is the thing under test. Settle separates the calls of different clients
// so that the server receives them in a known order, which the late joiner's replay must then
// repeat.
TEST(RoomServer, LateJoinerGetsLiveObjectsAndKeptProceduresInOrder) {
    RoomRig rig;
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    rig.MakeRoom("R", {&a, &b}, GameRoom());
    const auto player = Make(a.client, "Player", {Value("id-Ann")});
    rig.Settle();
    const auto pickup = Make(b.client, "Pickups/Axe", {Value(3), Value(1), Value(-1.f)});
    rig.Settle();
    // The bag is destroyed before Cid joins, so neither its creation nor its removal may appear in
    // the replay.
    const auto bag = Make(a.client, "Placement/Sleeping Bag");
    a.client.SendRpc(Call(7, "DestroyRPC", {Value(12)}, RpcTarget::Others, true)); // scene view: a rock
    a.client.SendRpc(Call(player.viewId, "EquipWeaponRPC", {Value(2)}, RpcTarget::Others, true));
    b.client.SendRpc(Call(pickup.viewId, "SetAimRPC", {Value(true)}, RpcTarget::Others, false)); // not kept
    rig.Settle();
    // Bob sends this one, so the replay must still name actor 2 as the sender although it is
    // delivered on joining.
    b.client.SendRpc(Call(8, "DestroyRPC", {Value(4)}, RpcTarget::All, true));
    rig.Settle();
    a.client.Destroy(bag.viewId);
    rig.Settle();
    EXPECT_TRUE(b.Saw(fmt::format("destroy {}", bag.viewId)));

    Peer& c = rig.Connected("Cid");
    c.client.JoinRoom("R");
    rig.Settle();
    // Objects and kept calls share one sequence in the order the server took them. The pickup was
    // made before the calls and comes before them; the bag and the unbuffered SetAimRPC are
    // absent.
    const std::vector<std::string> expected = {
        "joined R as 3 master 1 scene -1",
        fmt::format("inst {} Player by 1 [\"id-Ann\"]", player.viewId),
        fmt::format("inst {} Pickups/Axe by 2 [3, 1, -1f]", pickup.viewId),
        "rpc 7 DestroyRPC from 1 [12]",
        fmt::format("rpc {} EquipWeaponRPC from 1 [2]", player.viewId),
        "rpc 8 DestroyRPC from 2 [4]",
    };
    // The first recorded line is "connected", from before the join, and is skipped. The whole
    // remainder is compared, so an extra line fails as well as a missing one.
    std::vector<std::string> got(c.lines.begin() + 1, c.lines.end());
    EXPECT_EQ(got, expected);

    // Kept procedures of scene views outlive their sender; the sender's objects and their calls do not.
    b.client.LeaveRoom();
    rig.Settle();
    EXPECT_TRUE(a.Saw(fmt::format("destroy {}", pickup.viewId)));
    EXPECT_TRUE(c.Saw(fmt::format("destroy {}", pickup.viewId)));
    Peer& d = rig.Connected("Dan");
    d.client.JoinRoom("R");
    rig.Settle();
    EXPECT_EQ(d.With("inst"), std::vector<std::string>{fmt::format("inst {} Player by 1 [\"id-Ann\"]", player.viewId)});
    EXPECT_EQ(d.With("rpc"), (std::vector<std::string>{"rpc 7 DestroyRPC from 1 [12]",
                                                       fmt::format("rpc {} EquipWeaponRPC from 1 [2]", player.viewId),
                                                       "rpc 8 DestroyRPC from 2 [4]"}));
    // Dan must not be told of the pickup at all. What has gone is taken out of the replay, not
    // sent as a creation followed by a destroy.
    EXPECT_TRUE(d.With("destroy").empty());
}

TEST(RoomServer, ALeavingPlayersObjectsAreDestroyedForEverybody) {
    RoomRig rig;
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    Peer& c = rig.Connected("Cid");
    rig.MakeRoom("R", {&a, &b, &c}, GameRoom());
    const auto mine = Make(a.client, "Player");
    const auto wolf = Make(b.client, "Animals/Wolf");
    const auto bob = Make(b.client, "Player");
    rig.Settle();
    rig.network.Sever(b.transport->Id()); // lost connection, not a polite leave
    rig.Settle();
    for (Peer* p : {&a, &c}) {
        // The wolf counts as Bob's because he made it, so it goes with him. Destroys arrive in the
        // order the objects were created.
        EXPECT_EQ(p->With("destroy"), (std::vector<std::string>{fmt::format("destroy {}", wolf.viewId),
                                                                fmt::format("destroy {}", bob.viewId)}));
        EXPECT_TRUE(p->Saw("player- 2 Bob"));
    }
    // Of the three objects made, Bob's two must leave the server's store too, otherwise a later
    // joiner would still be given them.
    EXPECT_EQ(rig.server.CachedEntries(kApp, "R"), 1u); // only Ann's player is left
    EXPECT_EQ(a.client.ViewOwner(mine.viewId), 1);
}

TEST(RoomServer, EachTargetReachesExactlyItsReceivers) {
    RoomRig rig;
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    Peer& c = rig.Connected("Cid");
    rig.MakeRoom("R", {&a, &b, &c}, GameRoom());
    const auto view = Make(b.client, "Player");
    rig.Settle();
    // The reached flags stand for Ann, Bob and Cid in that order, actors 1, 2 and 3. Bob is the
    // sender in every case, so the middle flag says whether his own call comes back to him.
    struct Case {
        RpcTarget target;
        std::int32_t actor;
        std::vector<bool> reached; // a, b, c
    };
    // All and Others look alike from outside, since All is not echoed to the sender. A call aimed
    // at Player 2, the sender himself, does come back through the server.
    const Case cases[] = {
        {RpcTarget::All, 0, {true, false, true}}, // the sender runs its own copy itself
        {RpcTarget::Others, 0, {true, false, true}},
        {RpcTarget::MasterClient, 0, {true, false, false}},
        {RpcTarget::Player, 3, {false, false, true}},
        {RpcTarget::Player, 2, {false, true, false}},
    };
    int n = 0;
    for (const Case& k : cases) {
        // The number makes each text unique, so a line left from an earlier case cannot satisfy a
        // later check.
        const std::string text = "line " + std::to_string(n++);
        b.client.SendRpc(Call(view.viewId, "DisplayMessageRPC", {Value(text)}, k.target, false, k.actor));
        rig.Settle();
        const std::string seen = fmt::format("rpc {} DisplayMessageRPC from 2 [\"{}\"]", view.viewId, text);
        EXPECT_EQ(a.Saw(seen), k.reached[0]) << text;
        EXPECT_EQ(b.Saw(seen), k.reached[1]) << text;
        EXPECT_EQ(c.Saw(seen), k.reached[2]) << text;
    }
    // Custom events follow the same receivers, with the sender stamped by the server.
    b.client.RaiseEvent(msg::RaiseEvent{4, Value("hi"), true, EventReceivers::MasterClient, {}});
    c.client.RaiseEvent(msg::RaiseEvent{5, Value(1), false, EventReceivers::Others, {}});
    // An explicit actor list narrows the receivers: although the target is Others, only actor 3
    // gets this event and Bob does not.
    a.client.RaiseEvent(msg::RaiseEvent{6, Value(), true, EventReceivers::Others, {3}});
    rig.Settle();
    EXPECT_EQ(a.With("event"), (std::vector<std::string>{"event 4 from 2 \"hi\"", "event 5 from 3 1"}));
    EXPECT_EQ(b.With("event"), std::vector<std::string>{"event 5 from 3 1"});
    EXPECT_EQ(c.With("event"), std::vector<std::string>{"event 6 from 1 null"});
}

TEST(RoomServer, TheTableDecidesWhatIsRelayed) {
    RoomRig rig;
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    rig.MakeRoom("R", {&a, &b}, GameRoom());
    const auto annPlayer = Make(a.client, "Player");
    const auto bobPlayer = Make(b.client, "Player");
    rig.Settle();
    // Capturing starts after the room is set up, so the count below covers only the calls from the
    // table.
    ew::LogCapture dropped(rig.serverLog);
    // Calls use the default target, Others, so with two players a relayed call shows up at exactly
    // the one who did not send it.
    struct Case {
        Peer* from;
        msg::Rpc call;
        bool relayed;
    };
    const Case cases[] = {
        {&b, Call(annPlayer.viewId, "SetAimRPC", {Value(true)}), false},    // not the view's owner
        {&b, Call(bobPlayer.viewId, "SetAimRPC", {Value(true)}), true},
        {&b, Call(5, "ProgressRPC", {Value(0.5f)}), false},                 // master only
        {&a, Call(5, "ProgressRPC", {Value(0.5f)}), true},
        {&b, Call(bobPlayer.viewId, "SetAimRPC", {Value(1)}), false},       // wrong kind
        {&b, Call(bobPlayer.viewId, "SetAimRPC", {}), false},               // missing argument
        {&b, Call(bobPlayer.viewId, "NoSuchRPC", {}), false},
        {&b, Call(bobPlayer.viewId + 50, "AskStateRPC", {}), false},        // no such view
        {&a, Call(bobPlayer.viewId, "InfoAcceptRPC", {Value(100.f), Value(ValueArray{Value(true)}), Value(-1),
                                                      Value(false)}), false}, // Ann does not own Bob
        {&b, Call(bobPlayer.viewId, "InfoAcceptRPC", {Value(100.f), Value(ValueArray{Value(true), Value(2)}),
                                                      Value(-1), Value(false)}), false}, // mixed list
        {&b, Call(bobPlayer.viewId, "InfoAcceptRPC", {Value(100.f), Value(ValueArray{Value(true)}), Value(-1),
                                                      Value(false)}), true},
        {&b, Call(3, "DestroyRPC", {}), true},                              // both argument lists of one name
        {&b, Call(3, "DestroyRPC", {Value(9)}), true},
    };
    std::size_t relayed = 0, refused = 0;
    for (const Case& k : cases) {
        Peer& to = k.from == &a ? b : a;
        // Counting before and after ties the result to this one call, whatever earlier cases have
        // delivered.
        const std::size_t before = to.With("rpc").size();
        k.from->client.SendRpc(k.call);
        rig.Settle();
        EXPECT_EQ(to.With("rpc").size() - before, k.relayed ? 1u : 0u) << k.call.name << " " << Value(k.call.args).ToString();
        (k.relayed ? relayed : refused)++;
    }
    // Each refusal must be logged once: 8 of the 13 cases are refused and 5 relayed. Bob sends 7
    // of the refused ones, and the server logs a limited number of drops per connection
    // (loggedDropsPerConnection), so added cases must stay within that limit.
    EXPECT_EQ(static_cast<std::size_t>(dropped.Count("Dropped message from")), refused);
    EXPECT_GT(relayed, 0u);
}

TEST(RoomServer, ObjectsAndStreamsBelongToTheirOwner) {
    RoomRig rig;
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    rig.MakeRoom("R", {&a, &b}, GameRoom());
    const auto annPlayer = Make(a.client, "Player");
    rig.Settle();
    // Bob may neither use Ann's view id range, nor destroy or stream Ann's object.
    msg::Instantiate forged;
    // One above Ann's first id still lies in the range of actor 1, so the server must refuse it
    // from actor 2.
    forged.viewId = annPlayer.viewId + 1;
    forged.templatePath = "Player";
    b.client.Instantiate(forged);
    msg::Instantiate nan;
    // The id is a proper one of Bob's own, which leaves the NaN coordinate as the reason to refuse
    // the object.
    nan.viewId = b.client.AllocateViewId();
    nan.templatePath = "Player";
    nan.position = ew::Vector3(NAN, 0.f, 0.f);
    b.client.Instantiate(nan);
    b.client.Destroy(annPlayer.viewId);
    b.client.SendStream(annPlayer.viewId, {Value(1.f)});
    b.client.SendStream(9, {Value(1.f)}); // a scene view streams from the master only
    a.client.SendStream(9, {Value(0.25f)});
    a.client.SendStream(annPlayer.viewId, {Value(ew::Vector3(1.f, 2.f, 3.f)), Value(true)});
    rig.Settle();
    EXPECT_TRUE(a.With("inst").empty());
    EXPECT_TRUE(a.With("destroy").empty());
    EXPECT_TRUE(a.With("stream").empty());
    // Only Ann's two streams arrive: view 9 because she is the master, and her player because she
    // owns it.
    EXPECT_EQ(b.With("stream"), (std::vector<std::string>{"stream 9 from 1 [0.25f]",
                                                          fmt::format("stream {} from 1 [(1, 2, 3), true]", annPlayer.viewId)}));
    // The master may destroy what others made.
    const auto pickup = Make(b.client, "Pickups/Stone");
    rig.Settle();
    a.client.Destroy(pickup.viewId);
    rig.Settle();
    EXPECT_TRUE(b.Saw(fmt::format("destroy {}", pickup.viewId)));
}

// The reliable calls that set up the room must still get through; only the unreliable channel
// loses and reorders. A jitter longer than one frame lets a later stream overtake an earlier one,
// which the stale count needs.
TEST(RoomServer, StreamsKeepOnlyTheNewestUnderLossAndReordering) {
    LoopbackConditions bad;
    bad.delay = 0.03;
    bad.unreliableLoss = 0.2;
    bad.unreliableJitter = 0.1;
    bad.seed = 7;
    RoomRig rig(bad);
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    rig.MakeRoom("R", {&a, &b}, GameRoom());
    const auto view = Make(a.client, "Player");
    rig.Settle();
    // One stream is sent per frame with its own number as content, so the received values show the
    // sending order.
    for (int i = 1; i <= 200; ++i) {
        a.client.SendStream(view.viewId, {Value(i)});
        rig.Step();
    }
    rig.Settle();
    const auto got = b.With("stream");
    ASSERT_FALSE(got.empty());
    EXPECT_LT(got.size(), 200u);
    EXPECT_GT(b.client.StaleStreamsDropped(), 0u); // reordering happened and was caught
    int last = 0;
    for (const std::string& line : got) {
        // Reads the number after the bracket: from a line ending in "[17]" the text "17]" is left,
        // and stoi stops at the bracket and gives 17.
        const int value = std::stoi(line.substr(line.find('[') + 1));
        // Strictly greater, so a repeated value fails as well as an older one. Gaps are allowed,
        // because lost streams are not sent again.
        EXPECT_GT(value, last) << line;
        last = value;
    }
}

TEST(RoomServer, KickOnlyByTheMasterAndTheKickedPlayerIsRemovedAfterTheCall) {
    RoomRig rig;
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    Peer& c = rig.Connected("Cid");
    rig.MakeRoom("R", {&a, &b, &c}, GameRoom());
    const std::int32_t players = 4; // a scene view of the players list

    // The same call as Ann's below, but from a player who is not the master. It must neither reach
    // Cid nor remove him.
    b.client.SendRpc(Call(players, "KickRPC", {}, RpcTarget::Player, false, 3));
    rig.Settle();
    EXPECT_FALSE(c.Saw("rpc 4 KickRPC from 2 []"));
    EXPECT_TRUE(c.client.InRoom());

    a.client.SendRpc(Call(players, "KickRPC", {}, RpcTarget::Player, false, 3));
    rig.Settle();
    // The order of the last two lines matters: Cid must receive the call before he is taken out,
    // or his client could not act on it.
    const auto tail = std::vector<std::string>(c.lines.end() - 2, c.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"rpc 4 KickRPC from 1 []", "left room"}));
    EXPECT_FALSE(c.client.InRoom());
    EXPECT_EQ(c.client.State(), ClientState::Connected); // still connected, out of the room
    EXPECT_TRUE(a.Saw("player- 3 Cid"));
    EXPECT_TRUE(b.Saw("player- 3 Cid"));
    EXPECT_FALSE(b.Saw("rpc 4 KickRPC from 1 []"));
}

TEST(RoomServer, MalformedAndOversizedInputIsDroppedAndTheServerCarriesOn) {
    RoomRig rig;
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    rig.MakeRoom("R", {&a, &b}, GameRoom());
    ew::LogCapture log(rig.serverLog);

    // A raw connection that speaks garbage, before and after greeting.
    auto raw = rig.network.CreateClient();
    raw->Connect(kAddress);
    rig.Step(2);
    // The order counts: the first entry has to arrive before the greeting. The Hello after it is
    // valid, so the entries that follow are judged on their own content and not for a missing
    // greeting.
    const Bytes junk[] = {
        EncodeMessage(msg::CreateRoom{"X", {}, {}}), // before Hello
        EncodeMessage(msg::Hello{kProtocolVersion, "1.2", "raw", "raw"}),
        {0xc1},
        {0x93, 0x01},
        EncodeMessage(msg::Welcome{}), // a server message
        Bytes(rig.server.Limits().maxReliableBytes + 1, 0x90),
        EncodeMessage(msg::JoinRoom{std::string(500, 'x'), {}}),
    };
    for (const Bytes& j : junk) raw->Send(Channel::Reliable, j);
    raw->Send(Channel::Unreliable, EncodeMessage(msg::JoinRoom{"R", {}})); // room ops need the reliable channel
    raw->Send(Channel::Unreliable, Bytes(rig.server.Limits().maxStreamBytes + 1, 0x90));
    rig.Settle();
    EXPECT_GE(log.Count("Dropped message from"), 7);
    // Only Ann and Bob are in a room. The raw connection has greeted properly but none of its
    // create or join requests got it a seat.
    EXPECT_EQ(rig.server.Stats().players, 2u);

    // Room traffic still flows.
    a.client.RaiseEvent(msg::RaiseEvent{1, Value("still here"), true, EventReceivers::Others, {}});
    rig.Settle();
    EXPECT_TRUE(b.Saw("event 1 from 1 \"still here\""));
}

TEST(RoomServer, WrongProtocolVersionIsRefusedWithACause) {
    RoomRig rig;
    auto raw = rig.network.CreateClient();
    // Records transport events and message type names in one list, so the order of a message and
    // the closing of the connection can be compared.
    struct Recorder : ClientEvents {
        std::vector<std::string> seen;
        void OnTransportConnected() override { seen.push_back("up"); }
        void OnTransportReceived(Channel, std::span<const std::uint8_t> b) override {
            auto m = DecodeMessage(b);
            seen.push_back(m ? std::string(MsgTypeName(TypeOf(*m.message))) : "junk");
        }
        void OnTransportDisconnected(DisconnectCause c) override { seen.push_back(std::string(DisconnectCauseName(c))); }
    } rec;
    raw->Connect(kAddress);
    rig.Step(2);
    raw->Poll(rec);
    raw->Send(Channel::Reliable, EncodeMessage(msg::Hello{kProtocolVersion + 1, "1.2", "", "old"}));
    // Polling after each frame collects the refusal and the disconnect as they arrive.
    for (int i = 0; i < 6; ++i) {
        rig.Step();
        raw->Poll(rec);
    }
    // The refusal has to arrive before the connection closes, so that the client can learn why it
    // was turned away.
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"up", "Refused", "InvalidProtocolVersion"}));
    EXPECT_EQ(rig.server.Stats().connections, 0u);
}

TEST(RoomServer, PausedClientQueuesMessagesAndDeliversThemInOrder) {
    RoomRig rig;
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    rig.MakeRoom("R", {&a, &b}, GameRoom());
    b.client.SetMessageProcessing(false); // a scene load starts
    a.client.LoadScene(1);
    const auto player = Make(a.client, "Player");
    a.client.SendRpc(Call(player.viewId, "EquipWeaponRPC", {Value(1)}));
    a.client.SendRpc(Call(player.viewId, "SetAimRPC", {Value(true)}));
    rig.Settle();
    const std::size_t before = b.lines.size();
    // Four messages wait: the scene, the object and the two calls.
    EXPECT_EQ(b.client.QueuedMessages(), 4u);
    rig.Step(30);
    EXPECT_EQ(b.lines.size(), before); // nothing delivered, nothing lost
    b.client.SetMessageProcessing(true);
    // One frame is enough to deliver the whole queue. The object must come out before the calls
    // that address its view.
    rig.Step();
    EXPECT_EQ(std::vector<std::string>(b.lines.begin() + static_cast<long>(before), b.lines.end()),
              (std::vector<std::string>{"scene 1", fmt::format("inst {} Player by 1 []", player.viewId),
                                        fmt::format("rpc {} EquipWeaponRPC from 1 [1]", player.viewId),
                                        fmt::format("rpc {} SetAimRPC from 1 [true]", player.viewId)}));
}

TEST(RoomServer, ConnectionStatesAndCauses) {
    RoomRig rig;
    Peer& lost = rig.AddPeer("Lost");
    lost.client.Connect("loop:nobody", kApp);
    // Connect returns before anything is known about the address; the failure is reported only
    // after frames have run.
    EXPECT_EQ(lost.client.State(), ClientState::Initialising);
    EXPECT_FALSE(lost.client.Connect(kAddress, kApp)); // already under way
    rig.Settle();
    EXPECT_TRUE(lost.Saw("connection failed ExceptionOnConnect"));
    EXPECT_EQ(lost.client.State(), ClientState::Disconnected);

    Peer& a = rig.Connected("Ann");
    a.client.Disconnect();
    // Disconnecting is not immediate either: the client stays in this state until the following
    // frames complete it.
    EXPECT_EQ(a.client.State(), ClientState::Disconnecting);
    rig.Settle();
    EXPECT_TRUE(a.Saw("disconnected DisconnectByClientLogic"));
    EXPECT_EQ(rig.server.Stats().connections, 0u);

    // A server that goes away: everybody in a room hears "room left", then the cause.
    Peer& b = rig.Connected("Bob");
    rig.MakeRoom("R", {&b}, GameRoom());
    rig.transport.reset();
    // The server's transport no longer exists, so Bob's client is serviced directly and not
    // through the rig.
    for (int i = 0; i < 3; ++i) b.client.Service();
    EXPECT_EQ(std::vector<std::string>(b.lines.end() - 2, b.lines.end()),
              (std::vector<std::string>{"left room", "disconnected DisconnectByServerTimeout"}));
}

TEST(RoomServer, OfflineModeMakesALocalRoom) {
    LoopbackNetwork network; // never used: offline sends nothing
    Peer solo(network, "Solo");
    RoomClient& client = solo.client;
    client.SetOfflineMode(true);
    EXPECT_TRUE(client.IsConnected());
    client.Service();
    client.CreateRoom("Alone", GameRoom());
    client.Service();
    EXPECT_TRUE(client.IsMasterClient());
    // The local player is actor 1, so the first id is the same as the creator of an online room
    // would get.
    EXPECT_EQ(client.AllocateViewId(), kViewIdsPerActor + 1);
    client.LeaveRoom();
    client.Service();
    EXPECT_EQ(solo.lines, (std::vector<std::string>{"connected", "created", "joined Alone as 1 master 1 scene -1",
                                                    "left room"}));
    client.SetOfflineMode(false);
    EXPECT_EQ(client.State(), ClientState::Disconnected);
}

TEST(RoomServer, SilentConnectionsAreClosedAndJunkFloodsAreNotLogged) {
    RoomRig rig;
    ew::LogCapture log(rig.serverLog);
    // This client connects first, so it is connection 1 in the log line checked below. It never
    // sends a greeting.
    auto silent = rig.network.CreateClient();
    silent->Connect(kAddress);
    Peer& a = rig.Connected("Ann");
    rig.Step(2);
    EXPECT_EQ(rig.server.Stats().connections, 2u);
    for (int i = 0; i < 200; ++i) a.transport->Send(Channel::Reliable, Bytes{0xc1});
    rig.Settle();
    EXPECT_EQ(log.Count("Dropped message from"), rig.server.Limits().loggedDropsPerConnection);
    // Drops beyond the logging limit are still counted: all 200 are in the statistics while the
    // log holds only the permitted number.
    EXPECT_EQ(rig.server.Stats().dropped, 200u);
    // The cast rounds the number of frames down, so two more are added to get past the timeout for
    // certain.
    rig.Step(static_cast<int>(rig.server.Limits().greetingTimeout / RoomRig::kStep) + 2);
    EXPECT_TRUE(log.Contains(ew::LogLevel::Warning, "Closed connection 1: no greeting within 10 s"));
    EXPECT_EQ(rig.server.Stats().connections, 1u); // the greeted one stays
    // Ann's 200 bad messages were dropped without costing her the connection.
    EXPECT_EQ(a.client.State(), ClientState::Connected);
}

TEST(RoomServer, OnlyTheMasterChangesRoomPropertiesAndTheLobbySeesThem) {
    RoomRig rig;
    Peer& watcher = rig.Connected("Watcher");
    watcher.client.JoinLobby(LobbyKey{"EmberwildLobby", LobbyType::SqlLobby});
    Peer& a = rig.Connected("Ann");
    Peer& b = rig.Connected("Bob");
    rig.MakeRoom("R", {&a, &b}, GameRoom());
    EXPECT_FALSE(b.client.SetRoomProperties({{"OW", Value("Bob")}})); // refused on the client already
    // One existing key is changed and one is added. Keys that are not named stay, so the lobby
    // still lists "PW" next to the new "OW".
    a.client.SetRoomProperties({{"OW", Value("Annie")}, {"new", Value(3)}});
    rig.Settle();
    EXPECT_EQ(*FindProperty(b.client.Room()->customProperties, "OW"), Value("Annie"));
    EXPECT_EQ(*FindProperty(b.client.Room()->customProperties, "new"), Value(3));
    const auto& listed = watcher.client.RoomList().at(0).lobbyProperties;
    // Index 1, because the listing follows the declared order "PW", "OW" and a change of value
    // does not move an entry.
    EXPECT_EQ(listed.at(1), (std::pair<std::string, Value>{"OW", Value("Annie")}));
    EXPECT_EQ(listed.size(), 2u); // "new" is not a lobby property
}
