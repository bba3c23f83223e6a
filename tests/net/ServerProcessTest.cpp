// Starts the real emberwild-server on 127.0.0.1 and talks to it over UDP.
#include "net/client/RoomClient.h"
#include "net/transport/Enet.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using namespace ew::net;

namespace {

std::string ServerPath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "emberwild-server").string();
}

class ServerProcess {
public:
    bool Start(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_Pid = fork();
        if (m_Pid == 0) {
            dup2(fds[1], STDERR_FILENO);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            const std::string path = ServerPath();
            std::vector<char*> argv{const_cast<char*>(path.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        m_Out = fds[0];
        fcntl(m_Out, F_SETFL, O_NONBLOCK);
        return m_Pid > 0;
    }
    ~ServerProcess() {
        if (m_Pid > 0) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Out >= 0) close(m_Out);
    }
    // Reads what the server has written so far.
    const std::string& Output() {
        char buf[4096];
        for (;;) {
            const ssize_t n = read(m_Out, buf, sizeof buf);
            if (n <= 0) break;
            m_Text.append(buf, static_cast<std::size_t>(n));
        }
        return m_Text;
    }
    bool WaitFor(const std::string& text, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (Output().find(text) != std::string::npos) return true;
            pollfd p{m_Out, POLLIN, 0};
            poll(&p, 1, 20);
        }
        return Output().find(text) != std::string::npos;
    }
    int Stop(int signal) {
        kill(m_Pid, signal);
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Pid = -1;
        Output();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_Pid = -1;
    int m_Out = -1;
    std::string m_Text;
};

struct Player : RoomClientListener {
    explicit Player(const std::string& name) : log(name), client(log, transport) {
        log.SetConsole(false);
        client.SetListener(this);
        client.SetNickname(name);
        client.SetUserId("id-" + name);
    }
    void OnConnectedToMaster() override { connected = true; }
    void OnJoinedRoom() override { joined = true; }
    void OnPlayerLeftRoom(const PlayerInfo&) override { ++left; }
    void OnInstantiated(const msg::Instantiated& m) override { instantiated.push_back(m.viewId); }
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

bool Until(std::vector<Player*> players, const std::function<bool()>& done, double seconds = 3.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (Player* p : players) p->client.Service();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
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
    const int port = std::stoi(out.substr(at));
    ASSERT_GT(port, 0);
    const std::string address = "127.0.0.1:" + std::to_string(port);

    Player ann("Ann"), bob("Bob");
    ASSERT_TRUE(ann.client.Connect(address, "1.2"));
    ASSERT_TRUE(bob.client.Connect(address, "1.2"));
    ASSERT_TRUE(Until({&ann, &bob}, [&] { return ann.connected && bob.connected; }));

    RoomOptions options;
    options.maxPlayers = 4;
    ann.client.CreateRoom("Udp", options);
    ASSERT_TRUE(Until({&ann, &bob}, [&] { return ann.joined; }));
    bob.client.JoinRoom("Udp");
    ASSERT_TRUE(Until({&ann, &bob}, [&] { return bob.joined; }));
    EXPECT_TRUE(server.WaitFor("Player \"Bob\" joined room \"Udp\" as actor 2", 2.0));

    msg::Instantiate player;
    player.viewId = ann.client.AllocateViewId();
    player.templatePath = "Player";
    ann.client.Instantiate(player);
    ASSERT_TRUE(Until({&ann, &bob}, [&] { return bob.instantiated.size() == 1; }));
    for (int i = 0; i < 20; ++i) {
        ann.client.SendStream(player.viewId, {Value(ew::Vector3(static_cast<float>(i), 0.f, 0.f))});
        Until({&ann, &bob}, [] { return false; }, 0.01);
    }
    EXPECT_TRUE(Until({&ann, &bob}, [&] { return bob.streams >= 10; }));

    // Bad input from a raw connection: junk, an oversized message, then a forged call.
    EnetSettings big;
    big.maxPacketBytes = 1 << 20;
    EnetClientTransport raw(big);
    struct Quiet : ClientEvents {
        bool up = false;
        void OnTransportConnected() override { up = true; }
        void OnTransportReceived(Channel, std::span<const std::uint8_t>) override {}
        void OnTransportDisconnected(DisconnectCause) override {}
    } quiet;
    ASSERT_TRUE(raw.Connect(address));
    for (int i = 0; i < 200 && !quiet.up; ++i) raw.Wait(quiet, 10);
    ASSERT_TRUE(quiet.up);
    const Bytes junk{0xc1, 0xff, 0x00};
    raw.Send(Channel::Reliable, junk);
    raw.Send(Channel::Reliable, Bytes(100 * 1024, 0x90));
    raw.Send(Channel::Unreliable, Bytes(9000, 0x90));
    raw.Flush();
    bob.client.SendRpc(msg::Rpc{player.viewId, "SetAimRPC", RpcTarget::Others, 0, false, {Value(true)}}); // not his
    bob.client.SendRpc(msg::Rpc{3, "DisplayMessageRPC", RpcTarget::All, 0, false, {Value("hello")}});
    EXPECT_TRUE(Until({&ann, &bob}, [&] { return !ann.rpcs.empty(); }));
    for (int i = 0; i < 20; ++i) raw.Wait(quiet, 5);
    EXPECT_EQ(ann.rpcs, std::vector<std::string>{"DisplayMessageRPC [\"hello\"]"});
    EXPECT_TRUE(server.WaitFor("Dropped message from connection", 2.0)) << server.Output();
    EXPECT_TRUE(server.WaitFor("SetAimRPC may only come from the owner", 2.0)) << server.Output();

    bob.client.Disconnect();
    EXPECT_TRUE(Until({&ann, &bob}, [&] { return ann.left == 1; }));
    EXPECT_TRUE(server.WaitFor("stats: connections=", 2.0));
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_NE(server.Output().find("Stopping on signal"), std::string::npos);
}
