#pragma once
// A room server and several devices on the loopback network, stepped together frame by frame:
// one readable test per cross-device behaviour.
#include "engine/core/Core.h"
#include "net/client/NetworkService.h"
#include "net/server/RoomServer.h"
#include "net/transport/Loopback.h"

#include <memory>
#include <string>
#include <vector>

namespace ew::testkit {

struct NetDevice {
    NetDevice(net::LoopbackNetwork& network, const std::string& name, const std::string& serverAddress);

    App app;
    LogCapture log;
    net::NetworkService& net;
};

class TestRoom {
public:
    static constexpr float kFrame = 1.f / 50.f;
    static constexpr const char* kAddress = "loop:test-room";
    static constexpr const char* kAppVersion = "1.2";

    // `devices` devices named "device0".., each with the game's procedure table.
    explicit TestRoom(int devices = 0, net::LoopbackConditions conditions = {});
    ~TestRoom();

    NetDevice& AddDevice(const std::string& name);
    NetDevice& operator[](std::size_t i) { return *m_Devices.at(i); }
    std::size_t Size() const { return m_Devices.size(); }

    // Registered on every device, present and future.
    void RegisterScene(int buildIndex, const std::string& name, SceneBuilder builder);
    void RegisterTemplate(const std::string& path, TemplateBuilder builder);

    // One frame: the network moves on, the server reads and answers, every device runs a frame.
    void Step(int frames = 1);
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }
    // Enough frames for a message to go round trip at the current delay.
    void Settle();

    // Connects every device that is not connected and settles.
    void ConnectAll(const std::string& appVersion = kAppVersion);
    // Device `first` creates the room, the others join in order. Settles after each.
    void EnterRoom(const std::string& room, const net::RoomOptions& options = {}, std::size_t first = 0);

    // The server goes down as a killed process would (every client sees its link time out) and a
    // new one comes up at the same address, knowing none of the old rooms.
    void RestartServer();

    net::RoomServer& Server() { return *m_Server; }
    net::LoopbackNetwork& Network() { return m_Network; }
    Log& ServerLog() { return m_ServerLog; }

private:
    void StartServer();

    net::LoopbackConditions m_Conditions;
    net::LoopbackNetwork m_Network;
    Log m_ServerLog{"server"};
    std::unique_ptr<net::LoopbackServerTransport> m_Transport;
    std::unique_ptr<net::LocalRoomRegistry> m_Registry;
    std::unique_ptr<net::RoomServer> m_Server;
    std::vector<std::unique_ptr<NetDevice>> m_Devices;
    struct SceneEntry { int index; std::string name; SceneBuilder builder; };
    std::vector<SceneEntry> m_Scenes;
    std::vector<std::pair<std::string, TemplateBuilder>> m_Templates;
    double m_Now = 0.0;
};

} // namespace ew::testkit
