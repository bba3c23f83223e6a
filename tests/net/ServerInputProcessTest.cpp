// The real emberwild-server over UDP on 127.0.0.1: bad greetings are answered with their reason,
// and a nickname cannot forge a line of the server's output.
#include "net/protocol/Protocol.h"
#include "net/transport/Enet.h"

#include "testkit/ChildProcess.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <sstream>

using namespace ew::net;

namespace {

// A raw UDP connection that writes down what it gets.
struct RawUdp : ClientEvents {
    EnetClientTransport transport;
    // Set by the connected event, which arrives from inside transport.Wait; Connect polls it to
    // know when to stop.
    bool up = false;
    std::vector<std::string> seen;

    void OnTransportConnected() override { up = true; }
    void OnTransportReceived(Channel, std::span<const std::uint8_t> bytes) override {
        MessageResult m = DecodeMessage(bytes);
        if (!m) return seen.push_back("undecodable");
        // A refusal is kept with its code and text, so the tests can compare the whole reason.
        // Other messages leave just their type name, such as "Welcome".
        if (const auto* r = std::get_if<msg::Refused>(&*m.message))
            return seen.push_back(fmt::format("Refused {} {}", r->code, r->message));
        seen.push_back(std::string(MsgTypeName(TypeOf(*m.message))));
    }
    void OnTransportDisconnected(DisconnectCause c) override { seen.push_back(std::string(DisconnectCauseName(c))); }

    // Succeeds once the connected event has arrived, not when the attempt starts. 300 waits of 10
    // ms bound it to about 3 s.
    bool Connect(const std::string& address) {
        if (!transport.Connect(address)) return false;
        for (int i = 0; i < 300 && !up; ++i) transport.Wait(*this, 10);
        return up;
    }
    // Sends and waits until `count` things were seen, 3 s at most.
    void Exchange(const Message& m, std::size_t count) {
        // The count includes what earlier exchanges left in `seen`, because the list is not
        // cleared here.
        transport.Send(Channel::Reliable, EncodeMessage(m));
        transport.Flush();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (seen.size() < count && std::chrono::steady_clock::now() < end) transport.Wait(*this, 10);
    }
};

} // namespace

TEST(ServerInputProcess, BadGreetingsAreAnsweredAndNicknamesCannotForgeLogLines) {
    ew::testkit::ChildProcess server;
    ASSERT_TRUE(server.Start("emberwild-server", {"--bind", "127.0.0.1", "--port", "0"}));
    ASSERT_TRUE(server.WaitFor("Listening on 127.0.0.1:", 5.0)) << server.Output();
    const std::string listening = "Listening on 127.0.0.1:";
    const std::string& out = server.Output();
    // Port 0 lets the system pick a free port, so the real one is read back from the server's
    // output. stoi stops at the first character after the digits.
    const std::string address = "127.0.0.1:" + std::to_string(std::stoi(out.substr(out.find(listening) + listening.size())));

    RawUdp tooLong;
    ASSERT_TRUE(tooLong.Connect(address));
    // Two events are awaited: the refusal must arrive before the disconnect, or the client would
    // never learn the reason.
    tooLong.Exchange(msg::Hello{kProtocolVersion, "1.2", "", std::string(2000, 'n')}, 2);
    EXPECT_EQ(tooLong.seen, (std::vector<std::string>{"Refused -3 Bad greeting: nickname longer than 64 bytes",
                                                      "DisconnectByServerLogic"}));

    RawUdp otherVersion;
    ASSERT_TRUE(otherVersion.Connect(address));
    otherVersion.Exchange(msg::Hello{kProtocolVersion, "1.1", "", "Old"}, 2);
    EXPECT_EQ(otherVersion.seen, (std::vector<std::string>{"Refused -4 Application version \"1.1\" is not served here",
                                                           "DisconnectByServerLogic"}));

    RawUdp forger;
    ASSERT_TRUE(forger.Connect(address));
    // The newline here is a real one. Printed raw, the rest of the nickname would start a line
    // that looks like the server's own.
    forger.Exchange(msg::Hello{kProtocolVersion, "1.2", "", "Ann\n[00:00:00.000] [server] [info] forged"}, 1);
    EXPECT_EQ(forger.seen, std::vector<std::string>{"Welcome"});
    // In the raw string, \n is a backslash and an n, so this matches the escaped form on a single
    // line.
    ASSERT_TRUE(server.WaitFor(R"("Ann\n[00:00:00.000] [server] [info] forged")", 2.0)) << server.Output();
    EXPECT_EQ(server.Stop(SIGTERM), 0);

    std::istringstream lines(server.Output());
    // rfind with position 0 can match at the start of the line alone, so the forged text may
    // appear inside a line but must not begin one.
    for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("[00:00:00.000]", 0), 0u) << line;
}
