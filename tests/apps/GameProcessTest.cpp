// The game as real programs: emberwild on its own room service, and two emberwild devices meeting
// in a room of emberwild-server over UDP on this machine.
#include "testkit/ChildProcess.h"
#include "testkit/ProcessFiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Process = ew::testkit::ChildProcess;
using ew::testkit::LocalAddressAfter;
using ew::testkit::SummaryLine;

// A folder of its own for one device's files, gone afterwards; the game makes it.
struct DataDir : ew::testkit::TempFolder {
    explicit DataDir(const std::string& name) : TempFolder(name, Start::Absent) {}
};

// The end of the summary line: the loop's counters come after every earlier key.
const std::regex kLoopKeys(R"( items=\d+ spawn=\w+ boxed=\d+ fought=\d+ killed=\d+ respawns=\d+ left=([01])$)");

// Runs the program for six seconds with a fixed seed and reads the last key of its summary line:
// left=1 means the bot went out through the pause screen.
TEST(GameProcessTest, WhenItsTimeIsUpTheBotLeavesThroughThePauseScreenAndTheSummaryComesAfter) {
    const DataDir data("leaves");
    Process game;
    ASSERT_TRUE(game.Start("emberwild", {"--headless", "--seconds", "6", "--seed", "3", "--data-dir", data.path.string()}));
    ASSERT_EQ(game.WaitExit(60.0), 0) << game.Output();
    std::smatch keys;
    // Kept in a named string because the matches in keys point into it; a temporary would be gone
    // before keys[1] is read.
    const std::string summary = SummaryLine(game.Output());
    ASSERT_TRUE(std::regex_search(summary, keys, kLoopKeys)) << game.Output();
    EXPECT_EQ(keys[1], "1") << game.Output();
    EXPECT_EQ(game.Output().find("did not leave through the pause screen"), std::string::npos) << game.Output();
}

TEST(GameProcessTest, HelpListsTheOptionsAndABadServerAddressIsRefused) {
    Process help;
    ASSERT_TRUE(help.Start("emberwild", {"--help"}));
    ASSERT_EQ(help.WaitExit(20.0), 0) << help.Output();
    // Names that must appear, not the whole set: --hour and --status-interval, used by other tests
    // here, are not looked for.
    for (const char* option : {"--server", "--room", "--nickname", "--bot", "--seconds", "--data-dir", "--seed", "--verbose",
                               "--headless", "--showcase"})
        EXPECT_NE(help.Output().find(option), std::string::npos) << option << " is not in:\n" << help.Output();

    Process bad;
    ASSERT_TRUE(bad.Start("emberwild", {"--server", "nowhere", "--headless", "--seconds", "1"}));
    // Code 2 stands for an option value that cannot be used; a run that starts and then fails to
    // enter its room ends with 1 in the tests below.
    EXPECT_EQ(bad.WaitExit(20.0), 2) << bad.Output();
    EXPECT_NE(bad.Output().find("is not HOST:PORT"), std::string::npos) << bad.Output();
}

// Starts a fresh headless program for each case and checks its exit code, the reason it prints,
// and that it never got as far as entering a room.
TEST(GameProcessTest, OptionsThatCannotWorkAreRefusedWithTheReason) {
    const DataDir data("options");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    const std::string dir = data.path.string();
    // The texts are matched as parts of the output, so a row may stop before the end of a message,
    // as the two /proc rows do before the reason. On Linux /proc/version is a file and /proc takes
    // no new folders, even from root, so those rows fail for whichever user runs the test.
    const Case cases[] = {
        {{"--seconds", "nan", "--data-dir", dir}, 2, "emberwild: --seconds takes seconds from 0.001 to 86400, not nan"},
        {{"--seconds", "0", "--data-dir", dir}, 2, "emberwild: --seconds takes seconds from 0.001 to 86400, not 0"},
        {{"--status-interval", "nan", "--data-dir", dir}, 2, "emberwild: --status-interval takes seconds from 0.1"},
        {{"--room", "", "--data-dir", dir}, 2, "emberwild: --room needs a name"},
        {{"--data-dir", "/proc/version"}, 1, "emberwild: cannot keep the device's files in '/proc/version': "},
        {{"--data-dir", "/proc/emberwild"}, 1, "emberwild: cannot keep the device's files in '/proc/emberwild': "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Process game;
        ASSERT_TRUE(game.Start("emberwild", args));
        EXPECT_EQ(game.WaitExit(20.0), c.code) << c.says << "\n" << game.Output();
        EXPECT_NE(game.Output().find(c.says), std::string::npos) << game.Output();
        EXPECT_EQ(game.Output().find("enters room"), std::string::npos) << game.Output();
    }
}

TEST(GameProcessTest, AHostThatDoesNotResolveEndsTheRunAtOnceSayingSo) {
    const DataDir data("unresolved");
    Process game;
    // No --seconds: the device must not wait for ever in the menu.
    ASSERT_TRUE(game.Start("emberwild", {"--server", "emberwild.invalid:27015", "--headless", "--data-dir",
                                         data.path.string()}));
    // The .invalid domain is reserved and never resolves, so this outcome needs no particular
    // network. The 20 seconds are the bound that catches a program still waiting.
    ASSERT_EQ(game.WaitExit(20.0), 1) << game.Output();
    EXPECT_NE(game.Output().find("emberwild: never entered room 'Island': cannot connect to emberwild.invalid:27015: "
                                 "the host name 'emberwild.invalid' does not resolve"),
              std::string::npos)
        << game.Output();
    EXPECT_EQ(game.Output().find("status:"), std::string::npos) << game.Output();
}

TEST(GameProcessTest, TheRoomsCreatorSetsTheHourOfTheIsland) {
    const DataDir data("hour");
    Process game;
    // The device is alone on its own room service, so it is the one that creates the room and its
    // --hour is the one that counts.
    ASSERT_TRUE(game.Start("emberwild", {"--headless", "--hour", "21", "--seconds", "2", "--data-dir", data.path.string()}));
    ASSERT_EQ(game.WaitExit(30.0), 0) << game.Output();
    EXPECT_NE(game.Output().find("emberwild: the island's time of day starts at hour 21"), std::string::npos)
        << game.Output();
}

TEST(GameProcessTest, OnItsOwnItHostsARoomLetsTheBotPlayAndStopsOnASignal) {
    DataDir data("solo");
    Process game;
    ASSERT_TRUE(game.Start("emberwild", {"--headless", "--room", "Solo", "--nickname", "Ann", "--status-interval", "0.5",
                                         "--seed", "3", "--data-dir", data.path.string()}));
    // The signal is sent only after a status line shows the player in the island scene, so the
    // summary checked below belongs to a run that really entered its room.
    ASSERT_TRUE(game.WaitFor("status: room=Solo players=1 scene=Island position=(", 30.0)) << game.Output();
    // The default action of SIGTERM would kill the process with no summary and no exit code of 0,
    // so the checks below also show that the program handles the signal itself.
    game.Signal(SIGTERM);
    ASSERT_EQ(game.WaitExit(30.0), 0) << game.Output();
    // The text ends at "frames=" because the number of frames differs from run to run, while a
    // room with one player always has zero others.
    EXPECT_NE(game.Output().find("summary: room=Solo others_seen=0 others_moved=0 frames="), std::string::npos)
        << game.Output();
    EXPECT_EQ(game.Output().find("never entered"), std::string::npos) << game.Output();
    // Stopped, it just goes: not through the pause screen.
    std::smatch keys;
    const std::string summary = SummaryLine(game.Output());
    ASSERT_TRUE(std::regex_search(summary, keys, kLoopKeys)) << game.Output();
    EXPECT_EQ(keys[1], "0") << game.Output();
}

TEST(GameProcessTest, ADeviceThatNeverEntersItsRoomSaysWhyAndFails) {
    DataDir data("unreachable");
    Process game;
    // Nothing listens on port 1.
    ASSERT_TRUE(game.Start("emberwild", {"--server", "127.0.0.1:1", "--headless", "--seconds", "3", "--data-dir",
                                         data.path.string()}));
    ASSERT_EQ(game.WaitExit(30.0), 1) << game.Output();
    const std::string& text = game.Output();
    // The reason after the colon is left open here; the test only needs the line to be there and
    // to come first.
    const auto never = text.find("emberwild: never entered room 'Island': ");
    ASSERT_NE(never, std::string::npos) << text;
    const auto summary = text.find("summary: room=Island others_seen=0 others_moved=0 frames=");
    ASSERT_NE(summary, std::string::npos) << text;
    // Both are offsets into the same output, so the smaller one was printed earlier: the reason
    // comes before the summary, which is printed even by a failed run.
    EXPECT_LT(never, summary) << text;
}

TEST(GameProcessTest, TheDefaultDataFolderStaysInsideTheGamesFolderWhateverTheNickname) {
    const DataDir home("xdg");
    // With no --data-dir the game picks its default folder under XDG_DATA_HOME. The variable is
    // set in this process for the child to inherit, and a temporary folder keeps the run out of
    // the user's own files.
    ASSERT_EQ(::setenv("XDG_DATA_HOME", home.path.c_str(), 1), 0);
    Process game;
    ASSERT_TRUE(game.Start("emberwild", {"--headless", "--nickname", "../../escaped", "--seconds", "1"}));
    ASSERT_EQ(game.WaitExit(30.0), 0) << game.Output();
    ::unsetenv("XDG_DATA_HOME");
    // The nickname shown to others is the one typed.
    EXPECT_NE(game.Output().find("emberwild: '../../escaped' enters room 'Island'"), std::string::npos) << game.Output();
    // Each of the six bytes of "../../" became an underscore, which leaves one folder directly
    // below "emberwild".
    EXPECT_TRUE(fs::is_directory(home.path / "emberwild" / "______escaped")) << game.Output();
    // Used as typed, the nickname would climb from "emberwild" past the temporary folder and land
    // beside it, which the next check covers; this one covers a climb of a single level.
    EXPECT_FALSE(fs::exists(home.path / "escaped"));
    EXPECT_FALSE(fs::exists(home.path.parent_path() / "escaped"));
}

// Starts a server, reads back the addresses it chose, sends two bots into one room and stops both
// once each has seen the other move, then checks exit codes, summaries and the server's own
// output.
TEST(GameProcessTest, TwoDevicesOverUdpSeeEachOtherMoveInTheSameRoom) {
    Process server;
    // Port 0 lets the system pick a free port, so test runs side by side do not collide. The real
    // address is known only from the server's output, so the wait must come before it is read.
    ASSERT_TRUE(server.Start("emberwild-server", {"--bind", "127.0.0.1", "--port", "0"}));
    ASSERT_TRUE(server.WaitFor("Listening on 127.0.0.1:", 10.0)) << server.Output();
    const std::string address = LocalAddressAfter(server, "Listening on 127.0.0.1:");
    // The bots go through the menu, which logs in to the server's backend first.
    const std::string backendAt = "Game backend on http://127.0.0.1:";
    ASSERT_TRUE(server.WaitFor(backendAt, 10.0)) << server.Output();
    const std::string backend = LocalAddressAfter(server, backendAt);

    DataDir dataA("udp-a"), dataB("udp-b");
    Process a, b;
    const auto args = [&](const std::string& nickname, const DataDir& data, const std::string& seed) {
        return std::vector<std::string>{"--server", address, "--backend", backend, "--room", "Meadow", "--nickname",
                                        nickname,  "--bot",  "--seconds", "60",     "--headless",
                                        "--seed",  seed,     "--data-dir", data.path.string()};
    };
    // The same seed: it drives the bots, it does not make the two devices one player.
    ASSERT_TRUE(a.Start("emberwild", args("Ann", dataA, "7")));
    ASSERT_TRUE(b.Start("emberwild", args("Bob", dataB, "7")));
    // Done as soon as each has seen the other move; --seconds only bounds a run that goes wrong.
    EXPECT_TRUE(a.WaitFor("emberwild: saw 1 other player move", 50.0)) << a.Output();
    // A failed wait does not end the test, so both devices are still signalled and their summaries
    // still checked.
    EXPECT_TRUE(b.WaitFor("emberwild: saw 1 other player move", 50.0)) << b.Output();
    a.Signal(SIGTERM);
    b.Signal(SIGTERM);
    // Both signals go out before the first wait, so the devices shut down side by side. An empty
    // result never equals 0 and so fails the checks below.
    const std::optional<int> codeA = a.WaitExit(20.0), codeB = b.WaitExit(20.0);
    EXPECT_EQ(codeA, 0) << a.Output();
    EXPECT_EQ(codeB, 0) << b.Output();
    for (Process* device : {&a, &b}) {
        const std::string& text = device->Output();
        const auto summary = text.find("summary: room=Meadow ");
        ASSERT_NE(summary, std::string::npos) << text;
        // The search starts at the summary's offset, so the same words printed earlier cannot
        // satisfy it.
        EXPECT_NE(text.find("others_seen=1 others_moved=1", summary), std::string::npos) << text;
    }
    EXPECT_TRUE(server.WaitFor("Player \"Bob\" joined room \"Meadow\"", 1.0)) << server.Output();
}

} // namespace
