// The room server under abuse: what it keeps, what waits for a peer, and whether what it sends on
// can still be read by every client.
#include "RoomRig.h"

#include "net/server/DropCounter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ew::net;
using namespace ew::net::test;

namespace {

const LobbyKey kLobby{"EmberwildLobby", LobbyType::SqlLobby};

// Exactly `n` values in all, no array longer than 1000 items.
Value Bulk(std::size_t n) {
    ValueArray outer;
    std::size_t left = n - 1;
    while (left > 0) {
        const std::size_t items = std::min<std::size_t>(left - 1, 1000);
        outer.push_back(Value(ValueArray(items)));
        left -= items + 1;
    }
    return Value(std::move(outer));
}

// About `bytes` of text in strings every decoder takes.
Value Text(std::size_t bytes) {
    ValueArray parts;
    for (std::size_t left = bytes; left > 0; left -= std::min<std::size_t>(left, 1000))
        parts.push_back(Value(std::string(std::min<std::size_t>(left, 1000), 't')));
    return Value(std::move(parts));
}

RoomOptions LobbyRoom(Properties custom = {}, std::vector<std::string> lobbyKeys = {}) {
    RoomOptions o;
    o.maxPlayers = 8;
    o.customProperties = std::move(custom);
    o.lobbyProperties = std::move(lobbyKeys);
    o.lobby = kLobby;
    return o;
}

// A connection that speaks the protocol by hand and never reads what comes back.
struct DeafPeer {
    DeafPeer(RoomRig& rig, const std::string& name) : transport(rig.network.CreateClient()) {
        transport->Connect(kAddress);
        Send(msg::Hello{kProtocolVersion, kApp, "id-" + name, name});
    }
    void Send(const Message& m) { transport->Send(Channel::Reliable, EncodeMessage(m)); }
    std::unique_ptr<LoopbackClientTransport> transport;
};

// Takes a peer out of the rig's stepping: from now on it reads nothing.
std::unique_ptr<Peer> StopReading(RoomRig& rig, Peer& peer) {
    auto it = std::find_if(rig.peers.begin(), rig.peers.end(), [&](const auto& p) { return p.get() == &peer; });
    std::unique_ptr<Peer> idle = std::move(*it);
    rig.peers.erase(it);
    return idle;
}

} // namespace

TEST(RoomServerLimits, ARoomKeepsOnlyWhatFitsItsBytesForLaterJoiners) {
    RoomRig rig;
    ew::LogCapture log(rig.serverLog);
    Peer& ann = rig.Connected("Ann");
    rig.MakeRoom("Big", {&ann}, LobbyRoom());
    const std::size_t limit = rig.server.Limits().maxKeptBytes;

    // 15 kB objects well past what a room may keep (under the entry cap), then one kept procedure.
    const int objects = static_cast<int>(limit / 15000) + 20;
    for (int i = 0; i < objects; ++i) {
        msg::Instantiate m;
        m.viewId = ann.client.AllocateViewId();
        m.templatePath = "Objects/Crate";
        m.data = {Text(15000)};
        ann.client.Instantiate(m);
        if (i % 32 == 0) rig.Step();
    }
    rig.Settle();

    const std::size_t kept = rig.server.CachedEntries(kApp, "Big");
    EXPECT_LT(kept, static_cast<std::size_t>(objects));
    EXPECT_GT(kept, static_cast<std::size_t>(objects) - 30);
    EXPECT_LE(rig.server.KeptBytes(kApp, "Big"), limit);
    EXPECT_GT(log.Count(fmt::format("more would pass its limit of {}", limit)), 0);

    // A joiner gets exactly what was kept, and the room works on.
    Peer& bob = rig.Connected("Bob");
    bob.client.JoinRoom("Big");
    rig.Settle();
    EXPECT_EQ(bob.With("inst ").size(), kept);
    ann.client.RaiseEvent(msg::RaiseEvent{1, Value("still here"), true, EventReceivers::Others, {}});
    rig.Settle();
    EXPECT_TRUE(bob.Saw("event 1 from 1 \"still here\""));
}

TEST(RoomServerLimits, APeerThatStopsReadingIsDroppedOnceItsQueueIsFull) {
    RoomRig rig;
    ew::LogCapture log(rig.serverLog);
    Peer& ann = rig.Connected("Ann");
    Peer& bob = rig.Connected("Bob");
    Peer& cid = rig.Connected("Cid");
    rig.MakeRoom("R", {&ann, &bob, &cid}, LobbyRoom());
    const ConnectionId cidId = cid.transport->Id();
    std::unique_ptr<Peer> idle = StopReading(rig, cid);

    // Nothing kept: only the queue of the peer that stopped reading grows.
    const std::size_t limit = rig.server.Limits().maxQueuedBytes;
    const int events = static_cast<int>(limit / 15000) + 10;
    for (int i = 0; i < events; ++i) {
        ann.client.RaiseEvent(msg::RaiseEvent{2, Text(15000), true, EventReceivers::Others, {}});
        rig.Step();
    }
    rig.Settle();

    EXPECT_GT(log.Count("Dropping slow reader actor 3 \"Cid\" in room \"R\""), 0);
    EXPECT_TRUE(bob.Saw("player- 3 Cid"));
    EXPECT_EQ(bob.With("event 2 from 1").size(), static_cast<std::size_t>(events)); // a reader that keeps up stays
    EXPECT_TRUE(bob.client.InRoom());
    EXPECT_EQ(rig.server.Stats().slowReaders, 1u);
    EXPECT_EQ(rig.transport->QueuedBytes(cidId), 0u); // what waited for it is let go at once
}

TEST(RoomServerLimits, TheLobbyAlwaysGetsARoomListItCanRead) {
    struct Case {
        const char* name;
        int rooms;
        std::function<RoomOptions(int)> options;
        bool allCreated; // or refused, each with an answer
        bool allListed;
    };
    const std::vector<Case> cases = {
        // Each room's lobby entry too large: refused at creation, so the others stay listed.
        {"large lobby properties", 3,
         [](int) {
             Properties custom;
             std::vector<std::string> keys;
             for (int k = 0; k < 8; ++k) {
                 custom.emplace_back(fmt::format("p{}", k), Bulk(900));
                 keys.push_back(fmt::format("p{}", k));
             }
             return LobbyRoom(custom, keys);
         },
         false, true},
        // More rooms than one message may carry values for.
        {"700 game rooms", 700, [](int i) { return LobbyRoom({{"PW", Value()}, {"OW", Value(fmt::format("o{}", i))}}, {"PW", "OW"}); },
         true, false},
        // More rooms than an array may hold.
        {"1025 rooms", 1025, [](int) { return LobbyRoom(); }, true, false},
    };
    // A lambda per case, so an ASSERT ends only its own case.
    const auto check = [](const Case& c) {
        RoomRig rig;
        ew::LogCapture log(rig.serverLog);
        Peer& host = rig.Connected("Host");
        rig.MakeRoom("First", {&host}, LobbyRoom({{"OW", Value("Host")}}, {"OW"}));
        std::vector<std::unique_ptr<DeafPeer>> raws;
        for (int i = 0; i < c.rooms; ++i) {
            raws.push_back(std::make_unique<DeafPeer>(rig, fmt::format("p{}", i)));
            raws.back()->Send(msg::CreateRoom{fmt::format("room {}", i), c.options(i), {}});
        }
        rig.Settle();
        EXPECT_EQ(rig.server.RoomCount(), c.allCreated ? c.rooms + 1u : 1u);
        if (!c.allCreated) {
            EXPECT_EQ(log.Count("Refused creation of room"), c.rooms);
        }

        Peer& watcher = rig.Connected("Watcher");
        watcher.client.JoinLobby(kLobby);
        rig.Settle();
        ASSERT_EQ(watcher.roomLists, 1);
        const auto& listed = watcher.client.RoomList();
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(listed[0].name, "First"); // the oldest rooms are the ones listed
        if (c.allListed) {
            EXPECT_EQ(listed.size(), rig.server.RoomCount());
        } else {
            EXPECT_LT(listed.size(), rig.server.RoomCount());
            EXPECT_EQ(listed.back().name, fmt::format("room {}", listed.size() - 2));
            EXPECT_GT(log.Count(fmt::format("shows the first {} of {} rooms", listed.size(), c.rooms + 1)), 0);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST(RoomServerLimits, WhatTheServerAcceptsStaysReadableWhenItIsSentOn) {
    struct Case {
        const char* name;
        RoomOptions options;
        std::vector<Properties> later; // property sets the master sends next
        bool created;
        const char* logged;
    };
    std::vector<Properties> fiveLarge;
    for (int i = 0; i < 5; ++i) fiveLarge.push_back({{fmt::format("k{}", i), Text(15 * 1024)}});
    // A JoinOrCreateRoom just within the values a message may have; its JoinedRoom adds the players.
    const std::size_t justUnder = DecodeLimits{}.maxTotalValues - 18;
    const std::vector<Case> cases = {
        {"lobby key named twice", LobbyRoom({{"PW", Value(true)}}, {"PW", "PW"}), {}, false, "lobby property \"PW\" named twice"},
        {"lobby property nested four arrays deep",
         LobbyRoom({{"PW", Value(ValueArray{Value(ValueArray{Value(ValueArray{Value(ValueArray{Value(1)})})})})}}, {"PW"}),
         {}, false, "its room list entry"},
        {"two property sets of 5000 values", LobbyRoom(), {{{"a", Bulk(5000)}}, {{"b", Bulk(5000)}}}, true,
         "JoinedRoom of the room when full"},
        {"five property sets of 15 KiB", LobbyRoom(), fiveLarge, true, "JoinedRoom of the room when full"},
        {"join-or-create just under the value limit", LobbyRoom({{"big", Bulk(justUnder)}}), {}, false,
         "JoinedRoom of the room when full"},
    };
    const auto check = [](const Case& c) {
        RoomRig rig;
        ew::LogCapture log(rig.serverLog);
        Peer& ann = rig.Connected("Ann");
        Peer& bob = rig.Connected("Bob");
        ann.client.JoinOrCreateRoom("R", c.options);
        rig.Settle();
        for (const Properties& p : c.later) {
            ann.client.SetRoomProperties(p);
            rig.Settle();
        }
        EXPECT_GT(log.Count(c.logged), 0) << c.logged;
        if (!c.created) {
            // Answered, not dropped (a join-or-create fails as a join).
            EXPECT_EQ(ann.With("create failed -3").size() + ann.With("join failed -3").size(), 1u);
            EXPECT_EQ(rig.server.RoomCount(), 0u);
            return;
        }
        // What the room now holds reaches a joiner and the lobby in a form they read.
        bob.client.JoinRoom("R");
        rig.Settle();
        ASSERT_TRUE(bob.Saw("joined R as 2 master 1 scene -1"));
        // The set that was refused is missing (the master's client has merged it already).
        EXPECT_FALSE(bob.client.Room()->customProperties.empty());
        EXPECT_LT(bob.client.Room()->customProperties.size(), ann.client.Room()->customProperties.size());
        Peer& watcher = rig.Connected("Watcher");
        watcher.client.JoinLobby(kLobby);
        rig.Settle();
        ASSERT_EQ(watcher.client.RoomList().size(), 1u);
        EXPECT_EQ(watcher.client.RoomList()[0].playerCount, 2);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST(RoomServerLimits, AnInstantiationThatWouldLeaveOverTheLimitsIsRefused) {
    RoomRig rig;
    ew::LogCapture log(rig.serverLog);
    Peer& ann = rig.Connected("Ann");
    Peer& bob = rig.Connected("Bob");
    rig.MakeRoom("R", {&ann, &bob}, LobbyRoom());
    // The Instantiate holds exactly as many values as a message may; Instantiated adds the owner.
    msg::Instantiate m;
    m.viewId = ann.client.AllocateViewId();
    m.templatePath = "Objects/Crate";
    m.data = {Bulk(DecodeLimits{}.maxTotalValues - 8)};
    ASSERT_TRUE(DecodeMessage(EncodeMessage(m)));
    ann.client.Instantiate(m);
    rig.Settle();
    EXPECT_GT(log.Count("Instantiated: clients would refuse it"), 0);
    EXPECT_EQ(rig.server.CachedEntries(kApp, "R"), 0u);
    EXPECT_TRUE(bob.With("inst ").empty());
}

TEST(RoomServerLimits, DropCountsNeverWrapIntoLoggingAgain) {
    // Starts where a 32-bit count would wrap; the log limit is long behind.
    DropCounter counter(20, (std::uint64_t{1} << 31) - 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(counter.Add(), DropCounter::Verdict::Count);
    EXPECT_EQ(counter.Count(), (std::uint64_t{1} << 31) + 2);

    DropCounter fresh(3);
    EXPECT_EQ(fresh.Add(), DropCounter::Verdict::Log);
    EXPECT_EQ(fresh.Add(), DropCounter::Verdict::Log);
    EXPECT_EQ(fresh.Add(), DropCounter::Verdict::LogAndSayTheRestAreCounted);
    EXPECT_EQ(fresh.Add(), DropCounter::Verdict::Count);
}
