#pragma once
// The device's room-service client: an App service that connects, keeps the room, creates and
// destroys networked objects, routes remote procedures to views, writes and reads state streams at
// a fixed rate, follows the master client's scene and tells the game through callbacks.
#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "net/client/NetworkView.h"
#include "net/client/RoomClient.h"
#include "net/protocol/RpcTable.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ew::net {

// Told when its object has been network-instantiated on this device (owner and data on the view).
class InstantiateObserver {
public:
    virtual ~InstantiateObserver() = default;
    virtual void OnNetworkInstantiate(NetworkView& view, const MessageInfo& info) = 0;
};

// A component that receives the service's callbacks while it is enabled.
class NetworkBehaviour : public Component, public NetworkCallbacks {
protected:
    void OnEnable() override;
    void OnDisable() override;
    NetworkService* Network() const;
};

struct NetworkSettings {
    std::string serverAddress = "127.0.0.1:27015";
    int sendRate = 10; // state stream updates per second
    bool automaticallySyncScene = false;
    bool autoJoinLobby = true;
};

// What a device has taken in from its rooms: procedures and stream updates that passed the checks
// and reached their views (load tools read it).
struct TrafficCounts {
    std::uint64_t rpcsReceived = 0;
    std::uint64_t streamsReceived = 0;
};

class NetworkService final : public AppService, private RoomClientListener {
public:
    NetworkService(App& app, std::unique_ptr<ClientTransport> transport, NetworkSettings settings = {});
    ~NetworkService() override;

    // ---- settings
    NetworkSettings& Settings() { return m_Settings; }
    void SetOfflineMode(bool offline);
    bool OfflineMode() const { return m_Client.OfflineMode(); }
    void SetAutomaticallySyncScene(bool on) { m_Settings.automaticallySyncScene = on; }
    bool AutomaticallySyncScene() const { return m_Settings.automaticallySyncScene; }
    void SetAutoJoinLobby(bool on) { m_Settings.autoJoinLobby = on; }
    bool AutoJoinLobby() const { return m_Settings.autoJoinLobby; }
    void SetUserId(std::string userId) { m_Client.SetUserId(std::move(userId)); }
    const std::string& UserId() const { return m_Client.UserId(); }
    void SetTicket(std::string ticket) { m_Client.SetTicket(std::move(ticket)); }
    const std::string& Ticket() const { return m_Client.Ticket(); }
    void SetNickname(std::string nickname) { m_Client.SetNickname(std::move(nickname)); }
    const std::string& Nickname() const { return m_Client.Nickname(); }
    // The game's procedures: what it sends and receives is checked against them.
    void SetProcedures(RpcTable table) { m_Procedures = std::move(table); }

    // ---- connection
    bool ConnectUsingSettings(const std::string& appVersion);
    void Disconnect() { m_Client.Disconnect(); }
    ClientState State() const { return m_Client.State(); }
    bool IsConnected() const { return m_Client.IsConnected(); }
    bool IsConnectedAndReady() const { return IsConnected() && !m_Client.OfflineMode(); }

    // ---- lobby and rooms
    bool JoinLobby(const LobbyKey& lobby = {});
    bool InLobby() const { return m_Client.InLobby(); }
    const std::vector<RoomListing>& RoomList() const { return m_Client.RoomList(); }
    bool CreateRoom(const std::string& name, const RoomOptions& options, std::optional<std::string> secret = {});
    bool JoinRoom(const std::string& name, std::optional<std::string> secret = {});
    bool JoinOrCreateRoom(const std::string& name, const RoomOptions& options, std::optional<std::string> secret = {});
    bool LeaveRoom();
    bool InRoom() const { return m_Client.InRoom(); }
    const RoomState* CurrentRoom() const { return m_Client.Room(); }
    // The local player in the room, or none.
    const PlayerInfo* LocalPlayer() const;
    const PlayerInfo* FindPlayer(std::int32_t actor) const;
    std::vector<PlayerInfo> PlayerList() const;
    bool IsMasterClient() const { return m_Client.IsMasterClient(); }
    std::int32_t LocalActor() const { return m_Client.LocalActor(); }

    // ---- scenes
    // Master: loads the scene here and has every client of the room load it (with scene
    // synchronisation on). Message processing pauses until the game resumes it after the load.
    void LoadLevel(int buildIndex);
    void SetMessageQueueRunning(bool running) { m_Client.SetMessageProcessing(running); }
    bool IsMessageQueueRunning() const { return m_Client.MessageProcessing(); }

    // ---- objects
    SceneObject* Instantiate(const std::string& templatePath, const Vector3& position, const Quaternion& rotation,
                             std::int32_t group = 0, ValueArray data = {});
    // Destroys a network-instantiated object for everybody (its owner or the master client only).
    bool Destroy(SceneObject& object);
    NetworkView* FindView(std::int32_t viewId) const;

    bool RaiseEvent(std::uint8_t code, const Value& content, bool reliable,
                    EventReceivers receivers = EventReceivers::Others, std::vector<std::int32_t> targetActors = {});

    // ---- callbacks
    void AddCallbackTarget(NetworkCallbacks& target) { m_Client.AddCallbackTarget(target); }
    void RemoveCallbackTarget(NetworkCallbacks& target) { m_Client.RemoveCallbackTarget(target); }
    // Why the device is not in a room (see RoomClient::Failure).
    const std::string& Failure() const { return m_Client.Failure(); }
    const TrafficCounts& Traffic() const { return m_Traffic; }

    // For views and tests.
    RoomClient& Client() { return m_Client; }
    App& GetApp() const { return m_App; }

    // AppService
    ServiceStage Stage() const override { return ServiceStage::Network; }
    void OnFrameBegin() override;
    void OnFrameEnd() override;

private:
    friend class NetworkView;
    void RegisterView(NetworkView& view);
    void UnregisterView(NetworkView& view);
    bool SendRpc(NetworkView& view, const std::string& name, RpcTargets target, std::int32_t targetActor,
                 ValueArray args);
    SceneObject* CreateNetworkObject(const std::string& path, const Vector3& position, const Quaternion& rotation,
                                     std::int32_t viewId, std::int32_t owner, std::int32_t group, ValueArray data);
    void DestroyInstantiatedObjects();
    void SendStreams();
    MessageInfo InfoFrom(std::int32_t actor, NetworkView* view) const;

    // What the service does before the game hears of it.
    void OnConnectedToMaster() override;
    void OnJoinedRoom() override;
    void OnLeftRoom() override;
    // RoomClientListener
    void OnSceneChangeRequested(std::int32_t sceneIndex) override;
    void OnInstantiated(const msg::Instantiated& m) override;
    void OnDestroyed(std::int32_t viewId) override;
    void OnRpc(const msg::RpcCall& m) override;
    void OnStream(const msg::StreamData& m) override;

    App& m_App;
    NetworkSettings m_Settings;
    std::unique_ptr<ClientTransport> m_Transport;
    RoomClient m_Client;
    std::optional<RpcTable> m_Procedures;
    std::unordered_map<std::int32_t, Ref<NetworkView>> m_Views;
    std::unordered_map<std::int32_t, Ref<SceneObject>> m_Roots; // network-instantiated objects by view id
    double m_NextStreamSend = 0.0;
    TrafficCounts m_Traffic;
};

} // namespace ew::net
