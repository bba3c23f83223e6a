// The game as real programs: emberwild on its own room service, and two emberwild devices meeting
// in a room of emberwild-server over UDP on this machine.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path Program(const std::string& name) { return fs::read_symlink("/proc/self/exe").parent_path() / name; }

// One child program with its output (stdout and stderr together) read as it comes.
class Process {
public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() {
        if (m_Pid > 0) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Out >= 0) close(m_Out);
    }

    bool Start(const std::string& program, std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_Pid = fork();
        if (m_Pid == 0) {
            dup2(fds[1], STDERR_FILENO);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            const std::string path = Program(program).string();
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

    // The exit code once it has ended by itself within the time; none if it is still running.
    std::optional<int> WaitExit(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (m_Pid > 0) {
            int status = 0;
            const pid_t done = waitpid(m_Pid, &status, WNOHANG);
            if (done == m_Pid) {
                m_Pid = -1;
                Output();
                m_Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() >= end) return std::nullopt;
            Output();
            pollfd p{m_Out, POLLIN, 0};
            poll(&p, 1, 20);
        }
        return m_Code;
    }

    void Signal(int signal) {
        if (m_Pid > 0) kill(m_Pid, signal);
    }

private:
    pid_t m_Pid = -1;
    int m_Out = -1;
    std::string m_Text;
    std::optional<int> m_Code;
};

// A folder of its own for one device's files, gone afterwards.
struct DataDir {
    explicit DataDir(const std::string& name)
        : path(fs::temp_directory_path() / ("emberwild-" + name + "-" + std::to_string(::getpid()))) {}
    ~DataDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

TEST(GameProcessTest, HelpListsTheOptionsAndABadServerAddressIsRefused) {
    Process help;
    ASSERT_TRUE(help.Start("emberwild", {"--help"}));
    ASSERT_EQ(help.WaitExit(20.0), 0) << help.Output();
    for (const char* option : {"--server", "--room", "--nickname", "--bot", "--seconds", "--data-dir", "--seed", "--verbose",
                               "--headless", "--showcase"})
        EXPECT_NE(help.Output().find(option), std::string::npos) << option << " is not in:\n" << help.Output();

    Process bad;
    ASSERT_TRUE(bad.Start("emberwild", {"--server", "nowhere", "--headless", "--seconds", "1"}));
    EXPECT_EQ(bad.WaitExit(20.0), 2) << bad.Output();
    EXPECT_NE(bad.Output().find("is not HOST:PORT"), std::string::npos) << bad.Output();
}

TEST(GameProcessTest, OnItsOwnItHostsARoomLetsTheBotPlayAndStopsOnASignal) {
    DataDir data("solo");
    Process game;
    ASSERT_TRUE(game.Start("emberwild", {"--headless", "--room", "Solo", "--nickname", "Ann", "--status-interval", "0.5",
                                         "--seed", "3", "--data-dir", data.path.string()}));
    ASSERT_TRUE(game.WaitFor("status: room=Solo players=1 scene=Island position=(", 30.0)) << game.Output();
    game.Signal(SIGTERM);
    ASSERT_EQ(game.WaitExit(30.0), 0) << game.Output();
    EXPECT_NE(game.Output().find("summary: room=Solo others_seen=0 others_moved=0 frames="), std::string::npos)
        << game.Output();
}

TEST(GameProcessTest, TwoDevicesOverUdpSeeEachOtherMoveInTheSameRoom) {
    Process server;
    ASSERT_TRUE(server.Start("emberwild-server", {"--bind", "127.0.0.1", "--port", "0"}));
    ASSERT_TRUE(server.WaitFor("Listening on 127.0.0.1:", 10.0)) << server.Output();
    const std::string& out = server.Output();
    const auto at = out.find("Listening on 127.0.0.1:") + std::string("Listening on 127.0.0.1:").size();
    const std::string address = "127.0.0.1:" + std::to_string(std::stoi(out.substr(at)));

    DataDir dataA("udp-a"), dataB("udp-b");
    Process a, b;
    const auto args = [&](const std::string& nickname, const DataDir& data, const std::string& seed) {
        return std::vector<std::string>{"--server", address, "--room",     "Meadow", "--nickname",
                                        nickname,  "--bot",  "--seconds", "20",     "--headless",
                                        "--seed",  seed,     "--data-dir", data.path.string()};
    };
    ASSERT_TRUE(a.Start("emberwild", args("Ann", dataA, "1")));
    ASSERT_TRUE(b.Start("emberwild", args("Bob", dataB, "2")));
    const std::optional<int> codeA = a.WaitExit(55.0), codeB = b.WaitExit(5.0);
    EXPECT_EQ(codeA, 0) << a.Output();
    EXPECT_EQ(codeB, 0) << b.Output();
    for (Process* device : {&a, &b}) {
        const std::string& text = device->Output();
        const auto summary = text.find("summary: room=Meadow ");
        ASSERT_NE(summary, std::string::npos) << text;
        EXPECT_NE(text.find("others_seen=1 others_moved=1", summary), std::string::npos) << text;
    }
    EXPECT_TRUE(server.WaitFor("Player \"Bob\" joined room \"Meadow\"", 1.0)) << server.Output();
}

} // namespace
