#pragma once
// The room service inside the game's own process, for playing without a server: a room server on
// the in-process network, moved on by the device at the start of every frame (so any loop that
// steps the device, headless or windowed, keeps it running), and the game backend beside it. The
// room server checks every greeting's login ticket against the backend's key, as a real server
// with a backend does.
#include "engine/core/App.h"
#include "net/server/RoomServer.h"
#include "net/transport/Loopback.h"
#include "services/backend/EmbeddedBackend.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace ew::apps {

class EmbeddedRoomService {
public:
    static constexpr const char* kAddress = "loop:emberwild";

    // `backendStore`: the backend's file (its players outlive the run); none, or a file that cannot
    // be used, keeps them in memory.
    explicit EmbeddedRoomService(bool consoleLog, const std::optional<std::filesystem::path>& backendStore = {});
    ~EmbeddedRoomService();

    // A client transport that reaches this server at kAddress.
    std::unique_ptr<net::ClientTransport> CreateClient();
    // A client of the backend; none when the service has no backend. It must not outlive the service.
    std::unique_ptr<services::BackendClient> CreateBackendClient();
    // Reads what clients sent and answers; `seconds` since the last call.
    void Step(double seconds);
    net::RoomServer& Server() { return *m_Server; }

private:
    Log m_Log{"server"};
    Log m_BackendLog{"backend"};
    net::LoopbackNetwork m_Network;
    std::unique_ptr<net::LoopbackServerTransport> m_Transport;
    net::LocalRoomRegistry m_Registry;
    std::unique_ptr<net::RoomServer> m_Server;
    std::unique_ptr<services::EmbeddedBackend> m_Backend;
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
