#pragma once
// The client side of the room protocol, without any engine: connection states, lobby, room
// membership, view id allocation, and a message queue that can be paused (during a scene load).
// The engine's network service sits on top and turns these callbacks into scene objects.
#include "engine/base/Log.h"
#include "net/protocol/Protocol.h"
#include "net/transport/Transport.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ew::net {

enum class ClientState : std::uint8_t { Disconnected, Initialising, Connecting, Connected, Disconnecting };
std::string_view ClientStateName(ClientState state);

struct RoomState {
    std::string name;
    std::int32_t localActor = 0;
    std::int32_t masterActor = 0;
    std::int32_t sceneIndex = -1;
    std::uint8_t maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    bool publishUserIds = false;
    Properties customProperties;
    std::vector<PlayerInfo> players; // join order

    const PlayerInfo* FindPlayer(std::int32_t actor) const;
    bool IsMaster() const { return localActor == masterActor; }
};

// What a device hears about its connection, its lobby and its room: the one list of callbacks,
// for the game's components as for any other user of the client. Every method has an empty default.
class NetworkCallbacks {
public:
    virtual ~NetworkCallbacks() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnConnectionFailed(DisconnectCause) {} // never reached the server
    virtual void OnDisconnected(DisconnectCause) {}     // after a connection that had been made
    virtual void OnJoinedLobby() {}
    virtual void OnLeftLobby() {}
    virtual void OnRoomListUpdate(const std::vector<RoomListing>&) {}
    virtual void OnCreatedRoom() {}
    virtual void OnJoinedRoom() {}
    virtual void OnCreateRoomFailed(std::int32_t /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRoomFailed(std::int32_t /*code*/, const std::string& /*message*/) {}
    // The room is gone, however it went: asked for, kicked, or the connection lost.
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEnteredRoom(const PlayerInfo&) {}
    virtual void OnPlayerLeftRoom(const PlayerInfo&) {}
    virtual void OnMasterClientSwitched(const PlayerInfo&) {}
    virtual void OnPlayerNicknameChanged(const PlayerInfo&) {}
    virtual void OnRoomPropertiesUpdate(const Properties&) {}
    virtual void OnEvent(std::uint8_t /*code*/, const Value& /*content*/, const PlayerInfo& /*sender*/) {}
};

// The client's one listener also gets the room's object traffic, which the layer above turns into
// scene objects. It hears every callback before the other targets do.
class RoomClientListener : public NetworkCallbacks {
public:
    virtual void OnSceneChangeRequested(std::int32_t /*sceneIndex*/) {}
    virtual void OnInstantiated(const msg::Instantiated&) {}
    virtual void OnDestroyed(std::int32_t /*viewId*/) {}
    virtual void OnRpc(const msg::RpcCall&) {}
    virtual void OnStream(const msg::StreamData&) {}
};

class RoomClient final : private ClientEvents {
public:
    // Redirects one room request may follow before it counts as failed.
    static constexpr int kMaxRedirects = 4;

    RoomClient(ew::Log& log, ClientTransport& transport);
    ~RoomClient() override;
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    void SetListener(RoomClientListener* listener) { m_Listener = listener ? listener : &m_NoListener; }
    // Further receivers of the callbacks, told in the order they were added.
    void AddCallbackTarget(NetworkCallbacks& target);
    void RemoveCallbackTarget(NetworkCallbacks& target);

    // Why this device is not in a room: the server's refusal with its reason, a failed request, the
    // connection that could not be made or was lost. Empty in a room, and before anything failed.
    const std::string& Failure() const { return m_Failure; }

    // Settings sent with the greeting.
    void SetUserId(std::string userId) { m_UserId = std::move(userId); }
    const std::string& UserId() const { return m_UserId; }
    // The game backend's login ticket that proves the user id; sent with the next greeting.
    void SetTicket(std::string ticket) { m_Ticket = std::move(ticket); }
    const std::string& Ticket() const { return m_Ticket; }
    void SetNickname(std::string nickname); // also renames you in the room
    const std::string& Nickname() const { return m_Nickname; }

    // Offline: no server; rooms are local to this client, which is their only player and master.
    void SetOfflineMode(bool offline);
    bool OfflineMode() const { return m_Offline; }

    bool Connect(const std::string& address, const std::string& appVersion);
    void Disconnect();
    ClientState State() const { return m_State; }
    bool IsConnected() const { return m_State == ClientState::Connected; }
    const std::string& AppVersion() const { return m_AppVersion; }

    // Reads the transport and delivers what is queued, unless paused.
    void Service();
    // Paused messages wait, in order, until processing resumes.
    void SetMessageProcessing(bool running) { m_Processing = running; }
    bool MessageProcessing() const { return m_Processing; }
    std::size_t QueuedMessages() const { return m_Queue.size(); }
    // Pushes what was sent since the last service out now.
    void Flush() {
        if (!m_Offline && m_State != ClientState::Disconnected) m_Transport.Flush();
    }

    bool JoinLobby(const LobbyKey& lobby);
    bool LeaveLobby();
    bool InLobby() const { return m_InLobby; }
    const std::vector<RoomListing>& RoomList() const { return m_RoomList; }

    bool CreateRoom(const std::string& name, const RoomOptions& options, std::optional<std::string> secret = {});
    bool JoinRoom(const std::string& name, std::optional<std::string> secret = {});
    bool JoinOrCreateRoom(const std::string& name, const RoomOptions& options, std::optional<std::string> secret = {});
    bool LeaveRoom();
    bool InRoom() const { return m_Room.has_value() && !m_LeavingRoom; }
    const RoomState* Room() const { return InRoom() ? &*m_Room : nullptr; }
    std::int32_t LocalActor() const { return InRoom() ? m_Room->localActor : 0; }
    bool IsMasterClient() const { return InRoom() && m_Room->IsMaster(); }
    bool SetRoomProperties(const Properties& properties); // master only

    // Room traffic. Each returns false when not in a room (nothing is sent).
    bool LoadScene(std::int32_t sceneIndex);                  // master: the room's scene
    std::int32_t AllocateViewId();                            // 0 when not in a room
    bool Instantiate(const msg::Instantiate& m);
    bool Destroy(std::int32_t viewId);
    bool SendRpc(const msg::Rpc& m);
    bool SendStream(std::int32_t viewId, ValueArray values);
    // Receivers that include this device hear the event here at once.
    bool RaiseEvent(msg::RaiseEvent m);

    // Owner actor of a live instantiated view, the master for scene views, 0 when unknown.
    std::int32_t ViewOwner(std::int32_t viewId) const;
    std::uint64_t StaleStreamsDropped() const { return m_StaleStreams; }
    // The room service's address this client talks to now: where a redirect took it, if one did.
    const std::string& Address() const { return m_Address; }
    std::uint64_t RedirectsFollowed() const { return m_RedirectsFollowed; }

private:
    void OnTransportConnected() override;
    void OnTransportReceived(Channel channel, std::span<const std::uint8_t> bytes) override;
    void OnTransportDisconnected(DisconnectCause cause) override;

    void Dispatch(Message& message);
    // A room request the server answered with another room host: disconnect, connect there, greet
    // and ask again with the token, without a callback on the way.
    void FollowRedirect(const msg::Redirect& redirect);
    void SendRequest(const std::string& joinToken);
    void FailMove(const std::string& why, DisconnectCause cause);
    void Send(const Message& message, Channel channel = Channel::Reliable);
    bool InRoomOrWarn(std::string_view what) const;
    void EnterOfflineRoom(const std::string& name, const RoomOptions& options, bool created);
    template <typename Fn> void Notify(Fn&& fn);
    void Fail(std::string why);
    PlayerInfo Sender(std::int32_t actor) const;

    ew::Log& m_Log;
    ClientTransport& m_Transport;
    RoomClientListener* m_Listener = nullptr;
    RoomClientListener m_NoListener;
    std::vector<NetworkCallbacks*> m_Targets;
    std::string m_Address;
    std::string m_Failure;
    std::string m_Refusal; // the server's reason, until its closing of the connection arrives
    std::string m_RequestedRoom;
    // The room request in flight, repeated on the host a redirect names.
    struct Request {
        Operation operation = Operation::JoinRoom;
        std::string name;
        RoomOptions options;
        std::optional<std::string> secret;
        int redirects = 0;
    };
    std::optional<Request> m_Request;
    // Set while moving to another room host: the token to ask there with, and whether the old
    // connection has closed and the new one is on its way. The state stays Connected meanwhile:
    // to the game, the device is connected and waiting for its room.
    struct Move {
        std::string token;
        std::string address;
        bool connecting = false;
    };
    std::optional<Move> m_Move;
    std::uint64_t m_RedirectsFollowed = 0;

    ClientState m_State = ClientState::Disconnected;
    bool m_Offline = false;
    bool m_Processing = true;
    bool m_InLobby = false;
    bool m_LeavingRoom = false;
    bool m_Dispatching = false;
    std::string m_AppVersion, m_UserId, m_Nickname, m_Ticket;
    std::optional<RoomState> m_Room;
    std::vector<RoomListing> m_RoomList;
    std::deque<Message> m_Queue;
    std::unordered_map<std::int32_t, std::int32_t> m_ViewOwners; // instantiated views in the room
    std::unordered_map<std::int32_t, std::int32_t> m_StreamSequenceOut;
    std::unordered_map<std::int32_t, std::int32_t> m_StreamSequenceIn;
    std::int32_t m_NextViewSlot = 1;
    std::uint64_t m_StaleStreams = 0;
};

} // namespace ew::net
