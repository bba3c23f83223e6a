/*
 * Runs a room server and its client devices in one process over a loopback network. Step drives
 * them all: the network advances first, then the server polls and updates, then each device runs a
 * frame, so results depend on frame counts and not on real time. Scenes and templates are kept in
 * lists as well as registered, which lets AddDevice give a late device the same set.
 */
#include "testkit/net/TestRoom.h"

#include "game/core/RemoteProcedures.h"

namespace ew::testkit {

// The members are built in declared order: app has to exist before log and net, which are made
// from it. net is a reference to the service handed to app.
NetDevice::NetDevice(net::LoopbackNetwork& network, const std::string& name, const std::string& serverAddress)
    : app(AppOptions{.name = name, .seed = 1, .consoleLog = false}), log(app.GetLog()),
      net(app.SetService(std::make_unique<net::NetworkService>(
          app, network.CreateClient(), net::NetworkSettings{.serverAddress = serverAddress}))) {
    net.SetNickname(name);
    net.SetUserId("id-" + name);
    net.SetProcedures(game::RemoteProcedureTable());
}

TestRoom::TestRoom(int devices, net::LoopbackConditions conditions)
    : m_Conditions(conditions), m_Network(conditions) {
    m_ServerLog.SetConsole(false);
    StartServer();
    for (int i = 0; i < devices; ++i) AddDevice("device" + std::to_string(i));
}

TestRoom::~TestRoom() {
    m_Devices.clear(); // devices leave before the server goes
}

void TestRoom::StartServer() {
    m_Transport = m_Network.CreateServer(kAddress);
    m_Registry = std::make_unique<net::LocalRoomRegistry>();
    m_Server = std::make_unique<net::RoomServer>(m_ServerLog, *m_Transport, *m_Registry);
    m_Server->SetProcedures(kAppVersion, game::RemoteProcedureTable());
}

void TestRoom::RestartServer() {
    // The server was built on the transport and the registry, so it goes before them. m_Now is
    // left alone, so time runs on for the new server.
    m_Server.reset();
    m_Transport.reset(); // the clients' links time out
    m_Registry.reset();
    StartServer();
}

NetDevice& TestRoom::AddDevice(const std::string& name) {
    m_Devices.push_back(std::make_unique<NetDevice>(m_Network, name, kAddress));
    NetDevice& d = *m_Devices.back();
    for (auto& s : m_Scenes) d.app.Scenes().Register(s.index, s.name, s.builder);
    for (auto& [path, builder] : m_Templates) d.app.Templates().Register(path, builder);
    return d;
}

void TestRoom::RegisterScene(int buildIndex, const std::string& name, SceneBuilder builder) {
    m_Scenes.push_back(SceneEntry{buildIndex, name, builder});
    for (auto& d : m_Devices) d->app.Scenes().Register(buildIndex, name, builder);
}

void TestRoom::RegisterTemplate(const std::string& path, TemplateBuilder builder) {
    m_Templates.emplace_back(path, builder);
    for (auto& d : m_Devices) d->app.Templates().Register(path, builder);
}

void TestRoom::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        m_Network.Advance(kFrame);
        m_Now += kFrame;
        m_Transport->Poll(*m_Server);
        m_Server->Update(m_Now);
        for (auto& d : m_Devices) d->app.Step(kFrame);
    }
}

// Four frames plus four delays' worth: a delay of 0.125 s gives 0.5 / 0.02 = 25, so 29 frames; no
// delay still gives 4.
void TestRoom::Settle() { Step(4 + static_cast<int>(m_Conditions.delay * 4 / kFrame)); }

void TestRoom::ConnectAll(const std::string& appVersion) {
    for (auto& d : m_Devices)
        if (d->net.State() == net::ClientState::Disconnected) d->net.ConnectUsingSettings(appVersion);
    Settle();
}

void TestRoom::EnterRoom(const std::string& room, const net::RoomOptions& options, std::size_t first) {
    net::RoomOptions o = options;
    // Zero is replaced in the copy, so a test that names no limit gets a room for 8.
    if (o.maxPlayers == 0) o.maxPlayers = 8;
    // The room has to exist and be settled before the others ask to join; at() throws if `first`
    // is out of range.
    m_Devices.at(first)->net.CreateRoom(room, o);
    Settle();
    for (std::size_t i = 0; i < m_Devices.size(); ++i) {
        if (i == first) continue;
        m_Devices[i]->net.JoinRoom(room);
        Settle();
    }
}

} // namespace ew::testkit
