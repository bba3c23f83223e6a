/*
 * Runs the client's half of the room protocol as a state machine fed by a transport and a message
 * queue. Service polls the transport, whose events come back into this class; decoded messages
 * wait in m_Queue until Dispatch applies them to the room, lobby and view tables and tells the
 * listener and the targets. A request such as JoinRoom returns at once, and its outcome arrives
 * later as a callback out of Service. Offline mode uses the same path: Send does nothing and the
 * request queues the answer a server would give. A redirect to another host is carried across the
 * reconnect by m_Request and m_Move.
 */
#include "net/client/RoomClient.h"
#include "engine/base/Overloaded.h"

#include "net/transport/Enet.h"

#include <fmt/format.h>

#include <algorithm>

namespace ew::net {

std::string_view ClientStateName(ClientState state) {
    switch (state) {
    case ClientState::Disconnected: return "Disconnected";
    case ClientState::Initialising: return "Initialising";
    case ClientState::Connecting: return "Connecting";
    case ClientState::Connected: return "Connected";
    case ClientState::Disconnecting: return "Disconnecting";
    }
    // Reached only by a value outside the enum; leaving out a default case lets compilers warn
    // when a new state has no name here.
    return "Unknown";
}

// The pointer leads into the players vector, so it is good only until a player is added or removed
// or the room is reset. Callers that notify afterwards copy the PlayerInfo first.
const PlayerInfo* RoomState::FindPlayer(std::int32_t actor) const {
    for (const PlayerInfo& p : players)
        if (p.actor == actor) return &p;
    return nullptr;
}

namespace {

// In the player's words; the cause's name is for the log.
std::string_view CauseText(DisconnectCause cause) {
    switch (cause) {
    case DisconnectCause::None: return "no reason given";
    case DisconnectCause::ExceptionOnConnect: return "no answer";
    case DisconnectCause::Exception: return "the network failed";
    case DisconnectCause::DisconnectByServerTimeout: return "the room service stopped answering";
    case DisconnectCause::DisconnectByClientTimeout: return "this device stopped answering";
    case DisconnectCause::DisconnectByServerLogic: return "the room service closed the connection";
    case DisconnectCause::DisconnectByClientLogic: return "this device disconnected";
    case DisconnectCause::InvalidProtocolVersion: return "the room service speaks another protocol version";
    }
    return "unknown cause";
}

} // namespace

// m_Listener points at the built-in silent listener from the start, and SetListener keeps it
// non-null, so the rest of the code calls it without a check.
RoomClient::RoomClient(ew::Log& log, ClientTransport& transport) : m_Log(log), m_Transport(transport) {
    m_Listener = &m_NoListener;
}

// Adding a target twice has no effect, so it is told once per callback. The client keeps a bare
// pointer: the target must be removed before it is destroyed.
void RoomClient::AddCallbackTarget(NetworkCallbacks& target) {
    if (std::find(m_Targets.begin(), m_Targets.end(), &target) == m_Targets.end()) m_Targets.push_back(&target);
}

void RoomClient::RemoveCallbackTarget(NetworkCallbacks& target) { std::erase(m_Targets, &target); }

// Calls fn once for the listener and once per target, so fn must not move out of what it captured.
template <typename Fn> void RoomClient::Notify(Fn&& fn) {
    fn(static_cast<NetworkCallbacks&>(*m_Listener));
    // A callback may add or remove targets; each one still registered is told once.
    const std::vector<NetworkCallbacks*> snapshot = m_Targets;
    // A target added during this round is not in the snapshot and waits for the next callback. One
    // removed by an earlier callback fails the lookup and is skipped, so its pointer is not
    // followed.
    for (NetworkCallbacks* t : snapshot)
        if (std::find(m_Targets.begin(), m_Targets.end(), t) != m_Targets.end()) fn(*t);
}

// Records and logs the reason but tells nobody. Callers do this before Notify, so a callback can
// already read Failure().
void RoomClient::Fail(std::string why) {
    m_Log.Warning("Not in a room: {}", why);
    m_Failure = std::move(why);
}

// Returns a copy, so it stays valid if a callback changes the room. An actor no longer in the list
// still gets a PlayerInfo that carries its number.
PlayerInfo RoomClient::Sender(std::int32_t actor) const {
    if (m_Room)
        if (const PlayerInfo* p = m_Room->FindPlayer(actor)) return *p;
    PlayerInfo unknown;
    unknown.actor = actor;
    return unknown;
}

// Closes the link without callbacks. Offline mode is left out because its Connected state has no
// transport connection behind it.
RoomClient::~RoomClient() {
    if (m_State != ClientState::Disconnected && !m_Offline) m_Transport.Disconnect();
}

// The local player's entry is renamed at once, without a callback. When not connected nothing is
// sent here: the name goes out with the next Hello.
void RoomClient::SetNickname(std::string nickname) {
    m_Nickname = std::move(nickname);
    if (m_Room && !m_LeavingRoom) {
        for (PlayerInfo& p : m_Room->players)
            if (p.actor == m_Room->localActor) p.nickname = m_Nickname;
    }
    if (m_State == ClientState::Connected && !m_Offline) Send(msg::SetNickname{m_Nickname});
}

void RoomClient::SetOfflineMode(bool offline) {
    if (offline == m_Offline) return;
    if (offline) {
        // Going offline over a live connection would leave it open but no longer polled, since
        // Service skips the transport while offline.
        if (m_State != ClientState::Disconnected) {
            m_Log.Warning("Offline mode can only be switched on while disconnected");
            return;
        }
        m_Offline = true;
        m_State = ClientState::Connected;
        // A Welcome in the queue makes OnConnectedToMaster come out of Service, as it does online,
        // and not from inside this call.
        m_Queue.push_back(msg::Welcome{});
        return;
    }
    // Must be read before the reset below, which would make the room look as if it had never been
    // there.
    const bool wasInRoom = m_Room.has_value();
    m_Offline = false;
    m_State = ClientState::Disconnected;
    m_Queue.clear();
    m_Room.reset();
    m_ViewOwners.clear();
    m_InLobby = false;
    if (wasInRoom) Notify([](NetworkCallbacks& t) { t.OnLeftRoom(); });
}

// True means only that an attempt has started; success shows as OnConnectedToMaster, failure as
// OnConnectionFailed. An address the transport rejects at once gives false and a Failure() text,
// with no callback.
bool RoomClient::Connect(const std::string& address, const std::string& appVersion) {
    if (m_State != ClientState::Disconnected || m_Offline) return false;
    m_AppVersion = appVersion;
    m_Address = address;
    m_Failure.clear();
    m_Refusal.clear();
    m_State = ClientState::Initialising;
    if (!m_Transport.Connect(address)) {
        m_State = ClientState::Disconnected;
        const std::string detail = m_Transport.LastError();
        Fail(fmt::format("cannot connect to {}: {}", address, detail.empty() ? "the address cannot be used" : detail));
        return false;
    }
    return true;
}

// Online this only starts the closing. Room, queue and callbacks are dealt with in
// OnTransportDisconnected, so Service has to keep running. Offline there is no transport event to
// wait for, and everything ends within this call.
void RoomClient::Disconnect() {
    if (m_Offline) {
        SetOfflineMode(false);
        return;
    }
    if (m_State == ClientState::Disconnected || m_State == ClientState::Disconnecting) return;
    m_State = ClientState::Disconnecting;
    // If m_Move stayed set, OnTransportDisconnected would take this closing for a step of the move
    // and connect to the next host.
    m_Move.reset(); // a move under way ends here too
    m_Request.reset();
    m_Transport.Disconnect();
}

void RoomClient::Send(const Message& message, Channel channel) {
    // Offline the message is dropped and true is still returned by the callers; those that need an
    // answer have queued it themselves.
    if (m_Offline) return;
    const Bytes bytes = EncodeMessage(message);
    m_Transport.Send(channel, bytes);
}

// ---- transport events

void RoomClient::OnTransportConnected() {
    // During a move m_State is still Connected, so the Initialising test alone would turn the new
    // connection away and no Hello would be sent.
    const bool moving = m_Move && m_Move->connecting; // stays Connected for the game
    if (m_State != ClientState::Initialising && !moving) return;
    if (!moving) m_State = ClientState::Connecting;
    // The room's host checks the same login ticket as the first one did.
    Send(msg::Hello{kProtocolVersion, m_AppVersion, m_UserId, m_Nickname, m_Ticket});
}

void RoomClient::OnTransportReceived(Channel, std::span<const std::uint8_t> bytes) {
    // Decoding happens on arrival, before the queue, so a malformed message is dropped even while
    // processing is paused and does not end the connection.
    MessageResult decoded = DecodeMessage(bytes);
    if (!decoded) {
        m_Log.Warning("Dropped malformed message from the server: {}", decoded.error);
        return;
    }
    // The server closes the connection right after a refusal: its reason must outlive the queue.
    if (const auto* refused = std::get_if<msg::Refused>(&*decoded.message)) {
        m_Refusal = refused->message.empty() ? fmt::format("refusal {}", refused->code) : refused->message;
        m_Log.Warning("The server refused the connection: {}", m_Refusal);
        return;
    }
    m_Queue.push_back(std::move(*decoded.message));
}

// Handles three closings: the old host's during a move, which leads to the new connection; the new
// host's during a move, which fails the room request; and any other, which ends the session.
void RoomClient::OnTransportDisconnected(DisconnectCause cause) {
    if (m_Move && !m_Move->connecting) {
        // The old host's connection is closed: on to the new one.
        m_Move->connecting = true;
        // Whatever the old host still had queued is discarded, so it cannot be taken for an answer
        // from the new one.
        m_Queue.clear();
        m_InLobby = false;
        m_Address = m_Move->address;
        if (!m_Transport.Connect(m_Address)) {
            const std::string detail = m_Transport.LastError();
            // Set before FailMove runs its callbacks, so that one of them may call Connect, which
            // is accepted only in the Disconnected state.
            m_State = ClientState::Disconnected;
            FailMove(fmt::format("cannot connect to the room's host {}: {}", m_Address,
                                 detail.empty() ? "the address cannot be used" : detail),
                     DisconnectCause::ExceptionOnConnect);
        }
        return;
    }
    if (m_Move) {
        m_State = ClientState::Disconnected;
        // The most specific reason wins: the host's own refusal, then the transport's error text,
        // then the general wording for the cause.
        const std::string detail = !m_Refusal.empty() ? m_Refusal : m_Transport.LastError();
        m_Refusal.clear();
        FailMove(fmt::format("cannot reach the room's host {}: {}", m_Address,
                             detail.empty() ? std::string(CauseText(cause)) : detail),
                 cause);
        return;
    }
    // The texts and callbacks below depend on how far the connection had got, so the old state is
    // kept before it is overwritten.
    const ClientState before = m_State;
    m_State = ClientState::Disconnected;
    // A room we asked to leave is lost all the same when the link goes before the server confirms.
    const bool wasInRoom = m_Room.has_value();
    if (!m_Queue.empty()) m_Log.Info("Connection closed with {} messages not yet processed", m_Queue.size());
    m_Queue.clear();
    // All session state is cleared before the first callback, so callbacks find no room and may
    // connect again.
    m_Room.reset();
    m_LeavingRoom = false;
    m_InLobby = false;
    m_ViewOwners.clear();
    m_StreamSequenceIn.clear();
    m_StreamSequenceOut.clear();
    // After Disconnect() the cause is the client's own choice, whatever the transport reports, so
    // it is not logged as a lost connection.
    if (before == ClientState::Disconnecting) cause = DisconnectCause::DisconnectByClientLogic;
    const bool asked = cause == DisconnectCause::DisconnectByClientLogic;
    const bool connecting = before == ClientState::Initialising || before == ClientState::Connecting;
    // A refusal comes first, because the closing that follows it would otherwise hide the server's
    // reason behind a general network text.
    if (!m_Refusal.empty()) Fail("refused by the room service: " + m_Refusal);
    else if (asked) m_Failure = std::string(CauseText(cause));
    else if (connecting) {
        const std::string detail = m_Transport.LastError();
        Fail(fmt::format("cannot reach the room service at {}: {}", m_Address,
                         detail.empty() ? std::string(CauseText(cause)) : detail));
    } else Fail(fmt::format("lost the connection to the room service: {}", CauseText(cause)));
    m_Refusal.clear();
    // A failed attempt is told through OnConnectionFailed alone, without OnDisconnected. The next
    // line covers an attempt that was ended by client logic, which counts as a disconnect.
    if (connecting && !asked) return Notify([&](NetworkCallbacks& t) { t.OnConnectionFailed(cause); });
    if (connecting) return Notify([&](NetworkCallbacks& t) { t.OnDisconnected(cause); });
    // The room's end is told before the connection's, and also when the room was already being
    // left.
    if (wasInRoom) Notify([](NetworkCallbacks& t) { t.OnLeftRoom(); });
    Notify([&](NetworkCallbacks& t) { t.OnDisconnected(cause); });
}

// Polling goes on while processing is paused: the connection is served and messages pile up in
// m_Queue, in order, until SetMessageProcessing(true).
void RoomClient::Service() {
    if (!m_Offline && m_State != ClientState::Disconnected) {
        m_Transport.Poll(*this);
        m_Transport.Flush();
    }
    if (m_Dispatching) return; // a callback called Service again
    m_Dispatching = true;
    // Both conditions are tested again for each message, so a callback that pauses processing, for
    // a scene load say, stops delivery right after the current message.
    while (m_Processing && !m_Queue.empty()) {
        // Taken out of the queue before it is handled, because a handler may add to the queue or
        // clear it.
        Message message = std::move(m_Queue.front());
        m_Queue.pop_front();
        Dispatch(message);
    }
    m_Dispatching = false;
    // Sends what the callbacks produced in this round, without waiting for the next Service call.
    if (!m_Offline && m_State != ClientState::Disconnected) m_Transport.Flush();
}

void RoomClient::Dispatch(Message& message) {
    // Traffic of a room we asked to leave is stale until the server confirms.
    const MsgType type = TypeOf(message);
    // Relies on the order of MsgType: a room message outside this range needs a test of its own,
    // as RoomPropertiesChanged has. The handlers below use m_Room unchecked on the strength of
    // these two tests.
    const bool roomTraffic = type >= MsgType::PlayerJoined && type <= MsgType::Event;
    if (roomTraffic && (!m_Room || m_LeavingRoom)) return;
    if (type == MsgType::RoomPropertiesChanged && (!m_Room || m_LeavingRoom)) return;

    std::visit(
        Overloaded{
            [&](msg::Welcome&) {
                // The server's greeting, not the open transport link, makes the client Connected.
                m_State = ClientState::Connected;
                if (m_Move) {
                    // Greeted by the room's host: the player never left the request.
                    const std::string token = m_Move->token;
                    m_Move.reset();
                    SendRequest(token);
                    return;
                }
                Notify([](NetworkCallbacks& t) { t.OnConnectedToMaster(); });
            },
            [&](msg::Redirect& m) { FollowRedirect(m); },
            [&](msg::LobbyJoined&) {
                m_InLobby = true;
                Notify([](NetworkCallbacks& t) { t.OnJoinedLobby(); });
            },
            [&](msg::LobbyLeft&) {
                m_InLobby = false;
                Notify([](NetworkCallbacks& t) { t.OnLeftLobby(); });
            },
            [&](msg::RoomList& m) {
                m_RoomList = std::move(m.rooms);
                Notify([&](NetworkCallbacks& t) { t.OnRoomListUpdate(m_RoomList); });
            },
            [&](msg::JoinedRoom& m) {
                // The request is answered, so a redirect that arrives later for it no longer
                // matches and is dropped.
                m_Request.reset();
                RoomState room;
                room.name = m.name;
                room.localActor = m.actor;
                room.masterActor = m.masterActor;
                room.sceneIndex = m.sceneIndex;
                room.maxPlayers = m.maxPlayers;
                room.isOpen = m.isOpen;
                room.isVisible = m.isVisible;
                room.publishUserIds = m.publishUserIds;
                room.customProperties = std::move(m.customProperties);
                room.players = std::move(m.players);
                m_Room = std::move(room);
                m_LeavingRoom = false;
                m_InLobby = false;
                // View ids and stream numbers belong to one room; left over from the last one,
                // they could block free ids or make new streams look stale.
                m_ViewOwners.clear();
                m_StreamSequenceIn.clear();
                m_StreamSequenceOut.clear();
                m_NextViewSlot = 1;
                m_Failure.clear();
                if (m.created) Notify([](NetworkCallbacks& t) { t.OnCreatedRoom(); });
                Notify([](NetworkCallbacks& t) { t.OnJoinedRoom(); });
            },
            [&](msg::OperationFailed& m) {
                // Cleared before the callbacks, since one of them may make a new request at once
                // and a later reset would wipe that out.
                m_Request.reset();
                // JoinOrCreateRoom counts as a join here, so its failure arrives as
                // OnJoinRoomFailed.
                const bool create = m.operation == Operation::CreateRoom;
                Fail(fmt::format("could not {} room '{}': {}", create ? "create" : "join", m_RequestedRoom, m.message.empty() ? fmt::format("error {}", m.code) : m.message));
                if (create) Notify([&](NetworkCallbacks& t) { t.OnCreateRoomFailed(m.code, m.message); });
                else Notify([&](NetworkCallbacks& t) { t.OnJoinRoomFailed(m.code, m.message); });
            },
            [&](msg::PlayerJoined& m) {
                m_Room->players.push_back(m.player);
                Notify([&](NetworkCallbacks& t) { t.OnPlayerEnteredRoom(m.player); });
            },
            [&](msg::PlayerLeft& m) {
                auto it = std::find_if(m_Room->players.begin(), m_Room->players.end(),
                                       [&](const PlayerInfo& p) { return p.actor == m.actor; });
                if (it == m_Room->players.end()) return;
                // Copied because erase destroys the entry, and the callbacks run after the player
                // has left the list.
                const PlayerInfo gone = *it;
                m_Room->players.erase(it);
                Notify([&](NetworkCallbacks& t) { t.OnPlayerLeftRoom(gone); });
            },
            [&](msg::MasterChanged& m) {
                // The new master is recorded even when the player list does not hold that actor;
                // in that case there is no callback.
                m_Room->masterActor = m.actor;
                if (const PlayerInfo* p = m_Room->FindPlayer(m.actor)) {
                    const PlayerInfo master = *p;
                    Notify([&](NetworkCallbacks& t) { t.OnMasterClientSwitched(master); });
                }
            },
            [&](msg::NicknameChanged& m) {
                for (PlayerInfo& p : m_Room->players)
                    if (p.actor == m.actor) {
                        p.nickname = m.nickname;
                        const PlayerInfo renamed = p;
                        Notify([&](NetworkCallbacks& t) { t.OnPlayerNicknameChanged(renamed); });
                    }
            },
            [&](msg::SceneChanged& m) {
                m_Room->sceneIndex = m.sceneIndex;
                // Scene changes, objects, RPCs and streams go to the listener alone; the other
                // targets have no callbacks for them.
                m_Listener->OnSceneChangeRequested(m.sceneIndex);
            },
            [&](msg::Instantiated& m) {
                m_ViewOwners[m.viewId] = m.owner;
                m_Listener->OnInstantiated(m);
            },
            [&](msg::Destroyed& m) {
                m_ViewOwners.erase(m.viewId);
                m_StreamSequenceIn.erase(m.viewId);
                m_Listener->OnDestroyed(m.viewId);
            },
            [&](msg::RpcCall& m) { m_Listener->OnRpc(m); },
            [&](msg::StreamData& m) {
                // The first stream message of a view is accepted whatever its number, so a device
                // that joins late can start in the middle of a sequence.
                auto [it, fresh] = m_StreamSequenceIn.try_emplace(m.viewId, m.sequence);
                if (!fresh) {
                    // Newest wins; the difference survives the counter wrapping around.
                    const auto ahead = static_cast<std::int32_t>(static_cast<std::uint32_t>(m.sequence) -
                                                                 static_cast<std::uint32_t>(it->second));
                    if (ahead <= 0) {
                        ++m_StaleStreams;
                        return;
                    }
                    it->second = m.sequence;
                }
                m_Listener->OnStream(m);
            },
            [&](msg::Event& m) {
                const PlayerInfo sender = Sender(m.sender);
                Notify([&](NetworkCallbacks& t) { t.OnEvent(m.code, m.content, sender); });
            },
            [&](msg::LeftRoom& m) {
                if (!m_Room) return;
                m_Room.reset();
                // m_LeavingRoom tells a leave this device asked for from a removal by the server,
                // so it is read before it is cleared below. Only the removal is logged as a
                // warning.
                if (!m_LeavingRoom) Fail(fmt::format("the room service took this device out of the room ({})", m.cause));
                else m_Failure = "left the room";
                m_LeavingRoom = false;
                m_ViewOwners.clear();
                Notify([](NetworkCallbacks& t) { t.OnLeftRoom(); });
            },
            [&](msg::RoomPropertiesChanged& m) {
                // The message is merged, not swapped in: named keys are overwritten in place or
                // appended, and keys it does not mention keep their values. The callback gets only
                // the changed ones.
                for (auto& [key, value] : m.properties) {
                    auto it = std::find_if(m_Room->customProperties.begin(), m_Room->customProperties.end(),
                                           [&wanted = key](const auto& kv) { return kv.first == wanted; });
                    if (it != m_Room->customProperties.end()) it->second = value;
                    else m_Room->customProperties.emplace_back(key, value);
                }
                Notify([&](NetworkCallbacks& t) { t.OnRoomPropertiesUpdate(m.properties); });
            },
            [&](auto&) { m_Log.Warning("Dropped {} from the server: not a server message", MsgTypeName(type)); },
        },
        message);
}

// ---- lobby and rooms

bool RoomClient::JoinLobby(const LobbyKey& lobby) {
    // InRoom() is already false while a leave awaits confirmation, so the lobby can be asked for
    // at that point.
    if (m_State != ClientState::Connected || InRoom()) return false;
    if (m_Offline) {
        // Offline the lobby is joined through the queue and followed by an empty room list, so
        // both callbacks arrive in the order given here.
        m_Queue.push_back(msg::LobbyJoined{lobby});
        m_Queue.push_back(msg::RoomList{});
        return true;
    }
    Send(msg::JoinLobby{lobby});
    return true;
}

bool RoomClient::LeaveLobby() {
    if (m_State != ClientState::Connected || !m_InLobby) return false;
    if (m_Offline) m_Queue.push_back(msg::LobbyLeft{});
    else Send(msg::LeaveLobby{});
    return true;
}

void RoomClient::EnterOfflineRoom(const std::string& name, const RoomOptions& options, bool created) {
    msg::JoinedRoom joined;
    joined.name = name;
    joined.created = created;
    // The sole player is both local actor and master, so IsMaster() holds and master-only calls
    // work offline.
    joined.actor = 1;
    joined.masterActor = 1;
    joined.maxPlayers = options.maxPlayers;
    joined.isOpen = options.isOpen;
    joined.isVisible = options.isVisible;
    joined.publishUserIds = options.publishUserIds;
    joined.customProperties = options.customProperties;
    joined.players.push_back(PlayerInfo{1, m_Nickname, m_UserId});
    m_Queue.push_back(std::move(joined));
}

bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options, std::optional<std::string> secret) {
    // Tests m_Room and not InRoom(): a room being left still counts until LeftRoom arrives, so a
    // new request has to wait for OnLeftRoom.
    if (m_State != ClientState::Connected || m_Room || m_Move) return false;
    m_RequestedRoom = name;
    if (m_Offline) {
        EnterOfflineRoom(name, options, true);
        return true;
    }
    // The whole request is kept, options and secret included, because a redirect makes the client
    // repeat it on another host.
    m_Request = Request{Operation::CreateRoom, name, options, std::move(secret)};
    SendRequest({});
    return true;
}

bool RoomClient::JoinRoom(const std::string& name, std::optional<std::string> secret) {
    if (m_State != ClientState::Connected || m_Room || m_Move) return false;
    m_RequestedRoom = name;
    if (m_Offline) {
        // An offline join succeeds for whatever name is given, with default options; created is
        // false, so OnCreatedRoom is not called.
        EnterOfflineRoom(name, RoomOptions{}, false);
        return true;
    }
    m_Request = Request{Operation::JoinRoom, name, RoomOptions{}, std::move(secret)};
    SendRequest({});
    return true;
}

bool RoomClient::JoinOrCreateRoom(const std::string& name, const RoomOptions& options,
                                  std::optional<std::string> secret) {
    if (m_State != ClientState::Connected || m_Room || m_Move) return false;
    m_RequestedRoom = name;
    if (m_Offline) {
        // Offline there is no existing room to find, so this counts as a creation and
        // OnCreatedRoom comes before OnJoinedRoom.
        EnterOfflineRoom(name, options, true);
        return true;
    }
    m_Request = Request{Operation::JoinOrCreateRoom, name, options, std::move(secret)};
    SendRequest({});
    return true;
}

// The token is empty on the first try and holds the redirect's token after a move. m_Request stays
// set, since the answer may be another redirect.
void RoomClient::SendRequest(const std::string& joinToken) {
    if (!m_Request) return;
    const Request& r = *m_Request;
    switch (r.operation) {
    case Operation::CreateRoom: Send(msg::CreateRoom{r.name, r.options, r.secret, joinToken}); break;
    case Operation::JoinRoom: Send(msg::JoinRoom{r.name, r.secret, joinToken}); break;
    case Operation::JoinOrCreateRoom: Send(msg::JoinOrCreateRoom{r.name, r.options, r.secret, joinToken}); break;
    }
}

void RoomClient::FollowRedirect(const msg::Redirect& redirect) {
    // Name and operation must both match the request in flight, so a late or unrelated redirect
    // cannot pull the client off its current host.
    if (!m_Request || m_Request->name != redirect.room || m_Request->operation != redirect.operation) {
        m_Log.Warning("Dropped a redirect for room {} that this device did not ask for", QuotedForLog(redirect.room));
        return;
    }
    std::string host = redirect.host;
    std::string currentHost;
    std::uint16_t currentPort = 0;
    // An empty host stands for the current one: a redirect that names just port 7001 leads to port
    // 7001 on the host already in use.
    if (host.empty() && ParseHostPort(m_Address, currentHost, currentPort)) host = currentHost;
    const bool usable = !host.empty() && host.size() <= 255 && redirect.port > 0 && redirect.port <= 65535 &&
                        !redirect.joinToken.empty();
    const bool create = redirect.operation == Operation::CreateRoom;
    // Fails the request but keeps the connection, so the client stays Connected and can ask again.
    // The request is cleared before the callbacks for that reason.
    auto refuse = [&](const std::string& why) {
        Fail(fmt::format("could not {} room '{}': {}", create ? "create" : "join", redirect.room, why));
        m_Request.reset();
        const auto code = static_cast<std::int32_t>(ErrorCode::RegistryUnavailable);
        if (create) Notify([&](NetworkCallbacks& t) { t.OnCreateRoomFailed(code, why); });
        else Notify([&](NetworkCallbacks& t) { t.OnJoinRoomFailed(code, why); });
    };
    if (!usable) return refuse(fmt::format("the service sent it on to an unusable address {}:{}",
                                           QuotedForLog(redirect.host), redirect.port));
    // Counted before the comparison: with a limit of 4, redirects one to four are followed and the
    // fifth is refused. The count lives in m_Request, so it carries over from host to host and
    // ends a loop between hosts.
    if (++m_Request->redirects > kMaxRedirects)
        return refuse(fmt::format("the service sent it on more than {} times", kMaxRedirects));
    ++m_RedirectsFollowed;
    m_Move = Move{redirect.joinToken, fmt::format("{}:{}", host, redirect.port), false};
    m_Log.Info("Room '{}' is on another host: moving to {}", redirect.room, m_Move->address);
    // m_State is deliberately left at Connected; m_Move with connecting still false is what marks
    // this closing as part of the move.
    m_Transport.Disconnect(); // its closing, on the next poll, starts the new connection
}

// Ends a move whose new connection failed. The request's failure is told first, then
// OnDisconnected, because the old connection is gone as well. Callers have already set m_State to
// Disconnected.
void RoomClient::FailMove(const std::string& why, DisconnectCause cause) {
    m_Move.reset();
    const bool create = m_Request && m_Request->operation == Operation::CreateRoom;
    const std::string room = m_Request ? m_Request->name : m_RequestedRoom;
    m_Request.reset();
    m_Queue.clear();
    m_ViewOwners.clear();
    Fail(fmt::format("could not {} room '{}': {}", create ? "create" : "join", room, why));
    // A callback may change m_Failure, as Connect does when it clears it; the copy puts the move's
    // reason back at the end.
    const std::string failure = m_Failure;
    const auto code = static_cast<std::int32_t>(ErrorCode::RegistryUnavailable);
    if (create) Notify([&](NetworkCallbacks& t) { t.OnCreateRoomFailed(code, why); });
    else Notify([&](NetworkCallbacks& t) { t.OnJoinRoomFailed(code, why); });
    Notify([&](NetworkCallbacks& t) { t.OnDisconnected(cause); });
    m_Failure = failure;
}

// The room is only marked here: InRoom() turns false and room traffic is ignored at once, but
// m_Room lives on until LeftRoom or the end of the connection.
bool RoomClient::LeaveRoom() {
    if (!InRoom()) return false;
    m_LeavingRoom = true;
    if (m_Offline) m_Queue.push_back(msg::LeftRoom{"LeaveRequest"});
    else Send(msg::LeaveRoom{});
    return true;
}

bool RoomClient::SetRoomProperties(const Properties& properties) {
    if (!InRoomOrWarn("SetRoomProperties")) return false;
    if (!m_Room->IsMaster()) {
        m_Log.Warning("Only the master client may change the room's properties");
        return false;
    }
    // The master's own copy changes at once, without a callback from here. Offline this is the
    // whole effect, as Send does nothing.
    for (const auto& [key, value] : properties) {
        auto it = std::find_if(m_Room->customProperties.begin(), m_Room->customProperties.end(),
                               [&wanted = key](const auto& kv) { return kv.first == wanted; });
        if (it != m_Room->customProperties.end()) it->second = value;
        else m_Room->customProperties.emplace_back(key, value);
    }
    Send(msg::SetRoomProperties{properties});
    return true;
}

bool RoomClient::InRoomOrWarn(std::string_view what) const {
    if (InRoom()) return true;
    m_Log.Warning("{} needs a room", what);
    return false;
}

// ---- room traffic

bool RoomClient::LoadScene(std::int32_t sceneIndex) {
    if (!InRoom()) return false;
    // Each device records the scene it loads, but only the master tells the server.
    m_Room->sceneIndex = sceneIndex;
    if (m_Room->IsMaster()) Send(msg::LoadScene{sceneIndex});
    return true;
}

// Ids come in blocks per actor, so devices can pick them without asking each other. If
// kViewIdsPerActor were 1000, actor 2 would use 2001 to 2999; slot 0 is not handed out.
std::int32_t RoomClient::AllocateViewId() {
    if (!InRoom()) return 0;
    const std::int32_t base = m_Room->localActor * kViewIdsPerActor;
    for (std::int32_t tries = 1; tries < kViewIdsPerActor; ++tries) {
        const std::int32_t slot = m_NextViewSlot;
        // The slot moves on with each try, so two calls in a row give different ids even before
        // Instantiate registers the first. After the last slot it goes back to 1, and the loop
        // visits each slot once.
        m_NextViewSlot = m_NextViewSlot + 1 >= kViewIdsPerActor ? 1 : m_NextViewSlot + 1;
        if (!m_ViewOwners.contains(base + slot)) return base + slot;
    }
    m_Log.Error("No free view id left for actor {}", m_Room->localActor);
    return 0;
}

bool RoomClient::Instantiate(const msg::Instantiate& m) {
    if (!InRoomOrWarn("Instantiate")) return false;
    // The id is marked as taken at once, without waiting for the server, so AllocateViewId will
    // not give it out again and ViewOwner knows the local actor.
    m_ViewOwners[m.viewId] = m_Room->localActor;
    Send(m);
    return true;
}

bool RoomClient::Destroy(std::int32_t viewId) {
    if (!InRoomOrWarn("Destroy")) return false;
    m_ViewOwners.erase(viewId);
    // If the id is used again, its outgoing stream numbers start over at 1.
    m_StreamSequenceOut.erase(viewId);
    Send(msg::Destroy{viewId});
    return true;
}

bool RoomClient::SendRpc(const msg::Rpc& m) {
    if (!InRoomOrWarn("RPC")) return false;
    Send(m);
    return true;
}

bool RoomClient::SendStream(std::int32_t viewId, ValueArray values) {
    if (!InRoom()) return false;
    std::int32_t& seq = m_StreamSequenceOut[viewId];
    // A new view starts from 0, so its first message carries 1. The sum is done unsigned because
    // signed overflow is undefined; the receiver's comparison copes with the wrap.
    seq = static_cast<std::int32_t>(static_cast<std::uint32_t>(seq) + 1u);
    // Unreliable messages may be lost or come out of order; the sequence number lets the receiver
    // keep the newest.
    Send(msg::Stream{viewId, seq, std::move(values)}, Channel::Unreliable);
    return true;
}

bool RoomClient::RaiseEvent(msg::RaiseEvent out) {
    if (!InRoomOrWarn("RaiseEvent")) return false;
    const std::int32_t local = m_Room->localActor;
    bool here = false;
    if (!out.targetActors.empty()) {
        // This device is taken off the list and served locally. With targets 1 and 3 and local
        // actor 1, the message goes out for 3 alone and here becomes true.
        here = std::erase(out.targetActors, local) > 0;
        // Nothing is sent once the list is empty, because an empty list means that receivers
        // decides, and the event would reach others.
        if (!out.targetActors.empty()) Send(out, out.reliable ? Channel::Reliable : Channel::Unreliable);
    } else if (out.receivers == EventReceivers::MasterClient && m_Room->IsMaster()) {
        here = true;
    } else {
        Send(out, out.reliable ? Channel::Reliable : Channel::Unreliable);
        here = out.receivers == EventReceivers::All;
    }
    // The local copy bypasses the queue: callbacks run inside this call, even while message
    // processing is paused.
    if (here) {
        const PlayerInfo sender = Sender(local);
        Notify([&](NetworkCallbacks& t) { t.OnEvent(out.code, out.content, sender); });
    }
    return true;
}

std::int32_t RoomClient::ViewOwner(std::int32_t viewId) const {
    if (!m_Room) return 0;
    // Scene views have no entry of their own; they follow the current master, so a master change
    // moves them all without touching m_ViewOwners.
    if (IsSceneView(viewId)) return m_Room->masterActor;
    auto it = m_ViewOwners.find(viewId);
    return it == m_ViewOwners.end() ? 0 : it->second;
}

} // namespace ew::net
