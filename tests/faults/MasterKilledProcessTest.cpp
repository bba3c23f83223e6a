// The room's creator killed mid-game, as real programs: emberwild-server and three headless
// emberwild devices in one room over UDP. Once the server has given the dead one up, both others
// are back in the menu, told that the server's owner left.
#include "testkit/ChildProcess.h"
#include "testkit/ProcessFiles.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Process = ew::testkit::ChildProcess;
using Folder = ew::testkit::TempFolder;
using ew::testkit::LocalAddressAfter;

TEST(MasterKilledProcessTest, TheOthersAreBackInTheMenuWithServeroff) {
    Folder serverFiles("killed-server");
    Process server;
    // A short silence limit, so the dead creator is given up in a couple of seconds.
    ASSERT_TRUE(server.Start("emberwild-server", {"--bind", "127.0.0.1", "--port", "0", "--timeout-ms", "2000",
                                                  "--backend-db", (serverFiles.path / "backend.db").string()}));
    const std::string address = LocalAddressAfter(server, "Listening on 127.0.0.1:");
    const std::string backend = LocalAddressAfter(server, "Game backend on http://127.0.0.1:");
    ASSERT_FALSE(address.empty()) << server.Output();
    ASSERT_FALSE(backend.empty()) << server.Output();

    struct Device {
        explicit Device(const std::string& nickname) : name(nickname), data("killed-" + nickname) {}
        std::string name;
        Folder data;
        Process process;
    };
    std::vector<std::unique_ptr<Device>> devices;
    for (const char* name : {"Ann", "Bob", "Cid"}) devices.push_back(std::make_unique<Device>(name));
    const auto start = [&](Device& d, const std::string& seed) {
        return d.process.Start("emberwild", {"--server", address, "--backend", backend, "--room", "Camp", "--nickname",
                                             d.name, "--headless", "--seconds", "120", "--status-interval", "0.5",
                                             "--seed", seed, "--data-dir", d.data.path.string()});
    };
    Device& master = *devices[0];
    ASSERT_TRUE(start(master, "3"));
    ASSERT_TRUE(server.WaitFor("Room \"Camp\" created", 30.0)) << server.Output() << master.process.Output();
    ASSERT_TRUE(start(*devices[1], "4"));
    ASSERT_TRUE(start(*devices[2], "5"));
    for (std::size_t i = 1; i < devices.size(); ++i)
        ASSERT_TRUE(devices[i]->process.WaitFor("status: room=Camp players=3 scene=Island position=(", 60.0))
            << devices[i]->process.Output();

    EXPECT_EQ(master.process.Stop(SIGKILL), -1);
    EXPECT_TRUE(server.WaitFor("Player \"Ann\" left room \"Camp\"", 20.0)) << server.Output();
    for (std::size_t i = 1; i < devices.size(); ++i) {
        Process& other = devices[i]->process;
        SCOPED_TRACE(devices[i]->name);
        EXPECT_TRUE(other.WaitFor("emberwild: back in the menu with the notice serveroff\n", 30.0)) << other.Output();
        // A headless device then ends its run, a run that did play.
        EXPECT_EQ(other.WaitExit(30.0), 0) << other.Output();
        EXPECT_NE(other.Output().find("summary: room=Camp others_seen=2 "), std::string::npos) << other.Output();
    }
}

} // namespace
