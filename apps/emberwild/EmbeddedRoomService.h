#pragma once
// The room service inside the game's own process, for playing without a server: a room server on
// the in-process network, moved on by the device at the start of every frame (so any loop that
// steps the device, headless or windowed, keeps it running).
#include "engine/core/App.h"
#include "net/server/RoomServer.h"
#include "net/transport/Loopback.h"

#include <memory>

namespace ew::apps {

class EmbeddedRoomService {
public:
    static constexpr const char* kAddress = "loop:emberwild";

    explicit EmbeddedRoomService(bool consoleLog);
    ~EmbeddedRoomService();

    // A client transport that reaches this server at kAddress.
    std::unique_ptr<net::ClientTransport> CreateClient();
    // Reads what clients sent and answers; `seconds` since the last call.
    void Step(double seconds);
    net::RoomServer& Server() { return *m_Server; }

private:
    Log m_Log{"server"};
    net::LoopbackNetwork m_Network;
    std::unique_ptr<net::LoopbackServerTransport> m_Transport;
    net::LocalRoomRegistry m_Registry;
    std::unique_ptr<net::RoomServer> m_Server;
    double m_Now = 0.0;
};

// Steps the embedded service at the start of each of the device's frames. The service itself
// lives outside the device, so the device's client can be torn down while it still exists.
class EmbeddedRoomStepper final : public AppService {
public:
    EmbeddedRoomStepper(App& app, EmbeddedRoomService& service) : m_App(app), m_Service(service) {}
    ServiceStage Stage() const override { return ServiceStage::LocalServer; }
    void OnFrameBegin() override { m_Service.Step(m_App.Time().UnscaledDeltaTime()); }

private:
    App& m_App;
    EmbeddedRoomService& m_Service;
};

} // namespace ew::apps
