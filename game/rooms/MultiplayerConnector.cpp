#include "game/rooms/MultiplayerConnector.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"

namespace ew::game {

namespace {

MultiplayerConnector* ConnectorOn(SceneObject* object) {
    return object ? object->GetComponent<MultiplayerConnector>() : nullptr;
}

// The surviving object first: an authored one in the active scene only counts until it has started.
SceneObject* FindConnectorObject(App& app) {
    if (SceneObject* o = app.Scenes().PersistentScene().FindObject(MultiplayerConnector::kObjectName)) return o;
    return app.Scenes().ActiveScene().FindObject(MultiplayerConnector::kObjectName);
}

} // namespace

MultiplayerConnector* MultiplayerConnector::Find(App& app) {
    SceneManager& scenes = app.Scenes();
    if (auto* c = ConnectorOn(scenes.PersistentScene().FindObject(kObjectName))) return c;
    return ConnectorOn(scenes.ActiveScene().FindObject(kObjectName));
}

void MultiplayerConnector::CreateInstance(App& app) {
    if (Find(app)) return;
    SceneObject* object = FindConnectorObject(app);
    // Made straight into the surviving scene, so a scene load before its start cannot take it.
    if (!object) object = &app.Scenes().PersistentScene().CreateObject(kObjectName);
    object->AddComponent<MultiplayerConnector>();
}

MultiplayerConnector& MultiplayerConnector::Instance(App& app) {
    CreateInstance(app);
    return *Find(app);
}

net::LobbyKey MultiplayerConnector::Lobby() { return net::LobbyKey{kLobbyName, net::LobbyType::SqlLobby}; }

bool MultiplayerConnector::IsConnected(App& app) {
    const net::NetworkService* service = app.Service<net::NetworkService>();
    return service && !service->OfflineMode() && service->State() == net::ClientState::Connected;
}

void MultiplayerConnector::Connect() {
    net::NetworkService* service = Network();
    if (!service) {
        GetLog().Warning("Couldn't connect to server");
        return;
    }
    if (service->State() != net::ClientState::Disconnected) return;
    service->SetAutomaticallySyncScene(true);
    // The lobby screen joins the game's own lobby itself.
    service->SetAutoJoinLobby(false);
    if (!service->ConnectUsingSettings(kAppVersion)) GetLog().Warning("Couldn't connect to server");
}

void MultiplayerConnector::Disconnect() {
    if (net::NetworkService* service = Network(); service && service->IsConnected()) service->Disconnect();
}

void MultiplayerConnector::Awake() {
    // An authored copy in a scene loaded again (the menu, after every room) gives way to the one
    // that survived, so callbacks are never answered twice.
    for (MultiplayerConnector* other : GetApp().Scenes().PersistentScene().FindComponents<MultiplayerConnector>(true)) {
        if (other == this || other->IsDestroyRequested()) continue;
        GetLog().Info("MultiplayerConnector: one survives already; the copy on '{}' is dropped", GetObject().Name());
        GetApp().Destroy(*this);
        return;
    }
}

void MultiplayerConnector::Start() {
    SceneManager& scenes = GetApp().Scenes();
    scenes.MarkSurvivesSceneChanges(GetObject());
    if (m_SceneListener == 0)
        m_SceneListener = scenes.AddSceneLoadedListener([this](Scene& scene) { OnSceneLoaded(scene); });
}

void MultiplayerConnector::OnDestroy() {
    if (m_SceneListener != 0) GetApp().Scenes().RemoveSceneLoadedListener(m_SceneListener);
    m_SceneListener = 0;
}

void MultiplayerConnector::OnSceneLoaded(Scene& scene) {
    GetLog().Info("MultiplayerConnector: scene '{}' loaded", scene.Name());
    // The service holds incoming messages while a synchronised load is under way; only the game resumes them.
    if (net::NetworkService* service = Network()) service->SetMessageQueueRunning(true);
    GetApp().Time().SetTimeScale(1.f);
}

void MultiplayerConnector::OnCreatedRoom() {
    const net::RoomState* room = Network()->CurrentRoom();
    GetLog().Info("MultiplayerConnector: created room '{}'", room ? room->name : std::string());
}

void MultiplayerConnector::OnJoinedRoom() {
    net::NetworkService& service = *Network();
    if (service.IsMasterClient()) {
        const net::RoomState* room = service.CurrentRoom();
        GetLog().Info("MultiplayerConnector: joined room '{}' as master client; loading the map for the room",
                      room ? room->name : std::string());
        service.LoadLevel(kMapScene);
        return;
    }
    // Scene synchronisation brings this client to the master's scene.
    GetLog().Info("MultiplayerConnector: joined room; following the master client, scene now '{}'",
                  GetApp().Scenes().ActiveSceneName());
}

void MultiplayerConnector::OnLeftRoom() {
    GetLog().Info("MultiplayerConnector: left the room; loading the menu");
    GetApp().Scenes().LoadScene(kMenuScene);
}

void MultiplayerConnector::OnConnectionFailed(net::DisconnectCause cause) {
    GetLog().Warning("MultiplayerConnector: OnConnectionFailed: {} ({})", net::DisconnectCauseName(cause),
                     Network()->Failure());
}

void MultiplayerConnector::OnDisconnected(net::DisconnectCause cause) {
    // Asking to disconnect is no failure.
    if (cause == net::DisconnectCause::DisconnectByClientLogic)
        GetLog().Info("MultiplayerConnector: OnDisconnected: {}", net::DisconnectCauseName(cause));
    else
        GetLog().Warning("MultiplayerConnector: OnDisconnected: {} ({})", net::DisconnectCauseName(cause),
                         Network()->Failure());
}

} // namespace ew::game
