#include "content/scenes/MenuScene.h"

#include "engine/core/Core.h"
#include "game/rooms/MultiplayerConnector.h"

namespace ew::content {
namespace {

class RoomRequest final : public AppService {
public:
    std::optional<std::string> room;
};

RoomRequest& RequestOf(App& app) {
    if (auto* request = app.Service<RoomRequest>()) return *request;
    return app.SetService(std::make_unique<RoomRequest>());
}

} // namespace

void RequestRoom(App& app, std::string roomName) { RequestOf(app).room = std::move(roomName); }

std::optional<std::string> PendingRoom(App& app) { return RequestOf(app).room; }

void RoomEntry::Start() {
    if (roomName.empty()) return;
    net::NetworkService* network = Network();
    if (!network) {
        GetLog().Warning("[RoomEntry] - No room service on this device; staying in the menu");
        return;
    }
    if (network->IsConnectedAndReady()) {
        Enter();
        return;
    }
    game::MultiplayerConnector::Instance(GetApp()).Connect();
}

void RoomEntry::OnConnectedToMaster() { Enter(); }

void RoomEntry::OnConnectionFailed(net::DisconnectCause) {
    if (roomName.empty()) return;
    GetLog().Warning("[RoomEntry] - Room '{}': {}", roomName, Network()->Failure());
}

void RoomEntry::Enter() {
    if (m_Asked || roomName.empty()) return;
    net::NetworkService* network = Network();
    if (!network || !network->IsConnectedAndReady() || network->InRoom()) return;
    m_Asked = true;
    net::RoomOptions options;
    options.maxPlayers = kRoomMaxPlayers;
    options.lobby = game::MultiplayerConnector::Lobby();
    GetLog().Info("[RoomEntry] - Entering room '{}'", roomName);
    if (!network->JoinOrCreateRoom(roomName, options))
        GetLog().Warning("[RoomEntry] - Room '{}': the request could not be sent", roomName);
}

void RoomEntry::OnCreateRoomFailed(std::int32_t code, const std::string& message) {
    GetLog().Warning("[RoomEntry] - Room '{}' could not be created ({}): {}", roomName, code, message);
}

void RoomEntry::OnJoinRoomFailed(std::int32_t code, const std::string& message) {
    GetLog().Warning("[RoomEntry] - Room '{}' could not be joined ({}): {}", roomName, code, message);
}

RoomEntry* FindRoomEntry(App& app) { return app.Scenes().ActiveScene().FindFirstComponent<RoomEntry>(); }

void BuildMenuScene(Scene& scene) {
    App& app = scene.GetApp();
    SceneObject& menu = scene.CreateObject("Menu");
    RoomEntry& entry = menu.AddComponent<RoomEntry>();
    RoomRequest& request = RequestOf(app);
    if (request.room) {
        entry.roomName = *request.room;
        request.room.reset();
    }
}

} // namespace ew::content
