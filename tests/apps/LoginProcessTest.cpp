// The game program logging in through its menu: to the backend inside its own process, and to
// the backend of an emberwild-server that checks login tickets.
#include "testkit/ChildProcess.h"
#include "testkit/ProcessFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Process = ew::testkit::ChildProcess;

using ew::testkit::LocalAddressAfter;

struct LoginFolder : ew::testkit::TempFolder {
    explicit LoginFolder(const std::string& name) : TempFolder("login-" + name) {}
};

std::string SummaryOf(Process& p) { return ew::testkit::SummaryLine(p.Output()); }

TEST(LoginProcessTest, OnItsOwnTheGameLogsInAndIsTheSamePlayerOnTheNextRun) {
    const LoginFolder data("embedded");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "second run");
        Process game;
        ASSERT_TRUE(game.Start("emberwild", {"--headless", "--seconds", "1", "--verbose", "--data-dir", data.path.string()}));
        ASSERT_EQ(game.WaitExit(30.0), 0) << game.Output();
        const std::string summary = SummaryOf(game);
        ASSERT_GE(summary.size(), 9u) << game.Output();
        // Keys added later follow it, so the value is the whole word up to the next key or the end.
        const auto login = summary.find(" login=");
        ASSERT_NE(login, std::string::npos) << summary;
        EXPECT_EQ(summary.substr(login, summary.find(' ', login + 1) - login), " login=ok") << summary;
        // The backend made the player on the first run and knew it on the second.
        EXPECT_EQ(game.Output().find("(new)") != std::string::npos, run == 0) << game.Output();
        EXPECT_NE(game.Output().find("[MenuManager] - Logged in as player"), std::string::npos) << game.Output();
    }
    EXPECT_TRUE(fs::exists(data.path / "device-id"));
}

TEST(LoginProcessTest, AgainstAServerThatChecksTicketsTheLoggedInDeviceEntersAndOneWithoutABackendIsRefused) {
    const LoginFolder data("server");
    const fs::path key = data.path / "ticket.key";
    std::ofstream(key) << std::string(64, 'a') << "\n";
    Process server;
    ASSERT_TRUE(server.Start("emberwild-server", {"--bind", "127.0.0.1", "--port", "0", "--backend-port", "0",
                                                  "--backend-db", (data.path / "backend.db").string(),
                                                  "--ticket-key-file", key.string()}));
    ASSERT_TRUE(server.WaitFor("Game backend on http://127.0.0.1:", 10.0)) << server.Output();
    const std::string room = LocalAddressAfter(server, "Listening on 127.0.0.1:");
    const std::string backend = LocalAddressAfter(server, "Game backend on http://127.0.0.1:");

    Process good, unproven;
    ASSERT_TRUE(good.Start("emberwild", {"--server", room, "--backend", backend, "--headless", "--seconds", "2",
                                         "--data-dir", (data.path / "good").string()}));
    // Nothing answers at this backend address: no login, no ticket.
    ASSERT_TRUE(unproven.Start("emberwild", {"--server", room, "--backend", "127.0.0.1:1", "--headless", "--seconds",
                                             "10", "--data-dir", (data.path / "unproven").string()}));
    ASSERT_EQ(good.WaitExit(30.0), 0) << good.Output();
    EXPECT_NE(SummaryOf(good).find(" login=ok"), std::string::npos) << good.Output();
    ASSERT_EQ(unproven.WaitExit(30.0), 1) << unproven.Output();
    EXPECT_NE(unproven.Output().find("A login ticket is required: log in to the game backend first"), std::string::npos)
        << unproven.Output();
    EXPECT_NE(SummaryOf(unproven).find(" login=Unreachable"), std::string::npos) << unproven.Output();
}

} // namespace
