#include "net/server/RoomServer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ew::net {

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Walk the longer length so neither the content nor a prefix match shows in the timing.
    const std::size_t n = std::max(a.size(), b.size());
    volatile unsigned char diff = static_cast<unsigned char>(a.size() != b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff = static_cast<unsigned char>(diff | (x ^ y));
    }
    return diff == 0;
}

struct RoomServer::Connection {
    ConnectionId id = 0;
    bool greeted = false;
    std::string appVersion, userId, nickname;
    std::optional<LobbyKey> lobby;
    Room* room = nullptr;
    std::int32_t actor = 0;
    double connectedAt = 0.0;
    int drops = 0;
};

struct RoomServer::Room {
    struct Player {
        ConnectionId conn = 0;
        PlayerInfo info; // real user id
    };
    struct CacheEntry {
        std::int32_t viewId = 0;
        bool instantiation = false;
        Bytes bytes; // the message as receivers get it
    };

    std::string appVersion, name;
    RoomOptions options;
    std::optional<std::string> secret;
    std::vector<Player> players; // join order
    std::int32_t master = 0;
    std::int32_t nextActor = 1;
    std::int32_t sceneIndex = -1;
    std::unordered_map<std::int32_t, std::int32_t> viewOwners; // instantiated views
    std::vector<CacheEntry> cache;                             // in order of arrival
    bool listed = false;

    Player* FindActor(std::int32_t actor) {
        for (Player& p : players)
            if (p.info.actor == actor) return &p;
        return nullptr;
    }
    bool Protected() const { return secret && !secret->empty(); }
};

struct RoomServer::LobbyState {
    std::set<ConnectionId> members;
    bool dirty = false;
    double lastSent = -std::numeric_limits<double>::infinity();
};

namespace {
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

bool Finite(const ew::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const ew::Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
} // namespace

RoomServer::RoomServer(ew::Log& log, ServerTransport& transport, RoomRegistry& registry, ServerLimits limits)
    : m_Log(log), m_Transport(transport), m_Registry(registry), m_Limits(limits) {}

RoomServer::~RoomServer() {
    for (auto& [key, room] : m_Rooms) {
        if (room->listed) m_Registry.Withdraw(room->appVersion, room->options.lobby, room->name);
        m_Registry.Release(room->appVersion, room->name);
    }
}

void RoomServer::SetProcedures(const std::string& appVersion, RpcTable table) {
    m_Procedures[appVersion] = std::move(table);
}

ServerStats RoomServer::Stats() const {
    ServerStats s = m_Stats;
    s.connections = m_Connections.size();
    s.rooms = m_Rooms.size();
    s.players = 0;
    for (const auto& [key, room] : m_Rooms) s.players += room->players.size();
    return s;
}

std::size_t RoomServer::CachedEntries(const std::string& appVersion, const std::string& roomName) const {
    auto it = m_Rooms.find({appVersion, roomName});
    return it == m_Rooms.end() ? 0 : it->second->cache.size();
}

RoomServer::Connection* RoomServer::Find(ConnectionId id) {
    auto it = m_Connections.find(id);
    return it == m_Connections.end() ? nullptr : it->second.get();
}

RoomServer::Room* RoomServer::FindRoom(const std::string& appVersion, const std::string& name) {
    auto it = m_Rooms.find({appVersion, name});
    return it == m_Rooms.end() ? nullptr : it->second.get();
}

std::string RoomServer::Who(const Connection& c) const {
    if (c.room)
        return fmt::format("actor {} {} in room {}", c.actor, QuotedForLog(c.nickname), QuotedForLog(c.room->name));
    return fmt::format("connection {} {}", c.id, QuotedForLog(c.nickname));
}

void RoomServer::Drop(Connection& c, std::string_view why) {
    ++m_Stats.dropped;
    // A client sending junk in a loop must not fill the disk with log lines.
    ++c.drops;
    if (c.drops <= m_Limits.loggedDropsPerConnection) m_Log.Warning("Dropped message from {}: {}", Who(c), why);
    if (c.drops == m_Limits.loggedDropsPerConnection)
        m_Log.Warning("Further dropped messages from connection {} are counted, not logged", c.id);
}

// ---- sending

void RoomServer::SendBytes(ConnectionId id, Channel channel, std::span<const std::uint8_t> bytes) {
    ++m_Stats.messagesOut;
    m_Stats.bytesOut += bytes.size();
    m_Transport.Send(id, channel, bytes);
}

void RoomServer::Send(ConnectionId id, const Message& message, Channel channel) {
    const Bytes bytes = EncodeMessage(message);
    SendBytes(id, channel, bytes);
}

void RoomServer::SendToRoom(const Room& room, std::span<const std::uint8_t> bytes, ConnectionId except,
                            Channel channel) {
    m_Scratch.clear();
    for (const Room::Player& p : room.players)
        if (p.conn != except) m_Scratch.push_back(p.conn);
    if (m_Scratch.empty()) return;
    m_Stats.messagesOut += m_Scratch.size();
    m_Stats.bytesOut += bytes.size() * m_Scratch.size();
    m_Transport.Broadcast(m_Scratch, channel, bytes);
}

// ---- transport events

void RoomServer::OnConnected(ConnectionId id) {
    auto c = std::make_unique<Connection>();
    c->id = id;
    c->connectedAt = m_Now;
    m_Connections[id] = std::move(c);
}

void RoomServer::OnDisconnected(ConnectionId id, DisconnectCause cause) {
    Connection* c = Find(id);
    if (!c) return;
    if (c->room) RemoveFromRoom(*c, std::string(DisconnectCauseName(cause)), false);
    LeaveLobbyQuietly(*c);
    if (c->greeted) m_Log.Info("Client {} disconnected: {}", Who(*c), DisconnectCauseName(cause));
    m_Connections.erase(id);
}

void RoomServer::OnReceived(ConnectionId id, Channel channel, std::span<const std::uint8_t> bytes) {
    Connection* c = Find(id);
    if (!c) return;
    ++m_Stats.messagesIn;
    m_Stats.bytesIn += bytes.size();
    const std::size_t cap = channel == Channel::Reliable ? m_Limits.maxReliableBytes : m_Limits.maxStreamBytes;
    if (bytes.size() > cap) {
        DropUnreadable(*c, bytes, fmt::format("{} bytes is over the limit of {}", bytes.size(), cap));
        return;
    }
    DecodeLimits limits;
    limits.maxBytes = cap;
    MessageResult decoded = DecodeMessage(bytes, limits);
    if (!decoded) {
        DropUnreadable(*c, bytes, "malformed: " + decoded.error);
        return;
    }
    HandleMessage(*c, channel, std::move(*decoded.message));
}

// Whoever waits for an answer gets one, even when the message cannot be read: a greeting gets
// Refused, a room request OperationFailed. Anything else is only dropped.
void RoomServer::DropUnreadable(Connection& c, std::span<const std::uint8_t> bytes, const std::string& why) {
    const std::optional<MsgType> type = PeekMessageType(bytes);
    if (!c.greeted && (!type || *type == MsgType::Hello)) {
        RefuseGreeting(c, ErrorCode::BadRequest, "Bad greeting: " + why);
        return;
    }
    Drop(c, why);
    if (!c.greeted || !type) return;
    std::optional<Operation> op;
    if (*type == MsgType::CreateRoom) op = Operation::CreateRoom;
    if (*type == MsgType::JoinRoom) op = Operation::JoinRoom;
    if (*type == MsgType::JoinOrCreateRoom) op = Operation::JoinOrCreateRoom;
    if (op)
        Send(c.id, msg::OperationFailed{*op, static_cast<std::int32_t>(ErrorCode::BadRequest),
                                        fmt::format("{}: {}", ErrorMessage(ErrorCode::BadRequest), why)});
}

void RoomServer::RefuseGreeting(Connection& c, ErrorCode code, const std::string& reason) {
    m_Log.Warning("Refused connection {}: {}", c.id, reason);
    Send(c.id, msg::Refused{static_cast<std::int32_t>(code), reason});
    m_Transport.Disconnect(c.id, DisconnectCause::DisconnectByServerLogic);
    OnDisconnected(c.id, DisconnectCause::DisconnectByServerLogic);
}

void RoomServer::HandleMessage(Connection& c, Channel channel, Message&& message) {
    const MsgType type = TypeOf(message);
    if (!c.greeted && type != MsgType::Hello) {
        Drop(c, fmt::format("{} before Hello", MsgTypeName(type)));
        return;
    }
    const bool unreliableOk = type == MsgType::Stream || type == MsgType::RaiseEvent;
    if (channel == Channel::Unreliable && !unreliableOk) {
        Drop(c, fmt::format("{} on the unreliable channel", MsgTypeName(type)));
        return;
    }
    std::visit(Overloaded{
                   [&](msg::Hello& m) { OnHello(c, m); },
                   [&](msg::JoinLobby& m) { OnJoinLobby(c, m); },
                   [&](msg::LeaveLobby&) { OnLeaveLobby(c); },
                   [&](msg::CreateRoom& m) { OnEnterRoom(c, Operation::CreateRoom, m.name, &m.options, m.secret); },
                   [&](msg::JoinRoom& m) { OnEnterRoom(c, Operation::JoinRoom, m.name, nullptr, m.secret); },
                   [&](msg::JoinOrCreateRoom& m) {
                       OnEnterRoom(c, Operation::JoinOrCreateRoom, m.name, &m.options, m.secret);
                   },
                   [&](msg::LeaveRoom&) { OnLeaveRoom(c); },
                   [&](msg::SetNickname& m) { OnSetNickname(c, m); },
                   [&](msg::LoadScene& m) { OnLoadScene(c, m); },
                   [&](msg::Instantiate& m) { OnInstantiate(c, std::move(m)); },
                   [&](msg::Destroy& m) { OnDestroy(c, m); },
                   [&](msg::Rpc& m) { OnRpc(c, std::move(m)); },
                   [&](msg::Stream& m) { OnStream(c, std::move(m)); },
                   [&](msg::RaiseEvent& m) { OnRaiseEvent(c, std::move(m)); },
                   [&](msg::SetRoomProperties& m) { OnSetRoomProperties(c, m); },
                   [&](auto&) { Drop(c, fmt::format("{} is a server message", MsgTypeName(type))); },
               },
               message);
}

// ---- greeting and lobbies

void RoomServer::OnHello(Connection& c, const msg::Hello& m) {
    if (c.greeted) {
        Drop(c, "second Hello");
        return;
    }
    if (m.protocolVersion != kProtocolVersion) {
        m_Log.Warning("Refused connection {}: protocol version {}, this server speaks {}", c.id, m.protocolVersion,
                      kProtocolVersion);
        Send(c.id, msg::Refused{static_cast<std::int32_t>(DisconnectCause::InvalidProtocolVersion),
                                fmt::format("This server speaks protocol version {}", kProtocolVersion)});
        m_Transport.Disconnect(c.id, DisconnectCause::InvalidProtocolVersion);
        OnDisconnected(c.id, DisconnectCause::InvalidProtocolVersion);
        return;
    }
    const std::size_t most = m_Limits.maxNameChars;
    if (m.appVersion.empty()) return RefuseGreeting(c, ErrorCode::BadRequest, "Bad greeting: no application version");
    using Field = std::pair<std::string_view, const std::string&>;
    for (const auto& [field, text] :
         {Field{"application version", m.appVersion}, Field{"user id", m.userId}, Field{"nickname", m.nickname}})
        if (text.size() > most)
            return RefuseGreeting(c, ErrorCode::BadRequest,
                                  fmt::format("Bad greeting: {} longer than {} bytes", field, most));
    // Every procedure of a version the server has no table for would be dropped: say so at once.
    if (!m_Procedures.contains(m.appVersion))
        return RefuseGreeting(c, ErrorCode::UnknownAppVersion,
                              fmt::format("Application version {} is not served here", QuotedForLog(m.appVersion)));
    c.greeted = true;
    c.appVersion = m.appVersion;
    c.userId = m.userId;
    c.nickname = m.nickname;
    m_Log.Info("Client connected: connection {} {} (application {})", c.id, QuotedForLog(c.nickname),
               QuotedForLog(c.appVersion));
    Send(c.id, msg::Welcome{});
}

void RoomServer::LeaveLobbyQuietly(Connection& c) {
    if (!c.lobby) return;
    auto it = m_Lobbies.find({c.appVersion, *c.lobby});
    if (it != m_Lobbies.end()) {
        it->second->members.erase(c.id);
        if (it->second->members.empty()) m_Lobbies.erase(it);
    }
    c.lobby.reset();
}

void RoomServer::OnJoinLobby(Connection& c, const msg::JoinLobby& m) {
    if (c.room) {
        Drop(c, "JoinLobby while in a room");
        return;
    }
    if (m.lobby.name.size() > m_Limits.maxNameChars) {
        Drop(c, "lobby name too long");
        return;
    }
    LeaveLobbyQuietly(c);
    auto& lobby = m_Lobbies[{c.appVersion, m.lobby}];
    if (!lobby) lobby = std::make_unique<LobbyState>();
    lobby->members.insert(c.id);
    c.lobby = m.lobby;
    Send(c.id, msg::LobbyJoined{m.lobby});
    const ConnectionId one[] = {c.id};
    SendRoomList(c.appVersion, m.lobby, one);
}

void RoomServer::OnLeaveLobby(Connection& c) {
    if (!c.lobby) return;
    LeaveLobbyQuietly(c);
    Send(c.id, msg::LobbyLeft{});
}

void RoomServer::SendRoomList(const std::string& appVersion, const LobbyKey& lobby, std::span<const ConnectionId> to) {
    if (to.empty()) return;
    const Bytes bytes = EncodeMessage(msg::RoomList{m_Registry.Listings(appVersion, lobby)});
    m_Stats.messagesOut += to.size();
    m_Stats.bytesOut += bytes.size() * to.size();
    m_Transport.Broadcast(to, Channel::Reliable, bytes);
}

void RoomServer::MarkLobbyDirty(const Room& room) {
    auto it = m_Lobbies.find({room.appVersion, room.options.lobby});
    if (it != m_Lobbies.end()) it->second->dirty = true;
}

void RoomServer::PublishListing(Room& room) {
    const bool shouldList = room.options.isVisible && !room.players.empty();
    if (shouldList) {
        RoomListing listing;
        listing.name = room.name;
        listing.playerCount = static_cast<std::int32_t>(room.players.size());
        listing.maxPlayers = room.options.maxPlayers;
        listing.isOpen = room.options.isOpen;
        listing.isProtected = room.Protected();
        for (const std::string& key : room.options.lobbyProperties)
            if (const Value* v = FindProperty(room.options.customProperties, key))
                listing.lobbyProperties.emplace_back(key, *v);
        m_Registry.Publish(room.appVersion, room.options.lobby, listing);
        room.listed = true;
    } else if (room.listed) {
        m_Registry.Withdraw(room.appVersion, room.options.lobby, room.name);
        room.listed = false;
    }
    MarkLobbyDirty(room);
}

void RoomServer::Update(double now) {
    m_Now = now;
    // Connections that never greet hold a slot for nothing.
    m_Scratch.clear();
    for (const auto& [id, c] : m_Connections)
        if (!c->greeted && now - c->connectedAt > m_Limits.greetingTimeout) m_Scratch.push_back(id);
    for (ConnectionId id : m_Scratch) {
        m_Log.Warning("Closed connection {}: no greeting within {} s", id, m_Limits.greetingTimeout);
        // Also what a client hears whose Hello was too large for the transport to deliver.
        Send(id, msg::Refused{static_cast<std::int32_t>(ErrorCode::BadRequest),
                              fmt::format("No greeting within {} s", m_Limits.greetingTimeout)});
        m_Transport.Disconnect(id, DisconnectCause::DisconnectByServerLogic);
        m_Connections.erase(id);
    }
    for (auto& [key, lobby] : m_Lobbies) {
        if (!lobby->dirty || now - lobby->lastSent < m_Limits.roomListInterval) continue;
        lobby->dirty = false;
        lobby->lastSent = now;
        std::vector<ConnectionId> members(lobby->members.begin(), lobby->members.end());
        SendRoomList(key.first, key.second, members);
    }
}

// ---- rooms

bool RoomServer::ValidOptions(const Connection&, const RoomOptions& o, std::string& why) const {
    if (o.customProperties.size() > m_Limits.maxProperties || o.lobbyProperties.size() > m_Limits.maxProperties) {
        why = "too many properties";
        return false;
    }
    for (const auto& [key, value] : o.customProperties)
        if (key.empty() || key.size() > m_Limits.maxNameChars) {
            why = "bad property key";
            return false;
        }
    for (const std::string& key : o.lobbyProperties)
        if (key.empty() || key.size() > m_Limits.maxNameChars) {
            why = "bad lobby property key";
            return false;
        }
    if (o.lobby.name.size() > m_Limits.maxNameChars) {
        why = "lobby name too long";
        return false;
    }
    return true;
}

void RoomServer::OnEnterRoom(Connection& c, Operation op, const std::string& name, const RoomOptions* options,
                             const std::optional<std::string>& secret) {
    auto fail = [&](ErrorCode code, const std::string& detail = {}) {
        m_Log.Info("Refused {} of room {} for {}: {}{}", op == Operation::JoinRoom ? "join" : "creation",
                   QuotedForLog(name), Who(c), ErrorMessage(code), detail);
        Send(c.id, msg::OperationFailed{op, static_cast<std::int32_t>(code),
                                        fmt::format("{}{}", ErrorMessage(code), detail)});
    };
    if (c.room) return fail(ErrorCode::InvalidOperation, " (already in a room)");
    if (name.empty() || name.size() > m_Limits.maxNameChars)
        return fail(ErrorCode::BadRequest,
                    fmt::format(" (room name empty or longer than {} bytes)", m_Limits.maxNameChars));
    if (secret && secret->size() > m_Limits.maxSecretChars)
        return fail(ErrorCode::BadRequest, fmt::format(" (secret longer than {} bytes)", m_Limits.maxSecretChars));
    if (options) {
        std::string why;
        if (!ValidOptions(c, *options, why)) return fail(ErrorCode::BadRequest, " (" + why + ")");
    }

    Room* room = FindRoom(c.appVersion, name);
    if (op == Operation::CreateRoom && room) return fail(ErrorCode::NameTaken);
    if (room) {
        if (!room->options.isOpen) return fail(ErrorCode::RoomClosed);
        if (room->players.size() >= room->options.maxPlayers || room->nextActor > kMaxActorNumber)
            return fail(ErrorCode::RoomFull);
        // Checked on every join: a missing secret compares as empty, so it fails too.
        if (room->Protected() && !ConstantTimeEquals(*room->secret, secret.value_or(std::string())))
            return fail(ErrorCode::WrongPassword);
        if (!c.userId.empty())
            for (const Room::Player& p : room->players)
                if (p.info.userId == c.userId) return fail(ErrorCode::UserIdInRoom);
        EnterRoom(c, *room, false);
        return;
    }
    if (op == Operation::JoinRoom) return fail(ErrorCode::NoSuchRoom);
    room = CreateRoom(c, name, *options, secret);
    if (!room) return fail(ErrorCode::NameTaken);
    EnterRoom(c, *room, true);
}

RoomServer::Room* RoomServer::CreateRoom(Connection& c, const std::string& name, const RoomOptions& options,
                                         const std::optional<std::string>& secret) {
    if (!m_Registry.Claim(c.appVersion, name)) return nullptr;
    auto room = std::make_unique<Room>();
    room->appVersion = c.appVersion;
    room->name = name;
    room->options = options;
    if (room->options.maxPlayers == 0 || room->options.maxPlayers > m_Limits.maxPlayersCap)
        room->options.maxPlayers = m_Limits.maxPlayersCap;
    room->secret = secret;
    Room* raw = room.get();
    m_Rooms[{c.appVersion, name}] = std::move(room);
    m_Log.Info("Room {} created by {} (application {}, {} players at most{})", QuotedForLog(name), Who(c),
               QuotedForLog(c.appVersion), raw->options.maxPlayers, raw->Protected() ? ", protected" : "");
    return raw;
}

void RoomServer::EnterRoom(Connection& c, Room& room, bool created) {
    LeaveLobbyQuietly(c); // a room member gets no room lists
    const std::int32_t actor = room.nextActor++;
    PlayerInfo info{actor, c.nickname, c.userId};
    room.players.push_back(Room::Player{c.id, info});
    if (created) room.master = actor;
    c.room = &room;
    c.actor = actor;

    msg::JoinedRoom joined;
    joined.name = room.name;
    joined.created = created;
    joined.actor = actor;
    joined.masterActor = room.master;
    joined.sceneIndex = room.sceneIndex;
    joined.maxPlayers = room.options.maxPlayers;
    joined.isOpen = room.options.isOpen;
    joined.isVisible = room.options.isVisible;
    joined.publishUserIds = room.options.publishUserIds;
    joined.customProperties = room.options.customProperties;
    for (const Room::Player& p : room.players) {
        PlayerInfo shown = p.info;
        if (!room.options.publishUserIds && p.info.actor != actor) shown.userId.clear();
        joined.players.push_back(std::move(shown));
    }
    Send(c.id, joined);
    // Everything a player who was here from the start would have seen, in order.
    for (const Room::CacheEntry& entry : room.cache) SendBytes(c.id, Channel::Reliable, entry.bytes);

    PlayerInfo shown = info;
    if (!room.options.publishUserIds) shown.userId.clear();
    SendToRoom(room, EncodeMessage(msg::PlayerJoined{shown}), c.id);
    PublishListing(room);
    m_Log.Info("Player {} joined room {} as actor {} ({}/{})", QuotedForLog(c.nickname), QuotedForLog(room.name),
               actor, room.players.size(), room.options.maxPlayers);
}

void RoomServer::DestroyView(Room& room, std::int32_t viewId, ConnectionId except) {
    room.viewOwners.erase(viewId);
    std::erase_if(room.cache, [&](const Room::CacheEntry& e) { return e.viewId == viewId; });
    SendToRoom(room, EncodeMessage(msg::Destroyed{viewId}), except);
}

void RoomServer::RemoveFromRoom(Connection& c, const std::string& cause, bool tellLeaver) {
    Room& room = *c.room;
    const std::int32_t actor = c.actor;
    const std::string roomName = room.name;

    // The leaver's objects go for everybody, in the order they were made.
    std::vector<std::int32_t> owned;
    for (const Room::CacheEntry& e : room.cache)
        if (e.instantiation && ViewOwnerActor(e.viewId) == actor) owned.push_back(e.viewId);
    for (std::int32_t viewId : owned) DestroyView(room, viewId, c.id);

    std::erase_if(room.players, [&](const Room::Player& p) { return p.conn == c.id; });
    c.room = nullptr;
    c.actor = 0;
    if (tellLeaver) Send(c.id, msg::LeftRoom{cause});
    m_Log.Info("Player {} left room {} ({}, {}/{})", QuotedForLog(c.nickname), QuotedForLog(roomName), cause,
               room.players.size(), room.options.maxPlayers);

    if (room.players.empty()) {
        if (room.listed) m_Registry.Withdraw(room.appVersion, room.options.lobby, room.name);
        MarkLobbyDirty(room);
        m_Registry.Release(room.appVersion, room.name);
        m_Log.Info("Room {} closed", QuotedForLog(roomName));
        m_Rooms.erase({room.appVersion, roomName});
        return;
    }
    SendToRoom(room, EncodeMessage(msg::PlayerLeft{actor}), 0);
    if (room.master == actor) {
        room.master = room.players.front().info.actor;
        SendToRoom(room, EncodeMessage(msg::MasterChanged{room.master}), 0);
        m_Log.Info("Room {}: master client is now actor {}", QuotedForLog(roomName), room.master);
    }
    PublishListing(room);
}

void RoomServer::OnLeaveRoom(Connection& c) {
    if (!c.room) return;
    RemoveFromRoom(c, "LeaveRequest", true);
}

void RoomServer::OnSetNickname(Connection& c, const msg::SetNickname& m) {
    if (m.nickname.size() > m_Limits.maxNameChars) {
        Drop(c, "nickname too long");
        return;
    }
    c.nickname = m.nickname;
    if (!c.room) return;
    if (Room::Player* p = c.room->FindActor(c.actor)) p->info.nickname = m.nickname;
    SendToRoom(*c.room, EncodeMessage(msg::NicknameChanged{c.actor, m.nickname}), c.id);
}

void RoomServer::OnSetRoomProperties(Connection& c, const msg::SetRoomProperties& m) {
    if (!c.room) return Drop(c, "SetRoomProperties outside a room");
    Room& room = *c.room;
    if (room.master != c.actor) return Drop(c, "SetRoomProperties from a client that is not the master");
    Properties merged = room.options.customProperties;
    for (const auto& [key, value] : m.properties) {
        if (key.empty() || key.size() > m_Limits.maxNameChars) return Drop(c, "bad property key");
        auto it = std::find_if(merged.begin(), merged.end(), [&wanted = key](const auto& kv) { return kv.first == wanted; });
        if (it != merged.end()) it->second = value;
        else merged.emplace_back(key, value);
    }
    if (merged.size() > m_Limits.maxProperties) return Drop(c, "too many properties");
    room.options.customProperties = std::move(merged);
    SendToRoom(room, EncodeMessage(msg::RoomPropertiesChanged{m.properties}), c.id);
    PublishListing(room);
}

void RoomServer::OnLoadScene(Connection& c, const msg::LoadScene& m) {
    if (!c.room) return Drop(c, "LoadScene outside a room");
    if (c.room->master != c.actor) return Drop(c, "LoadScene from a client that is not the master");
    if (m.sceneIndex < 0) return Drop(c, "negative scene index");
    c.room->sceneIndex = m.sceneIndex;
    SendToRoom(*c.room, EncodeMessage(msg::SceneChanged{m.sceneIndex}), c.id);
}

// ---- objects

std::int32_t RoomServer::Controller(const Room& room, std::int32_t viewId) const {
    if (IsSceneView(viewId)) return room.master;
    auto it = room.viewOwners.find(viewId);
    return it == room.viewOwners.end() ? 0 : it->second;
}

void RoomServer::OnInstantiate(Connection& c, msg::Instantiate&& m) {
    if (!c.room) return Drop(c, "Instantiate outside a room");
    Room& room = *c.room;
    if (ViewOwnerActor(m.viewId) != c.actor || m.viewId % kViewIdsPerActor == 0)
        return Drop(c, fmt::format("view id {} is not in the range of actor {}", m.viewId, c.actor));
    if (room.viewOwners.contains(m.viewId)) return Drop(c, fmt::format("view id {} is in use", m.viewId));
    if (m.templatePath.empty() || m.templatePath.size() > m_Limits.maxTemplatePathChars)
        return Drop(c, "bad template path");
    if (!Finite(m.position) || !Finite(m.rotation)) return Drop(c, "position or rotation not finite");
    if (room.cache.size() >= m_Limits.maxCachedEntries) return Drop(c, "room holds too many objects");

    room.viewOwners[m.viewId] = c.actor;
    msg::Instantiated out{m.viewId, c.actor, std::move(m.templatePath), m.position, m.rotation, m.group,
                          std::move(m.data)};
    Bytes bytes = EncodeMessage(out);
    SendToRoom(room, bytes, c.id);
    room.cache.push_back(Room::CacheEntry{m.viewId, true, std::move(bytes)});
}

void RoomServer::OnDestroy(Connection& c, const msg::Destroy& m) {
    if (!c.room) return Drop(c, "Destroy outside a room");
    Room& room = *c.room;
    auto it = room.viewOwners.find(m.viewId);
    if (it == room.viewOwners.end()) return Drop(c, fmt::format("Destroy of unknown view {}", m.viewId));
    if (it->second != c.actor && room.master != c.actor)
        return Drop(c, fmt::format("Destroy of view {} owned by actor {}", m.viewId, it->second));
    DestroyView(room, m.viewId, c.id);
}

void RoomServer::OnRpc(Connection& c, msg::Rpc&& m) {
    if (!c.room) return Drop(c, "Rpc outside a room");
    Room& room = *c.room;
    const std::int32_t controller = Controller(room, m.viewId);
    const std::string procedure = QuotedForLog(m.name);
    if (controller == 0) return Drop(c, fmt::format("{} for unknown view {}", procedure, m.viewId));

    auto tableIt = m_Procedures.find(c.appVersion);
    const RpcTable* table = tableIt == m_Procedures.end() ? nullptr : &tableIt->second;
    if (!table || !table->Has(m.name)) return Drop(c, fmt::format("unknown procedure {}", procedure));
    const ProcedureSignature* sig = table->Match(m.name, m.args);
    if (!sig) return Drop(c, fmt::format("{} with arguments {} that match none of its lists", procedure,
                                         Value(m.args).ToString()));
    if (sig->sender == RpcSender::Master && c.actor != room.master)
        return Drop(c, fmt::format("{} may only come from the master client", procedure));
    if (sig->sender == RpcSender::ViewOwner && c.actor != controller)
        return Drop(c, fmt::format("{} may only come from the owner of view {}", procedure, m.viewId));

    Room::Player* target = nullptr;
    if (m.target == RpcTarget::Player) {
        target = room.FindActor(m.targetActor);
        if (!target) return Drop(c, fmt::format("{} for actor {}, who is not in the room", procedure, m.targetActor));
    }

    const bool keep = m.buffered && (m.target == RpcTarget::All || m.target == RpcTarget::Others);
    if (keep && room.cache.size() >= m_Limits.maxCachedEntries) return Drop(c, "room keeps too many procedures");

    const std::int32_t viewId = m.viewId;
    const std::string name = m.name;
    Bytes bytes = EncodeMessage(msg::RpcCall{c.actor, viewId, std::move(m.name), std::move(m.args)});
    switch (m.target) {
    case RpcTarget::All:
    case RpcTarget::Others: SendToRoom(room, bytes, c.id); break;
    case RpcTarget::MasterClient:
        if (Room::Player* master = room.FindActor(room.master)) SendBytes(master->conn, Channel::Reliable, bytes);
        break;
    case RpcTarget::Player: SendBytes(target->conn, Channel::Reliable, bytes); break;
    }
    if (keep) room.cache.push_back(Room::CacheEntry{viewId, false, std::move(bytes)});

    if (sig->removesTarget && target && target->conn != c.id) {
        Connection* kicked = Find(target->conn);
        if (kicked) {
            m_Log.Info("Player {} removed from room {} by {} ({})", QuotedForLog(kicked->nickname),
                       QuotedForLog(room.name), Who(c), QuotedForLog(name));
            RemoveFromRoom(*kicked, "Kicked", true);
        }
    }
}

void RoomServer::OnStream(Connection& c, msg::Stream&& m) {
    if (!c.room) return Drop(c, "Stream outside a room");
    Room& room = *c.room;
    const std::int32_t controller = Controller(room, m.viewId);
    if (controller == 0) return Drop(c, fmt::format("stream for unknown view {}", m.viewId));
    if (controller != c.actor)
        return Drop(c, fmt::format("stream for view {} controlled by actor {}", m.viewId, controller));
    const Bytes bytes = EncodeMessage(msg::StreamData{c.actor, m.viewId, m.sequence, std::move(m.values)});
    SendToRoom(room, bytes, c.id, Channel::Unreliable);
}

void RoomServer::OnRaiseEvent(Connection& c, msg::RaiseEvent&& m) {
    if (!c.room) return Drop(c, "RaiseEvent outside a room");
    Room& room = *c.room;
    const Channel channel = m.reliable ? Channel::Reliable : Channel::Unreliable;
    const Bytes bytes = EncodeMessage(msg::Event{c.actor, m.code, std::move(m.content)});
    if (!m.targetActors.empty()) {
        for (std::int32_t actor : m.targetActors)
            if (Room::Player* p = room.FindActor(actor)) SendBytes(p->conn, channel, bytes);
        return;
    }
    switch (m.receivers) {
    case EventReceivers::Others:
    case EventReceivers::All: SendToRoom(room, bytes, c.id, channel); break;
    case EventReceivers::MasterClient:
        if (Room::Player* master = room.FindActor(room.master)) SendBytes(master->conn, channel, bytes);
        break;
    }
}

} // namespace ew::net
