// Starts the real emberwild-server on 127.0.0.1 and talks to it over UDP.
#include "net/client/RoomClient.h"
#include "net/transport/Enet.h"

#include "testkit/ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace ew::net;

namespace {

// The real server, started from the test's own build folder.
class ServerProcess : public ew::testkit::ChildProcess {
public:
    // Hides the base Start and fixes the program name, so the tests pass arguments alone.
    bool Start(std::vector<std::string> args) { return ChildProcess::Start("emberwild-server", std::move(args)); }
};

struct ProcessPlayer : RoomClientListener {
    // The client is built from the log and the transport. Both are declared before it, so they
    // exist when it is constructed and outlive it on destruction.
    explicit ProcessPlayer(const std::string& name) : log(name), client(log, transport) {
        log.SetConsole(false);
        client.SetListener(this);
        client.SetNickname(name);
        client.SetUserId("id-" + name);
    }
    void OnConnectedToMaster() override { connected = true; }
    void OnJoinedRoom() override { joined = true; }
    void OnPlayerLeftRoom(const PlayerInfo&) override { ++left; }
    void OnInstantiated(const msg::Instantiated& m) override { instantiated.push_back(m.viewId); }
    // Name and arguments are joined into one string, for example DisplayMessageRPC ["hello"], so a
    // test can compare name, values and order in one step.
    void OnRpc(const msg::RpcCall& m) override { rpcs.push_back(m.name + " " + Value(m.args).ToString()); }
    void OnStream(const msg::StreamData&) override { ++streams; }

    ew::Log log;
    EnetClientTransport transport;
    RoomClient client;
    bool connected = false, joined = false;
    int left = 0, streams = 0;
    std::vector<std::int32_t> instantiated;
    std::vector<std::string> rpcs;
};

// Services the players in turn on this one thread, then tests the condition, until it holds or the
// time is up. Players left out of the list get no callbacks meanwhile, so tests pass both even
// when waiting for one.
bool ServiceUntil(std::vector<ProcessPlayer*> players, const std::function<bool()>& done, double seconds = 3.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (ProcessPlayer* p : players) p->client.Service();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Checks once more, so a condition that came true during the last sleep still counts.
    return done();
}

} // namespace

TEST(ServerProcess, HelpListsTheOptions) {
    ServerProcess server;
    ASSERT_TRUE(server.Start({"--help"}));
    EXPECT_TRUE(server.WaitFor("--port", 5.0)) << server.Output();
    EXPECT_NE(server.Output().find("--bind"), std::string::npos);
}

TEST(ServerProcess, RealUdpClientsPlayInARoomAndBadInputIsRefused) {
    ServerProcess server;
    ASSERT_TRUE(server.Start({"--bind", "127.0.0.1", "--port", "0", "--stats-interval", "0.5"}));
    ASSERT_TRUE(server.WaitFor("Listening on 127.0.0.1:", 5.0)) << server.Output();
    const std::string& out = server.Output();
    const auto at = out.find("Listening on 127.0.0.1:") + std::string("Listening on 127.0.0.1:").size();
    // The server was started with port 0, so the port it was given has to be taken from its
    // output.
    const int port = std::stoi(out.substr(at));
    ASSERT_GT(port, 0);
    const std::string address = "127.0.0.1:" + std::to_string(port);

    ProcessPlayer ann("Ann"), bob("Bob");
    ASSERT_TRUE(ann.client.Connect(address, "1.2"));
    ASSERT_TRUE(bob.client.Connect(address, "1.2"));
    ASSERT_TRUE(ServiceUntil({&ann, &bob}, [&] { return ann.connected && bob.connected; }));

    RoomOptions options;
    options.maxPlayers = 4;
    ann.client.CreateRoom("Udp", options);
    // Bob may ask for the room only once Ann is in it. This also fixes the numbering: Ann is actor
    // 1 and Bob actor 2, which the log check below relies on.
    ASSERT_TRUE(ServiceUntil({&ann, &bob}, [&] { return ann.joined; }));
    bob.client.JoinRoom("Udp");
    ASSERT_TRUE(ServiceUntil({&ann, &bob}, [&] { return bob.joined; }));
    EXPECT_TRUE(server.WaitFor("Player \"Bob\" joined room \"Udp\" as actor 2", 2.0));

    msg::Instantiate player;
    player.viewId = ann.client.AllocateViewId();
    player.templatePath = "Player";
    ann.client.Instantiate(player);
    ASSERT_TRUE(ServiceUntil({&ann, &bob}, [&] { return bob.instantiated.size() == 1; }));
    for (int i = 0; i < 20; ++i) {
        ann.client.SendStream(player.viewId, {Value(ew::Vector3(static_cast<float>(i), 0.f, 0.f))});
        // The condition never holds, so this is a 10 ms pause that keeps both clients serviced
        // between updates.
        ServiceUntil({&ann, &bob}, [] { return false; }, 0.01);
    }
    // Half of the twenty updates is enough, since streams travel on the unreliable channel and may
    // be lost.
    EXPECT_TRUE(ServiceUntil({&ann, &bob}, [&] { return bob.streams >= 10; }));

    // Bad input from a raw connection once greeted: junk, an oversized message, then a forged call.
    EnetSettings big;
    // 1 MiB on the client side leaves room for the 100 KiB message below, so that it is the
    // server's limit that gets tested.
    big.maxPacketBytes = 1 << 20;
    EnetClientTransport raw(big);
    struct Quiet : ClientEvents {
        bool up = false;
        void OnTransportConnected() override { up = true; }
        void OnTransportReceived(Channel, std::span<const std::uint8_t>) override {}
        void OnTransportDisconnected(DisconnectCause) override {}
    } quiet;
    ASSERT_TRUE(raw.Connect(address));
    // Nothing can be sent before the connection is up; 200 waits of 10 ms allow it about 2 s.
    for (int i = 0; i < 200 && !quiet.up; ++i) raw.Wait(quiet, 10);
    ASSERT_TRUE(quiet.up);
    raw.Send(Channel::Reliable, EncodeMessage(msg::Hello{kProtocolVersion, "1.2", "", "raw"}));
    // 0xc1 is the one byte msgpack reserves, so no message can start with it.
    const Bytes junk{0xc1, 0xff, 0x00};
    raw.Send(Channel::Reliable, junk);
    raw.Send(Channel::Reliable, Bytes(100 * 1024, 0x90));
    raw.Send(Channel::Unreliable, Bytes(9000, 0x90));
    raw.Flush();
    // Ann's view belongs to Ann, and the target Others would include her. If the server let this
    // through, it would show up in ann.rpcs.
    bob.client.SendRpc(msg::Rpc{player.viewId, "SetAimRPC", RpcTarget::Others, 0, false, {Value(true)}}); // not his
    bob.client.SendRpc(msg::Rpc{3, "DisplayMessageRPC", RpcTarget::All, 0, false, {Value("hello")}});
    EXPECT_TRUE(ServiceUntil({&ann, &bob}, [&] { return !ann.rpcs.empty(); }));
    // Keeps servicing the raw connection, because ENet sends fragments and handles
    // acknowledgements while it is serviced.
    for (int i = 0; i < 20; ++i) raw.Wait(quiet, 5);
    // Comparing the whole list shows two things: the permitted call arrived once, and Bob's
    // SetAimRPC did not.
    EXPECT_EQ(ann.rpcs, std::vector<std::string>{"DisplayMessageRPC [\"hello\"]"});
    EXPECT_TRUE(server.WaitFor("Dropped message from connection", 2.0)) << server.Output();
    EXPECT_TRUE(server.WaitFor("\"SetAimRPC\" may only come from the owner", 2.0)) << server.Output();

    bob.client.Disconnect();
    EXPECT_TRUE(ServiceUntil({&ann, &bob}, [&] { return ann.left == 1; }));
    EXPECT_TRUE(server.WaitFor("stats: connections=", 2.0));
    // SIGTERM must lead to an orderly exit with status 0, not death by the signal; the log line
    // checked next comes from that path.
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_NE(server.Output().find("Stopping on signal"), std::string::npos);
}
