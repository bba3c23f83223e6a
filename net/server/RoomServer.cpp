/*
 * Runs the rooms of one host: checks what each client sends against its connection and room, and
 * relays the result to the other players. OnReceived takes streams and plain calls down a fast
 * path over the raw bytes, and the rest through a full decode to one handler per message. Sending
 * never disconnects anybody: a receiver with too much queued is only marked, and DropSlowReaders
 * removes it once no loop is running over players or lobbies. Update sets the clock and tick that
 * the handlers use between calls. Nothing here takes a lock.
 */
#include "net/server/RoomServer.h"
#include "engine/base/Overloaded.h"

#include "net/server/DropCounter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ew::net {

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Walk the longer length so neither the content nor a prefix match shows in the timing.
    const std::size_t n = std::max(a.size(), b.size());
    // Starting from the length difference matters because missing bytes are read as zero: "a" and
    // "a" followed by a zero byte would otherwise compare equal. The volatile keeps the compiler
    // from ending the loop at the first difference.
    volatile unsigned char diff = static_cast<unsigned char>(a.size() != b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff = static_cast<unsigned char>(diff | (x ^ y));
    }
    return diff == 0;
}

// A view whose stream the server relays, with the last sequence it relayed for it.
struct RoomServer::StreamedView {
    std::int32_t viewId = 0;
    std::int32_t lastSequence = 0;
    // False until the first relay, so the first sequence is accepted whatever its value, zero and
    // negative numbers included.
    bool streamed = false;
    std::uint64_t relayedInTick = 0; // the server tick of its last relayed update
};

// What the server knows of one client. The names stay empty until OnHello has accepted the
// greeting; room and actor are set together in EnterRoom and cleared together in RemoveFromRoom.
struct RoomServer::Connection {
    ConnectionId id = 0;
    bool greeted = false;
    std::string appVersion, userId, nickname;
    std::optional<LobbyKey> lobby;
    // Points into m_Rooms, so it has to be cleared before the room is erased.
    Room* room = nullptr;
    std::int32_t actor = 0;
    double connectedAt = 0.0;
    DropCounter drops;
    bool slow = false;     // marked for dropping: nothing more is sent to it
    bool admitted = false; // came with a valid join token: a host that is not an entry serves it
    // The views it instantiated in its room and still has, by view id: a player has one or a few,
    // and a stream finds its own among them without a lookup in the room.
    std::vector<StreamedView> views;

    // A binary search, so `views` must stay sorted by view id. The pointer holds only until a view
    // is added or removed.
    StreamedView* FindView(std::int32_t viewId) {
        auto it = std::lower_bound(views.begin(), views.end(), viewId,
                                   [](const StreamedView& v, std::int32_t wanted) { return v.viewId < wanted; });
        return it != views.end() && it->viewId == viewId ? &*it : nullptr;
    }
    // Inserts at the sorted position that FindView relies on. It does not look for duplicates:
    // OnInstantiate has already refused an id in use.
    void AddView(std::int32_t viewId) {
        auto it = std::lower_bound(views.begin(), views.end(), viewId,
                                   [](const StreamedView& v, std::int32_t wanted) { return v.viewId < wanted; });
        views.insert(it, StreamedView{viewId});
    }
    void RemoveView(std::int32_t viewId) {
        std::erase_if(views, [viewId](const StreamedView& v) { return v.viewId == viewId; });
    }

    explicit Connection(std::uint64_t loggedDrops) : drops(loggedDrops) {}
};

// A room lives from its creator's entry until its last player leaves. m_Rooms holds it through a
// unique_ptr, so the pointers in the connections stay good when the map changes.
struct RoomServer::Room {
    struct Player {
        ConnectionId conn = 0;
        Connection* connection = nullptr; // leaves the room before it goes
        PlayerInfo info;                  // real user id
    };
    struct CacheEntry {
        // For a kept call this is the view it was made on, so destroying a view also takes its
        // kept calls out of the cache.
        std::int32_t viewId = 0;
        // True for an Instantiated message, false for a kept call. RemoveFromRoom uses it to list
        // each of the leaver's objects once.
        bool instantiation = false;
        SharedBytes bytes; // the message as receivers get it, shared by every joiner's queue
    };

    std::string appVersion, name;
    RoomOptions options;
    std::optional<std::string> secret;
    std::vector<Player> players; // join order
    std::int32_t master = 0;
    // Numbers are not given out again when a player leaves. A room that has used them all refuses
    // joiners as full, even with free places.
    std::int32_t nextActor = 1;
    // Stays -1 until the master loads a scene; OnLoadScene refuses negative indices, so -1 cannot
    // come from a client.
    std::int32_t sceneIndex = -1;
    std::unordered_map<std::int32_t, std::int32_t> viewOwners; // instantiated views
    std::unordered_map<std::int32_t, StreamedView> sceneStreams; // scene views the master streams
    std::vector<CacheEntry> cache;                             // in order of arrival
    // Must equal the sum of the sizes in `cache`: whoever adds or removes an entry adjusts it in
    // the same step.
    std::size_t keptBytes = 0;                                 // of the cache
    // Whether the registry has a listing from this room, so that hidden rooms are not withdrawn
    // for nothing.
    bool listed = false;

    Player* FindActor(std::int32_t actor) {
        for (Player& p : players)
            if (p.info.actor == actor) return &p;
        return nullptr;
    }
    // An empty secret counts as none, so a room created with one is open to everybody and listed
    // as unprotected.
    bool Protected() const { return secret && !secret->empty(); }
};

// A lobby with at least one member on this host. A change passes through two flags: `stale` asks
// for a new read of the registry, and only a read that finds a difference sets `dirty`, which asks
// for a send.
struct RoomServer::LobbyState {
    std::set<ConnectionId> members;
    bool dirty = false;
    bool stale = true; // a room of ours changed: read the listings again at the next update
    // Minus infinity lets the first interval check pass, whatever time the clock starts at.
    double lastSent = -std::numeric_limits<double>::infinity();
    double lastRead = -std::numeric_limits<double>::infinity();
    std::vector<RoomListing> listings; // as last read from the registry
    SharedBytes list;                // the encoded room list; empty when it changed since
    std::size_t lastShown = SIZE_MAX; // rooms in the last list cut short, to log each cut once
};

// Where a checked call goes, and whether the room keeps it for later joiners.
struct RoomServer::RpcRoute {
    ConnectionId sender = 0;
    std::int32_t viewId = 0;
    RpcTarget target = RpcTarget::All;
    Room::Player* player = nullptr; // for RpcTarget::Player
    bool keep = false;
};

namespace {

bool Finite(const ew::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const ew::Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Counts a value and everything nested in it, arrays included: [1, [2, 3]] gives 5, two arrays and
// three numbers.
std::size_t CountValues(const Value& v) {
    std::size_t n = 1;
    if (const ValueArray* items = v.AsArray())
        for (const Value& item : *items) n += CountValues(item);
    return n;
}

// Builds the public entry of a room. Lobby keys without a matching custom property are skipped, so
// an entry can grow later when the master sets that property; RoomStateFits is therefore run again
// on each change.
RoomListing ListingOf(const std::string& name, std::int32_t players, const RoomOptions& options, bool isProtected,
                      const Properties& custom, const std::vector<std::string>& lobbyKeys) {
    RoomListing listing;
    listing.name = name;
    listing.playerCount = players;
    listing.maxPlayers = options.maxPlayers;
    listing.isOpen = options.isOpen;
    listing.isProtected = isProtected;
    for (const std::string& key : lobbyKeys)
        if (const Value* v = FindProperty(custom, key)) listing.lobbyProperties.emplace_back(key, *v);
    return listing;
}
} // namespace

RoomServer::RoomServer(ew::Log& log, ServerTransport& transport, RoomRegistry& registry, ServerLimits limits)
    : m_Log(log), m_Transport(transport), m_Registry(registry), m_Limits(limits) {}

// Gives back the listings and names to the registry, which has to outlive this object. Clients are
// told nothing here.
RoomServer::~RoomServer() {
    for (auto& [key, room] : m_Rooms) {
        if (room->listed) m_Registry.Withdraw(room->appVersion, room->options.lobby, room->name);
        m_Registry.Release(room->appVersion, room->name, m_Self.id);
    }
}

// Rooms are claimed and released under this id. It has to be set before the first room is made,
// since a release under another id than the claim's does not count.
void RoomServer::SetHost(HostAddress self, bool entry) {
    m_Self = std::move(self);
    m_Entry = entry;
}

// Also decides who may connect: OnHello refuses application versions that have no table here. A
// second call for a version replaces its whole table.
void RoomServer::SetProcedures(const std::string& appVersion, RpcTable table) {
    m_Procedures[appVersion] = std::move(table);
}

// The running counters are copied; connections, rooms and players are counted at the moment of the
// call.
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

std::size_t RoomServer::KeptBytes(const std::string& appVersion, const std::string& roomName) const {
    auto it = m_Rooms.find({appVersion, roomName});
    return it == m_Rooms.end() ? 0 : it->second->keptBytes;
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
    // An actor number means something only within a room, so outside one the connection id names
    // the client.
    if (c.room)
        return fmt::format("actor {} {} in room {}", c.actor, QuotedForLog(c.nickname), QuotedForLog(c.room->name));
    return fmt::format("connection {} {}", c.id, QuotedForLog(c.nickname));
}

// Ignores one message but keeps the connection. Each drop is counted in the statistics, while the
// connection's own counter limits how many reach the log.
void RoomServer::Drop(Connection& c, std::string_view why) {
    ++m_Stats.dropped;
    switch (c.drops.Add()) {
    case DropCounter::Verdict::Log: m_Log.Warning("Dropped message from {}: {}", Who(c), why); break;
    case DropCounter::Verdict::LogAndSayTheRestAreCounted:
        m_Log.Warning("Dropped message from {}: {}", Who(c), why);
        m_Log.Warning("Further dropped messages from connection {} are counted, not logged", c.id);
        break;
    case DropCounter::Verdict::Count: break;
    }
}

// ---- sending

bool RoomServer::Admit(ConnectionId id, std::size_t bytes) {
    Connection* c = Find(id);
    return !c || Admit(*c, bytes); // not a connection of ours: the transport ignores it
}

// Decides whether a message may be queued for a connection. The first one that would pass the
// limit marks the connection slow, and from then on everything is refused. The disconnect waits
// for DropSlowReaders, because callers are often walking the room's players, which a disconnect
// would change.
bool RoomServer::Admit(Connection& c, std::size_t bytes) {
    if (c.slow) return false;
    const std::size_t queued = m_Transport.QueuedBytes(c.id);
    if (queued + bytes <= m_Limits.maxQueuedBytes) return true;
    // A peer that stops reading would otherwise hold everything sent to it until it times out.
    c.slow = true;
    m_SlowReaders.push_back(c.id);
    m_Log.Warning("Dropping slow reader {}: {} bytes wait for it and {} more would pass the limit of {}", Who(c),
                  queued, bytes, m_Limits.maxQueuedBytes);
    return false;
}

// Disconnects whoever Admit marked. Forgetting one reader can add others to the list, hence a loop
// until it is empty; it ends because a connection is marked only once.
void RoomServer::DropSlowReaders() {
    // Leaving a room sends to the others, who may turn out slow too.
    while (!m_SlowReaders.empty()) {
        const ConnectionId id = m_SlowReaders.back();
        m_SlowReaders.pop_back();
        // It may have disconnected by itself since it was marked.
        if (!Find(id)) continue;
        ++m_Stats.slowReaders;
        m_Transport.DisconnectNow(id, DisconnectCause::DisconnectByServerLogic);
        // Forget rather than OnDisconnected, which would call this function again from inside its
        // own loop.
        Forget(id, DisconnectCause::DisconnectByServerLogic);
    }
}

// Only admitted messages count as sent. The bytes are shared, so one encoded message can wait in
// many queues without being copied for each here.
void RoomServer::SendBytes(ConnectionId id, Channel channel, const SharedBytes& bytes) {
    if (!Admit(id, bytes->size())) return;
    ++m_Stats.messagesOut;
    m_Stats.bytesOut += bytes->size();
    m_Transport.Send(id, channel, bytes);
}

void RoomServer::Send(ConnectionId id, const Message& message, Channel channel) {
    SendBytes(id, channel, Share(EncodeMessage(message)));
}

// Sends one encoded message to everybody in the room but `except`; callers pass 0 to leave nobody
// out. The receivers are collected in m_Scratch, which SendRoomList uses too, so it must be filled
// and sent without another broadcast in between.
void RoomServer::SendToRoom(const Room& room, const SharedBytes& bytes, ConnectionId except, Channel channel) {
    m_Scratch.clear();
    for (const Room::Player& p : room.players)
        if (p.conn != except && Admit(*p.connection, bytes->size())) m_Scratch.push_back(p.conn);
    BroadcastScratch(channel, bytes);
}

void RoomServer::BroadcastScratch(Channel channel, const SharedBytes& bytes) {
    if (m_Scratch.empty()) return;
    // Counted once per receiver: 100 bytes to 5 players are 5 messages and 500 bytes.
    m_Stats.messagesOut += m_Scratch.size();
    m_Stats.bytesOut += bytes->size() * m_Scratch.size();
    m_Transport.Broadcast(m_Scratch, channel, bytes);
}

// Tells whether clients could take a message by decoding it with the receivers' own limits. This
// costs a full decode, so it is used for room state, objects and lists, not for each relayed
// message.
bool RoomServer::Deliverable(const Bytes& bytes, std::string& why) const {
    if (bytes.size() > m_Limits.maxSendBytes) {
        why = fmt::format("it would have {} bytes, over the limit of {}", bytes.size(), m_Limits.maxSendBytes);
        return false;
    }
    DecodeResult decoded = Decode(bytes, m_Limits.receiverLimits);
    if (!decoded) {
        why = "clients would refuse it: " + decoded.error;
        return false;
    }
    return true;
}

// Checks a room's properties against the largest messages they can lead to, when the room is made
// and before each change. Without it a room could accept properties that later make its JoinedRoom
// unreadable for the last player to enter.
bool RoomServer::RoomStateFits(const Room& room, const Properties& custom, const std::vector<std::string>& lobbyKeys,
                               std::string& why) const {
    // The JoinedRoom of the last player into a full room, everybody with the longest names.
    msg::JoinedRoom joined;
    joined.name = room.name;
    joined.actor = kMaxActorNumber;
    joined.masterActor = kMaxActorNumber;
    joined.sceneIndex = std::numeric_limits<std::int32_t>::max();
    joined.maxPlayers = room.options.maxPlayers;
    joined.customProperties = custom;
    const std::string longest(m_Limits.maxNameChars, 'x');
    // Sized by maxPlayers, so the caller must have replaced 0 and capped the number before.
    joined.players.assign(room.options.maxPlayers, PlayerInfo{kMaxActorNumber, longest, longest});
    if (!Deliverable(EncodeMessage(joined), why)) {
        why = "JoinedRoom of the room when full: " + why;
        return false;
    }
    // A hidden room is never listed, so only its JoinedRoom has to fit.
    if (!room.options.isVisible) return true;
    const RoomListing listing =
        ListingOf(room.name, room.options.maxPlayers, room.options, room.Protected(), custom, lobbyKeys);
    const Bytes alone = EncodeMessage(msg::RoomList{{listing}});
    const Bytes none = EncodeMessage(msg::RoomList{});
    // The empty list's size is the fixed cost of the message; the rest is this entry alone. If the
    // list takes 90 bytes with the entry and 6 without, the entry costs 84.
    const std::size_t bytes = alone.size() - none.size();
    std::size_t values = 7; // the listing's array and fields
    // Each property adds two besides its value. Two properties holding plain numbers give 7 + 3 +
    // 3 = 13.
    for (const auto& [key, value] : listing.lobbyProperties) values += 2 + CountValues(value);
    if (bytes > m_Limits.maxListingBytes || values > m_Limits.maxListingValues) {
        why = fmt::format("its room list entry would take {} bytes and {} values, over the limits of {} and {}",
                          bytes, values, m_Limits.maxListingBytes, m_Limits.maxListingValues);
        return false;
    }
    if (!Deliverable(alone, why)) {
        why = "its room list entry: " + why;
        return false;
    }
    return true;
}

// ---- transport events

void RoomServer::OnConnected(ConnectionId id) {
    auto c = std::make_unique<Connection>(m_Limits.loggedDropsPerConnection);
    c->id = id;
    c->connectedAt = m_Now;
    m_Connections[id] = std::move(c);
    // Appended in order of arrival, so Update needs to look only at the front. The time is stored
    // along with the id to tell this connection from a later one with the same id.
    m_Ungreeted.push_back(Ungreeted{id, m_Now});
}

// Also called by the server itself after it refuses a greeting. An id that is already gone does
// nothing in Forget, so a second report of the same disconnect is harmless.
void RoomServer::OnDisconnected(ConnectionId id, DisconnectCause cause) {
    Forget(id, cause);
    DropSlowReaders();
}

// Removes every trace of a connection. The room and lobby go first because they refer to it by
// pointer and id; erasing it from m_Connections destroys it, so that comes last.
void RoomServer::Forget(ConnectionId id, DisconnectCause cause) {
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
    // Streams have their own, separate size limit, and the decoder below is held to the same
    // number.
    const std::size_t cap = channel == Channel::Reliable ? m_Limits.maxReliableBytes : m_Limits.maxStreamBytes;
    if (bytes.size() > cap) {
        DropUnreadable(*c, bytes, fmt::format("{} bytes is over the limit of {}", bytes.size(), cap));
        return;
    }
    DecodeLimits limits;
    limits.maxBytes = cap;
    // Most traffic is state streams and calls: checked where they lie and relayed as they came.
    const std::optional<MsgType> type = PeekMessageType(bytes);
    if (type == MsgType::Stream)
        if (const std::optional<StreamFields> stream = ScanStream(bytes, limits)) {
            // Reached on either channel, since HandleMessage allows streams on both.
            RelayStream(*c, bytes, *stream);
            // This may destroy the sender's own connection, so `c` must not be used afterwards.
            DropSlowReaders();
            return;
        }
    // RelayRpc returns false before it has changed or sent anything. The message then takes the
    // full path below, which repeats the checks and logs the reason for a refusal.
    if (type == MsgType::Rpc && channel == Channel::Reliable)
        if (const std::optional<RpcFields> rpc = ScanRpc(bytes, limits); rpc && RelayRpc(*c, bytes, *rpc)) {
            DropSlowReaders();
            return;
        }
    MessageResult decoded = DecodeMessage(bytes, limits);
    if (!decoded) {
        DropUnreadable(*c, bytes, "malformed: " + decoded.error);
        return;
    }
    HandleMessage(*c, channel, std::move(*decoded.message));
    DropSlowReaders();
}

// Whoever waits for an answer gets one, even when the message cannot be read: a greeting gets
// Refused, a room request OperationFailed. Anything else is only dropped.
void RoomServer::DropUnreadable(Connection& c, std::span<const std::uint8_t> bytes, const std::string& why) {
    const std::optional<MsgType> type = PeekMessageType(bytes);
    // Bytes without a readable type count as a failed greeting while the client has not greeted
    // yet; another known type before Hello is only dropped.
    if (!c.greeted && (!type || *type == MsgType::Hello)) {
        // The connection is gone after this call, so the function must return at once.
        RefuseGreeting(c, ErrorCode::BadRequest, "Bad greeting: " + why);
        return;
    }
    Drop(c, why);
    if (!c.greeted || !type) return;
    std::optional<Operation> op;
    // Only the requests that enter a room have a waiting caller; the operation is sent back so
    // that the client knows which one failed.
    if (*type == MsgType::CreateRoom) op = Operation::CreateRoom;
    if (*type == MsgType::JoinRoom) op = Operation::JoinRoom;
    if (*type == MsgType::JoinOrCreateRoom) op = Operation::JoinOrCreateRoom;
    if (op)
        Send(c.id, msg::OperationFailed{*op, static_cast<std::int32_t>(ErrorCode::BadRequest),
                                        fmt::format("{}: {}", ErrorMessage(ErrorCode::BadRequest), why)});
}

// Sends the reason, then closes. `c` no longer exists when this returns, so every caller returns
// straight after it.
void RoomServer::RefuseGreeting(Connection& c, ErrorCode code, const std::string& reason) {
    m_Log.Warning("Refused connection {}: {}", c.id, reason);
    // Has to be queued before the disconnect, or the client would not learn why.
    Send(c.id, msg::Refused{static_cast<std::int32_t>(code), reason});
    m_Transport.Disconnect(c.id, DisconnectCause::DisconnectByServerLogic);
    OnDisconnected(c.id, DisconnectCause::DisconnectByServerLogic);
}

// Holds the two rules common to all messages, nothing before Hello and no unreliable channel
// except for streams and events, so the handlers need not repeat them. RelayStream and RelayRpc
// are reached without passing here and check the greeting themselves.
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
                   [&](msg::CreateRoom& m) {
                       OnEnterRoom(c, Operation::CreateRoom, m.name, &m.options, m.secret, m.joinToken);
                   },
                   [&](msg::JoinRoom& m) {
                       // The null options tell OnEnterRoom that this request may not create a
                       // room.
                       OnEnterRoom(c, Operation::JoinRoom, m.name, nullptr, m.secret, m.joinToken);
                   },
                   [&](msg::JoinOrCreateRoom& m) {
                       OnEnterRoom(c, Operation::JoinOrCreateRoom, m.name, &m.options, m.secret, m.joinToken);
                   },
                   [&](msg::LeaveRoom&) { OnLeaveRoom(c); },
                   [&](msg::SetNickname& m) { OnSetNickname(c, m); },
                   [&](msg::LoadScene& m) { OnLoadScene(c, m); },
                   [&](msg::Instantiate& m) { OnInstantiate(c, std::move(m)); },
                   [&](msg::Destroy& m) { OnDestroy(c, m); },
                   [&](msg::Rpc& m) { OnRpc(c, std::move(m)); },
                   [&](msg::Stream& m) { OnStream(c, m); },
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
    // This refusal carries a DisconnectCause in the same number field where RefuseGreeting puts an
    // ErrorCode.
    if (m.protocolVersion != kProtocolVersion) {
        m_Log.Warning("Refused connection {}: protocol version {}, this server speaks {}", c.id, m.protocolVersion,
                      kProtocolVersion);
        Send(c.id, msg::Refused{static_cast<std::int32_t>(DisconnectCause::InvalidProtocolVersion),
                                fmt::format("This server speaks protocol version {}", kProtocolVersion)});
        m_Transport.Disconnect(c.id, DisconnectCause::InvalidProtocolVersion);
        // Destroys `c`, like RefuseGreeting does.
        OnDisconnected(c.id, DisconnectCause::InvalidProtocolVersion);
        return;
    }
    const std::size_t most = m_Limits.maxNameChars;
    if (m.appVersion.empty()) return RefuseGreeting(c, ErrorCode::BadRequest, "Bad greeting: no application version");
    using Field = std::pair<std::string_view, const std::string&>;
    // The pairs hold references, so no name is copied. The limit is in bytes, not characters.
    for (const auto& [field, text] :
         {Field{"application version", m.appVersion}, Field{"user id", m.userId}, Field{"nickname", m.nickname}})
        if (text.size() > most)
            return RefuseGreeting(c, ErrorCode::BadRequest,
                                  fmt::format("Bad greeting: {} longer than {} bytes", field, most));
    // Every procedure of a version the server has no table for would be dropped: say so at once.
    if (!m_Procedures.contains(m.appVersion))
        return RefuseGreeting(c, ErrorCode::UnknownAppVersion,
                              fmt::format("Application version {} is not served here", QuotedForLog(m.appVersion)));
    // An optional check that returns a reason to refuse, or nothing to accept. It runs last, after
    // the cheaper checks, and its reason is sent to the client as it stands.
    if (m_TicketCheck)
        if (auto refusal = m_TicketCheck(m.userId, m.ticket))
            return RefuseGreeting(c, ErrorCode::InvalidTicket, *refusal);
    // Nothing is stored before every check has passed, so a refused client never counts as
    // greeted.
    c.greeted = true;
    c.appVersion = m.appVersion;
    c.userId = m.userId;
    c.nickname = m.nickname;
    m_Log.Info("Client connected: connection {} {} (application {})", c.id, QuotedForLog(c.nickname),
               QuotedForLog(c.appVersion));
    Send(c.id, msg::Welcome{});
}

// Leaves without telling the client. The last member takes the lobby's state with it, so Update
// reads the registry only for lobbies that somebody here is watching.
void RoomServer::LeaveLobbyQuietly(Connection& c) {
    if (!c.lobby) return;
    auto it = m_Lobbies.find({c.appVersion, *c.lobby});
    if (it != m_Lobbies.end()) {
        it->second->members.erase(c.id);
        if (it->second->members.empty()) m_Lobbies.erase(it);
    }
    // Cleared last, since the lookup above needs the key.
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
    // Joining the lobby one is already in works too: the client leaves it, enters again and gets a
    // full list.
    LeaveLobbyQuietly(c);
    auto& lobby = m_Lobbies[{c.appVersion, m.lobby}];
    if (!lobby) {
        lobby = std::make_unique<LobbyState>();
        RefreshListings(c.appVersion, m.lobby, *lobby);
        // Noted so that the next Update does not read the same listings again.
        lobby->lastRead = m_Now;
        lobby->dirty = false; // its first member gets the list right here
    }
    lobby->members.insert(c.id);
    c.lobby = m.lobby;
    // Sent before the list, so the client knows which lobby the list belongs to.
    Send(c.id, msg::LobbyJoined{m.lobby});
    SendBytes(c.id, Channel::Reliable, EncodeRoomList(c.appVersion, m.lobby, lobby.get()));
}

void RoomServer::OnLeaveLobby(Connection& c) {
    if (!c.lobby) return;
    LeaveLobbyQuietly(c);
    Send(c.id, msg::LobbyLeft{});
}

// Returns the encoded list, from the state's copy while that is current. Without a state it reads
// the registry directly and keeps nothing.
SharedBytes RoomServer::EncodeRoomList(const std::string& appVersion, const LobbyKey& lobby, LobbyState* state) {
    if (state && state->list) return state->list;
    std::vector<RoomListing> rooms = state ? state->listings : m_Registry.Listings(appVersion, lobby);
    const std::size_t all = rooms.size();
    std::string why;
    Bytes bytes = EncodeMessage(msg::RoomList{rooms});
    if (!Deliverable(bytes, why)) {
        // Too many rooms for one message: list the oldest ones that fit, so the list always arrives.
        std::size_t fits = 0, over = rooms.size();
        while (over - fits > 1) {
            // A binary search in which `fits` rooms always fit and `over` rooms do not. With 10
            // rooms of which 6 fit, it tries 5 (fits), 7 (too many) and 6 (fits), then stops at 6.
            const std::size_t mid = fits + (over - fits) / 2;
            const std::vector<RoomListing> prefix(rooms.begin(), rooms.begin() + static_cast<std::ptrdiff_t>(mid));
            std::string ignored;
            if (Deliverable(EncodeMessage(msg::RoomList{prefix}), ignored)) fits = mid;
            else over = mid;
        }
        rooms.resize(fits);
        bytes = EncodeMessage(msg::RoomList{rooms});
        if (!state || state->lastShown != fits)
            m_Log.Warning("Room list of lobby {} (application {}) shows the first {} of {} rooms; with all, {}",
                          QuotedForLog(lobby.name), QuotedForLog(appVersion), fits, all, why);
    }
    // SIZE_MAX stands for an uncut list, so a later cut is logged again, while a repeated cut at
    // the same number is not.
    if (state) state->lastShown = rooms.size() == all ? SIZE_MAX : rooms.size();
    SharedBytes shared = Share(std::move(bytes));
    if (state) state->list = shared;
    return shared;
}

// Encodes the list once for all receivers and leaves out those whose queue is full.
void RoomServer::SendRoomList(const std::string& appVersion, const LobbyKey& lobby, std::span<const ConnectionId> to) {
    if (to.empty()) return;
    auto it = m_Lobbies.find({appVersion, lobby});
    const SharedBytes bytes = EncodeRoomList(appVersion, lobby, it == m_Lobbies.end() ? nullptr : it->second.get());
    m_Scratch.clear();
    for (ConnectionId id : to)
        if (Admit(id, bytes->size())) m_Scratch.push_back(id);
    BroadcastScratch(Channel::Reliable, bytes);
}

// Sets `stale`, not `dirty`: the next Update reads the registry and sends only if something
// visible changed. Without members here there is no state to mark.
void RoomServer::MarkLobbyDirty(const Room& room) {
    auto it = m_Lobbies.find({room.appVersion, room.options.lobby});
    if (it != m_Lobbies.end()) it->second->stale = true;
}

// Listings equal to the last ones leave the encoded list in place and cause no send, so reading at
// every interval costs the members nothing while the lobby is quiet.
void RoomServer::RefreshListings(const std::string& appVersion, const LobbyKey& lobby, LobbyState& state) {
    std::vector<RoomListing> fresh = m_Registry.Listings(appVersion, lobby);
    state.stale = false;
    if (fresh == state.listings) return;
    state.listings = std::move(fresh);
    state.list.reset();
    state.dirty = true;
}

// Brings the registry in line with the room. To be called after each change of its players or
// properties, since the listing carries the player count and the chosen properties.
void RoomServer::PublishListing(Room& room) {
    const bool shouldList = room.options.isVisible && !room.players.empty();
    if (shouldList) {
        m_Registry.Publish(room.appVersion, room.options.lobby,
                           ListingOf(room.name, static_cast<std::int32_t>(room.players.size()), room.options,
                                     room.Protected(), room.options.customProperties, room.options.lobbyProperties));
        room.listed = true;
    } else if (room.listed) {
        m_Registry.Withdraw(room.appVersion, room.options.lobby, room.name);
        room.listed = false;
    }
    MarkLobbyDirty(room);
}

void RoomServer::Update(double now) {
    // The clock for everything until the next Update: connections and lobby reads are stamped with
    // this value, not with the real time of their event.
    m_Now = now;
    // A new tick lets each view relay one more update while the server is shedding.
    ++m_Tick;
    // Connections that never greet hold a slot for nothing.
    while (!m_Ungreeted.empty() && now - m_Ungreeted.front().connectedAt > m_Limits.greetingTimeout) {
        const Ungreeted due = m_Ungreeted.front();
        m_Ungreeted.pop_front();
        const Connection* c = Find(due.id);
        // Greeted since, gone, or an id the transport gave again to a later connection.
        if (!c || c->greeted || c->connectedAt != due.connectedAt) continue;
        const ConnectionId id = due.id;
        m_Log.Warning("Closed connection {}: no greeting within {} s", id, m_Limits.greetingTimeout);
        // Also what a client hears whose Hello was too large for the transport to deliver.
        Send(id, msg::Refused{static_cast<std::int32_t>(ErrorCode::BadRequest),
                              fmt::format("No greeting within {} s", m_Limits.greetingTimeout)});
        m_Transport.Disconnect(id, DisconnectCause::DisconnectByServerLogic);
        // Erased directly rather than through Forget: a client that has not greeted can be in no
        // room and no lobby.
        m_Connections.erase(id);
    }
    for (auto& [key, lobby] : m_Lobbies) {
        // Rooms of other hosts change without telling this one: their listings are read as often
        // as a list may go out.
        if (lobby->stale || now - lobby->lastRead >= m_Limits.roomListInterval) {
            RefreshListings(key.first, key.second, *lobby);
            lobby->lastRead = now;
        }
        // A change inside the interval stays dirty and goes out with a later Update. With an
        // interval of 1 s, a change 0.3 s after the last list waits about 0.7 s, and further
        // changes until then share that one list.
        if (!lobby->dirty || now - lobby->lastSent < m_Limits.roomListInterval) continue;
        lobby->dirty = false;
        lobby->lastSent = now;
        std::vector<ConnectionId> members(lobby->members.begin(), lobby->members.end());
        SendRoomList(key.first, key.second, members);
    }
    // Must wait until the loop is over: forgetting a lobby's last member erases that lobby from
    // the map being walked.
    DropSlowReaders();
}

// Switches the limit of one update per view and tick that RelayStream applies. Repeating the
// present state does nothing, so the caller may report it every tick without filling the log.
void RoomServer::SetShedding(bool on) {
    if (on == m_Shedding) return;
    m_Shedding = on;
    if (on) {
        // Remembered so that the closing message gives the number for this spell alone, not the
        // total since the start.
        m_ShedAtStart = m_Stats.shed;
        m_Log.Warning("Behind: a tick's traffic did not fit in the tick; each view's stream is relayed at most once "
                      "per tick until the server catches up");
    } else {
        m_Log.Info("Caught up: {} stream updates were not relayed while behind", m_Stats.shed - m_ShedAtStart);
    }
}

// ---- rooms

bool RoomServer::ValidOptions(const Connection&, const RoomOptions& o, std::string& why) const {
    // Checks the form of the options only. Whether the resulting messages fit the clients' limits
    // is decided by RoomStateFits, once the player limit is settled.
    if (o.customProperties.size() > m_Limits.maxProperties || o.lobbyProperties.size() > m_Limits.maxProperties) {
        why = "too many properties";
        return false;
    }
    for (const auto& [key, value] : o.customProperties)
        if (key.empty() || key.size() > m_Limits.maxNameChars) {
            why = "bad property key";
            return false;
        }
    // Goes by iterator because the duplicate check searches just the keys before the present one:
    // for a, b, a it reaches the third key, finds the first and refuses.
    for (auto key = o.lobbyProperties.begin(); key != o.lobbyProperties.end(); ++key) {
        if (key->empty() || key->size() > m_Limits.maxNameChars) {
            why = "bad lobby property key";
            return false;
        }
        // The room list carries each key once; a repeated one would make the list unreadable.
        if (std::find(o.lobbyProperties.begin(), key, *key) != key) {
            why = fmt::format("lobby property {} named twice", QuotedForLog(*key));
            return false;
        }
    }
    if (o.lobby.name.size() > m_Limits.maxNameChars) {
        why = "lobby name too long";
        return false;
    }
    return true;
}

void RoomServer::OnEnterRoom(Connection& c, Operation op, const std::string& name, const RoomOptions* options,
                             const std::optional<std::string>& secret, const std::string& joinToken) {
    // Every refusal goes through here, so it is logged and the waiting client is answered. The
    // client stays connected and may try again.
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
    // Null for JoinRoom, which carries no options.
    if (options) {
        std::string why;
        if (!ValidOptions(c, *options, why)) return fail(ErrorCode::BadRequest, " (" + why + ")");
    }
    // A token says a host of this service sent the client here for this room: it is not placed
    // again, and a host that is not an entry lets the connection in.
    const bool sentHere = !joinToken.empty();
    if (sentHere) {
        // The grant is rebuilt from this request and this host's own id, so a token made out for
        // another room, user, version or host does not match. A host without a join key accepts no
        // token at all.
        const JoinTokenVerdict verdict =
            m_JoinTokens ? m_JoinTokens->Check(JoinGrant{c.appVersion, name, c.userId, m_Self.id}, joinToken,
                                               UnixMillis())
                         : JoinTokenVerdict::NotThisGrant;
        if (verdict != JoinTokenVerdict::Valid)
            return fail(ErrorCode::BadRequest, fmt::format(" ({})", JoinTokenVerdictText(verdict)));
        // Stays set for the life of the connection, so after leaving the room the client may enter
        // others here without a new token.
        c.admitted = true;
    } else if (!m_Entry && !c.admitted) {
        return fail(ErrorCode::InvalidOperation, " (this room host takes players the service sent, with a join token)");
    }

    // Rooms held here are looked up before the registry is asked, which is why they can still be
    // joined while it is unreachable.
    Room* room = FindRoom(c.appVersion, name);
    if (op == Operation::CreateRoom && room) return fail(ErrorCode::NameTaken);
    if (room) {
        if (!room->options.isOpen) return fail(ErrorCode::RoomClosed);
        if (room->players.size() >= room->options.maxPlayers || room->nextActor > kMaxActorNumber)
            return fail(ErrorCode::RoomFull);
        // Checked on every join: a missing secret compares as empty, so it fails too.
        if (room->Protected() && !ConstantTimeEquals(*room->secret, secret.value_or(std::string())))
            return fail(ErrorCode::WrongPassword);
        // Players without a user id may share a room. This comes after the secret, so a wrong
        // secret is answered the same whether or not the user is inside.
        if (!c.userId.empty())
            for (const Room::Player& p : room->players)
                if (p.info.userId == c.userId) return fail(ErrorCode::UserIdInRoom);
        EnterRoom(c, *room, false);
        return;
    }

    // Not here: another host may hold it.
    const std::string unreachable = " (the lobby registry cannot be reached; rooms already open go on)";
    const RoomLocation where = m_Registry.Locate(c.appVersion, name);
    if (where.unavailable) return fail(ErrorCode::RegistryUnavailable, unreachable);
    // The holder can be this host although the room does not exist here yet: a reservation made
    // for it when its creator was sent over. Creation then goes on, and the claim below makes the
    // name lasting.
    if (where.holder && where.holder->id != m_Self.id) {
        if (op == Operation::CreateRoom) return fail(ErrorCode::NameTaken);
        return Redirect(c, op, name, *where.holder);
    }
    // This also answers a player who arrives before the creator for whom the name was reserved.
    if (op == Operation::JoinRoom) return fail(ErrorCode::NoSuchRoom);

    auto made = std::make_unique<Room>();
    made->appVersion = c.appVersion;
    made->name = name;
    // Not null here: only JoinRoom passes no options, and it has returned by now.
    made->options = *options;
    // Zero means the creator set no limit. With a cap of 16, both 0 and 40 become 16. It must be
    // done before RoomStateFits, which fills the room to this number.
    if (made->options.maxPlayers == 0 || made->options.maxPlayers > m_Limits.maxPlayersCap)
        made->options.maxPlayers = m_Limits.maxPlayersCap;
    made->secret = secret;
    std::string why;
    // Checked before the name is claimed, so a refusal leaves no claim to give back.
    if (!RoomStateFits(*made, made->options.customProperties, made->options.lobbyProperties, why))
        return fail(ErrorCode::BadRequest, " (" + why + ")");
    // Placed elsewhere: the name is reserved for that host at once, so whoever asks for the room
    // before its creator gets there is sent to the same host.
    HostAddress target = m_Self;
    double reserve = 0.0;
    if (!sentHere && m_Placement && m_JoinTokens) {
        target = m_Placement->Place(m_Now);
        // The reservation lasts as long as the join token, so the name is held while the creator
        // can still arrive with it. For this host `reserve` stays zero, which makes the claim
        // lasting at once.
        if (target.id != m_Self.id) reserve = m_JoinTokens->LifetimeSeconds();
    }
    switch (m_Registry.Claim(c.appVersion, name, target, reserve)) {
    case ClaimResult::Claimed:
        // The room prepared here is thrown away; the chosen host builds its own from the client's
        // repeated request.
        if (target.id != m_Self.id) return Redirect(c, op, name, target);
        break;
    case ClaimResult::Unavailable: return fail(ErrorCode::RegistryUnavailable, unreachable);
    case ClaimResult::Taken: {
        // Another host made it first: join there.
        const RoomLocation winner = m_Registry.Locate(c.appVersion, name);
        // The winner may have released the name again by now. Then there is nobody to redirect to,
        // and the client is told that the name is taken.
        if (op == Operation::JoinOrCreateRoom && winner.holder && winner.holder->id != m_Self.id)
            return Redirect(c, op, name, *winner.holder);
        return fail(ErrorCode::NameTaken);
    }
    }
    // An empty room is never left in m_Rooms: the creator enters right after it is added.
    room = AddRoom(c, std::move(made));
    EnterRoom(c, *room, true);
}

// Answers with another host's address and a token for it. The client is not disconnected, and
// nothing about it changes here.
void RoomServer::Redirect(Connection& c, Operation op, const std::string& name, const HostAddress& to) {
    if (!m_JoinTokens) {
        m_Log.Error("Room {} is on room host {}, but this host has no join key to send {} there", QuotedForLog(name),
                    QuotedForLog(to.id), Who(c));
        Send(c.id, msg::OperationFailed{op, static_cast<std::int32_t>(ErrorCode::RegistryUnavailable),
                                        std::string(ErrorMessage(ErrorCode::RegistryUnavailable))});
        return;
    }
    ++m_Stats.redirects;
    // A host on this host's own machine is reached the way the client reached this one.
    const std::string host = to.host == m_Self.host ? std::string() : to.host;
    m_Log.Info("Sent {} on to room host {} at {}:{} for room {}", Who(c), QuotedForLog(to.id),
               host.empty() ? "(same host)" : host, to.port, QuotedForLog(name));
    // The token names the target host's id, which that host puts into its own grant when it checks
    // the token in OnEnterRoom.
    Send(c.id, msg::Redirect{op, name, host, to.port,
                             m_JoinTokens->Issue(JoinGrant{c.appVersion, name, c.userId, to.id}, UnixMillis())});
}

RoomServer::Room* RoomServer::AddRoom(Connection& c, std::unique_ptr<Room> room) {
    const std::string name = room->name;
    // Taken before the move, which leaves `room` null.
    Room* raw = room.get();
    m_Rooms[{c.appVersion, name}] = std::move(room);
    m_Log.Info("Room {} created by {} (application {}, {} players at most{})", QuotedForLog(name), Who(c),
               QuotedForLog(c.appVersion), raw->options.maxPlayers, raw->Protected() ? ", protected" : "");
    return raw;
}

// Seats a player in a room that OnEnterRoom has checked or just made. The order matters: the
// joiner is in the list before JoinedRoom is built from it, then gets the kept messages, and only
// then do the others hear of it.
void RoomServer::EnterRoom(Connection& c, Room& room, bool created) {
    LeaveLobbyQuietly(c); // a room member gets no room lists
    const std::int32_t actor = room.nextActor++;
    PlayerInfo info{actor, c.nickname, c.userId};
    room.players.push_back(Room::Player{c.id, &c, info});
    // The first player becomes master; later ones find a master already there.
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
        // The room keeps the real ids; only the copy sent out is blanked. The joiner still sees
        // its own.
        if (!room.options.publishUserIds && p.info.actor != actor) shown.userId.clear();
        joined.players.push_back(std::move(shown));
    }
    // Goes ahead of the kept messages, so the client knows its room and players before it hears of
    // their objects.
    Send(c.id, joined);
    // Everything a player who was here from the start would have seen, in order.
    for (const Room::CacheEntry& entry : room.cache) SendBytes(c.id, Channel::Reliable, entry.bytes);

    PlayerInfo shown = info;
    if (!room.options.publishUserIds) shown.userId.clear();
    // The joiner is left out because JoinedRoom already lists it.
    SendToRoom(room, Share(EncodeMessage(msg::PlayerJoined{shown})), c.id);
    PublishListing(room);
    m_Log.Info("Player {} joined room {} as actor {} ({}/{})", QuotedForLog(c.nickname), QuotedForLog(room.name),
               actor, room.players.size(), room.options.maxPlayers);
}

// Removes a view from everywhere it is recorded: the room's owners, its owner's list of streams
// and the cache. `except` is the client that asked or is leaving, and it gets no message.
void RoomServer::DestroyView(Room& room, std::int32_t viewId, ConnectionId except) {
    room.viewOwners.erase(viewId);
    if (Room::Player* owner = room.FindActor(ViewOwnerActor(viewId))) owner->connection->RemoveView(viewId);
    std::erase_if(room.cache, [&](const Room::CacheEntry& e) {
        if (e.viewId != viewId) return false;
        // Done inside the predicate, which runs once for each entry, so keptBytes stays equal to
        // what is left.
        room.keptBytes -= e.bytes->size();
        return true;
    });
    SendToRoom(room, Share(EncodeMessage(msg::Destroyed{viewId})), except);
}

// Takes a player out, whether it leaves, is kicked or loses its connection. `tellLeaver` is false
// when the connection is already gone. The room itself may no longer exist afterwards.
void RoomServer::RemoveFromRoom(Connection& c, const std::string& cause, bool tellLeaver) {
    Room& room = *c.room;
    const std::int32_t actor = c.actor;
    const std::string roomName = room.name;

    // The leaver's objects go for everybody, in the order they were made.
    std::vector<std::int32_t> owned;
    // The ids are collected first because DestroyView removes entries from the cache that is being
    // read here.
    for (const Room::CacheEntry& e : room.cache)
        if (e.instantiation && ViewOwnerActor(e.viewId) == actor) owned.push_back(e.viewId);
    for (std::int32_t viewId : owned) DestroyView(room, viewId, c.id);
    c.views.clear();

    // From here on messages to the room no longer reach the leaver.
    std::erase_if(room.players, [&](const Room::Player& p) { return p.conn == c.id; });
    c.room = nullptr;
    c.actor = 0;
    if (tellLeaver) Send(c.id, msg::LeftRoom{cause});
    m_Log.Info("Player {} left room {} ({}, {}/{})", QuotedForLog(c.nickname), QuotedForLog(roomName), cause,
               room.players.size(), room.options.maxPlayers);

    if (room.players.empty()) {
        // The listing goes before the name. The other way round, another host could claim the name
        // and publish its room, and this withdrawal would then remove the new listing.
        if (room.listed) m_Registry.Withdraw(room.appVersion, room.options.lobby, room.name);
        MarkLobbyDirty(room);
        m_Registry.Release(room.appVersion, room.name, m_Self.id);
        m_Log.Info("Room {} closed", QuotedForLog(roomName));
        m_Rooms.erase({room.appVersion, roomName});
        return;
    }
    SendToRoom(room, Share(EncodeMessage(msg::PlayerLeft{actor})), 0);
    if (room.master == actor) {
        // Players are kept in join order, so the one longest in the room takes over: when actor 1
        // leaves 1, 2 and 3, actor 2 becomes master.
        room.master = room.players.front().info.actor;
        room.sceneStreams.clear(); // the new master counts its own sequences
        SendToRoom(room, Share(EncodeMessage(msg::MasterChanged{room.master})), 0);
        m_Log.Info("Room {}: master client is now actor {}", QuotedForLog(roomName), room.master);
    }
    PublishListing(room);
}

void RoomServer::OnLeaveRoom(Connection& c) {
    // Leaving without being in a room is ignored silently and not counted as a dropped message.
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
    // The room holds its own copy of the name, which later joiners are shown, so both have to
    // change.
    if (Room::Player* p = c.room->FindActor(c.actor)) p->info.nickname = m.nickname;
    SendToRoom(*c.room, Share(EncodeMessage(msg::NicknameChanged{c.actor, m.nickname})), c.id);
}

void RoomServer::OnSetRoomProperties(Connection& c, const msg::SetRoomProperties& m) {
    if (!c.room) return Drop(c, "SetRoomProperties outside a room");
    Room& room = *c.room;
    if (room.master != c.actor) return Drop(c, "SetRoomProperties from a client that is not the master");
    // The changes are merged into a copy, so a refusal at any later check leaves the room as it
    // was.
    Properties merged = room.options.customProperties;
    for (const auto& [key, value] : m.properties) {
        if (key.empty() || key.size() > m_Limits.maxNameChars) return Drop(c, "bad property key");
        auto it = std::find_if(merged.begin(), merged.end(), [&wanted = key](const auto& kv) { return kv.first == wanted; });
        // A known key keeps its place and gets the new value; keys that the message does not
        // mention stay as they are.
        if (it != merged.end()) it->second = value;
        else merged.emplace_back(key, value);
    }
    if (merged.size() > m_Limits.maxProperties) return Drop(c, "too many properties");
    std::string why;
    if (!RoomStateFits(room, merged, room.options.lobbyProperties, why)) return Drop(c, why);
    room.options.customProperties = std::move(merged);
    // Only the changed properties go out, since the other players already have the rest. Later
    // joiners get the merged set in JoinedRoom.
    SendToRoom(room, Share(EncodeMessage(msg::RoomPropertiesChanged{m.properties})), c.id);
    PublishListing(room);
}

void RoomServer::OnLoadScene(Connection& c, const msg::LoadScene& m) {
    if (!c.room) return Drop(c, "LoadScene outside a room");
    if (c.room->master != c.actor) return Drop(c, "LoadScene from a client that is not the master");
    if (m.sceneIndex < 0) return Drop(c, "negative scene index");
    // Kept for later joiners, who get it in their JoinedRoom.
    c.room->sceneIndex = m.sceneIndex;
    SendToRoom(*c.room, Share(EncodeMessage(msg::SceneChanged{m.sceneIndex})), c.id);
}

// ---- objects

std::int32_t RoomServer::Controller(const Room& room, std::int32_t viewId) const {
    // Scene views belong to whoever is master now and need no entry, so any scene view id is
    // accepted as existing. For other views 0 means unknown, which cannot clash with a player
    // because actor numbers start at 1.
    if (IsSceneView(viewId)) return room.master;
    auto it = room.viewOwners.find(viewId);
    return it == room.viewOwners.end() ? 0 : it->second;
}

void RoomServer::OnInstantiate(Connection& c, msg::Instantiate&& m) {
    if (!c.room) return Drop(c, "Instantiate outside a room");
    Room& room = *c.room;
    // The owner must be readable from the id itself: DestroyView and RemoveFromRoom work it out
    // that way. An id that is a multiple of kViewIdsPerActor is refused for every actor.
    if (ViewOwnerActor(m.viewId) != c.actor || m.viewId % kViewIdsPerActor == 0)
        return Drop(c, fmt::format("view id {} is not in the range of actor {}", m.viewId, c.actor));
    if (room.viewOwners.contains(m.viewId)) return Drop(c, fmt::format("view id {} is in use", m.viewId));
    if (m.templatePath.empty() || m.templatePath.size() > m_Limits.maxTemplatePathChars)
        return Drop(c, "bad template path");
    if (!Finite(m.position) || !Finite(m.rotation)) return Drop(c, "position or rotation not finite");
    // The limit is on the whole cache, so kept calls and objects share it.
    if (room.cache.size() >= m_Limits.maxCachedEntries) return Drop(c, "room holds too many objects");

    msg::Instantiated out{m.viewId, c.actor, std::move(m.templatePath), m.position, m.rotation, m.group,
                          std::move(m.data)};
    Bytes encoded = EncodeMessage(out);
    std::string why;
    // The server adds the owner, so what came in within the limits may leave beyond them.
    if (!Deliverable(encoded, why)) return Drop(c, "Instantiated: " + why);
    // The last check: from here on nothing can be refused, so the records below are changed
    // together or not at all.
    if (!Keep(c, room, encoded.size())) return;

    // The owner map, the connection's view list and the cache entry belong together; DestroyView
    // undoes all three.
    room.viewOwners[m.viewId] = c.actor;
    c.AddView(m.viewId);
    SharedBytes bytes = Share(std::move(encoded));
    SendToRoom(room, bytes, c.id);
    room.keptBytes += bytes->size();
    room.cache.push_back(Room::CacheEntry{m.viewId, true, std::move(bytes)});
}

// Only checks and reports; the caller adds to keptBytes when it stores the entry. With a limit of
// 1000 and 900 kept, 100 more bytes pass and 101 are dropped.
bool RoomServer::Keep(Connection& c, const Room& room, std::size_t bytes) {
    // Every later joiner gets what a room keeps, so the room may keep only what a joiner can take.
    if (room.keptBytes + bytes <= m_Limits.maxKeptBytes) return true;
    Drop(c, fmt::format("room keeps {} bytes; {} more would pass its limit of {}", room.keptBytes, bytes,
                        m_Limits.maxKeptBytes));
    return false;
}

void RoomServer::OnDestroy(Connection& c, const msg::Destroy& m) {
    if (!c.room) return Drop(c, "Destroy outside a room");
    Room& room = *c.room;
    // Holds only views made by OnInstantiate; any other id is reported as unknown.
    auto it = room.viewOwners.find(m.viewId);
    if (it == room.viewOwners.end()) return Drop(c, fmt::format("Destroy of unknown view {}", m.viewId));
    // The master may destroy anybody's objects, other players only their own.
    if (it->second != c.actor && room.master != c.actor)
        return Drop(c, fmt::format("Destroy of view {} owned by actor {}", m.viewId, it->second));
    DestroyView(room, m.viewId, c.id);
}

// The full path for calls that RelayRpc has passed on. Both must apply the same rules, so a check
// changed here has to be changed there too.
void RoomServer::OnRpc(Connection& c, msg::Rpc&& m) {
    if (!c.room) return Drop(c, "Rpc outside a room");
    Room& room = *c.room;
    const std::int32_t controller = Controller(room, m.viewId);
    const std::string procedure = QuotedForLog(m.name);
    if (controller == 0) return Drop(c, fmt::format("{} for unknown view {}", procedure, m.viewId));

    auto tableIt = m_Procedures.find(c.appVersion);
    const RpcTable* table = tableIt == m_Procedures.end() ? nullptr : &tableIt->second;
    if (!table || !table->Has(m.name)) return Drop(c, fmt::format("unknown procedure {}", procedure));
    // The same name can have several argument lists. The one that matches also decides who may
    // send the call and whether it removes its target.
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

    // Kept messages are replayed to every later joiner, so `buffered` is ignored for a call meant
    // for the master or a single player.
    const bool keep = m.buffered && (m.target == RpcTarget::All || m.target == RpcTarget::Others);
    if (keep && room.cache.size() >= m_Limits.maxCachedEntries) return Drop(c, "room keeps too many procedures");

    const std::int32_t viewId = m.viewId;
    // Copied because the call's own name is moved into the outgoing message, while the log line
    // about a removed player still needs it.
    const std::string name = m.name;
    SharedBytes bytes = Share(EncodeMessage(msg::RpcCall{c.actor, viewId, std::move(m.name), std::move(m.args)}));
    if (keep && !Keep(c, room, bytes->size())) return;
    DeliverRpc(room, RpcRoute{c.id, viewId, m.target, target, keep}, std::move(bytes));

    // The call is delivered first, so the target receives it before LeftRoom. A sender who names
    // itself as the target is not removed.
    if (sig->removesTarget && target && target->conn != c.id) {
        Connection* kicked = Find(target->conn);
        if (kicked) {
            m_Log.Info("Player {} removed from room {} by {} ({})", QuotedForLog(kicked->nickname),
                       QuotedForLog(room.name), Who(c), QuotedForLog(name));
            RemoveFromRoom(*kicked, "Kicked", true);
        }
    }
}

// Sends a call that has passed its checks and stores it when asked, for OnRpc and RelayRpc alike.
// For RpcTarget::Player the caller must have found the player.
void RoomServer::DeliverRpc(Room& room, const RpcRoute& route, SharedBytes bytes) {
    switch (route.target) {
    case RpcTarget::All:
    // All and Others are the same here: the sender gets no copy of its own call. The two cases
    // below do send it back when the sender is the master or the named player.
    case RpcTarget::Others: SendToRoom(room, bytes, route.sender); break;
    case RpcTarget::MasterClient:
        if (Room::Player* master = room.FindActor(room.master)) SendBytes(master->conn, Channel::Reliable, bytes);
        break;
    case RpcTarget::Player: SendBytes(route.player->conn, Channel::Reliable, bytes); break;
    }
    if (route.keep) {
        // The size is added before the bytes are moved into the entry.
        room.keptBytes += bytes->size();
        room.cache.push_back(Room::CacheEntry{route.viewId, false, std::move(bytes)});
    }
}

bool RoomServer::RelayRpc(Connection& c, std::span<const std::uint8_t> bytes, const RpcFields& rpc) {
    // The same checks as OnRpc, in its order; anything it would refuse or must do more for goes there.
    if (!c.greeted || !c.room) return false;
    Room& room = *c.room;
    const std::int32_t controller = Controller(room, rpc.viewId);
    if (controller == 0) return false;
    auto tableIt = m_Procedures.find(c.appVersion);
    // The scan lists only a limited number of arguments; a call with more cannot be matched here
    // and needs the full decode.
    if (tableIt == m_Procedures.end() || rpc.argCount > RpcFields::kListedArgs) return false;
    const ProcedureSignature* sig = tableIt->second.Match(rpc.name, rpc.Listed());
    // A call that removes its target needs the steps after delivery that only OnRpc has.
    if (!sig || sig->removesTarget) return false;
    if (sig->sender == RpcSender::Master && c.actor != room.master) return false;
    if (sig->sender == RpcSender::ViewOwner && c.actor != controller) return false;
    Room::Player* target = nullptr;
    if (rpc.target == RpcTarget::Player && !(target = room.FindActor(rpc.targetActor))) return false;
    const bool keep = rpc.buffered && (rpc.target == RpcTarget::All || rpc.target == RpcTarget::Others);
    if (keep && room.cache.size() >= m_Limits.maxCachedEntries) return false;
    // Built from the received bytes and the sender's actor number, without decoding the arguments
    // into values.
    SharedBytes out = Share(RpcCallFrom(c.actor, bytes, rpc));
    if (keep && room.keptBytes + out->size() > m_Limits.maxKeptBytes) return false;
    DeliverRpc(room, RpcRoute{c.id, rpc.viewId, rpc.target, target, keep}, std::move(out));
    return true;
}

void RoomServer::OnStream(Connection& c, const msg::Stream& m) {
    // Only a Stream that the scan refused and the decoder took comes here.
    const Bytes bytes = EncodeMessage(m);
    // Encoded again in the server's own form, so that the one relay function, which works on
    // bytes, serves this case too.
    if (const std::optional<StreamFields> fields = ScanStream(bytes)) RelayStream(c, bytes, *fields);
}

// Relays a view's state to the others if the sender controls the view and the update is newer than
// the last one relayed. Nothing is kept for later joiners.
void RoomServer::RelayStream(Connection& c, std::span<const std::uint8_t> bytes, const StreamFields& stream) {
    if (!c.greeted) return Drop(c, "Stream before Hello");
    if (!c.room) return Drop(c, "Stream outside a room");
    Room& room = *c.room;
    StreamedView* view = nullptr;
    // The sender's own list holds just the views it made, so finding the id there is also the
    // proof of ownership.
    if (!IsSceneView(stream.viewId)) view = c.FindView(stream.viewId);
    else if (room.master == c.actor) {
        // The entry is made at the first stream of that view; its `streamed` is still false, so
        // any sequence is accepted. RemoveFromRoom clears these entries when the master changes.
        view = &room.sceneStreams[stream.viewId];
        view->viewId = stream.viewId;
    }
    if (!view) {
        // The owner is looked up only now, to name the reason for the refusal.
        const std::int32_t controller = Controller(room, stream.viewId);
        if (controller == 0) return Drop(c, fmt::format("stream for unknown view {}", stream.viewId));
        return Drop(c, fmt::format("stream for view {} controlled by actor {}", stream.viewId, controller));
    }
    // Newer when the difference, wrapped around, is positive: what every receiver keeps anyway.
    if (view->streamed && static_cast<std::int32_t>(static_cast<std::uint32_t>(stream.sequence) -
                                                    static_cast<std::uint32_t>(view->lastSequence)) <= 0)
        return Drop(c, fmt::format("stream for view {} with sequence {}, not newer than {}", stream.viewId,
                                   stream.sequence, view->lastSequence));
    // A skipped update leaves lastSequence alone, so the next one is compared with what the
    // receivers really got.
    if (m_Shedding && view->relayedInTick == m_Tick) {
        ++m_Stats.shed;
        return;
    }
    view->streamed = true;
    // The wrapped comparison above lets the counter run over: after 2147483647 comes -2147483648,
    // a difference of 1, which is newer. Sequence 5 after 7 gives -2 and is dropped.
    view->lastSequence = stream.sequence;
    view->relayedInTick = m_Tick;
    // Sent on the unreliable channel even if the update came in on the reliable one.
    SendToRoom(room, Share(StreamDataFrom(c.actor, bytes, stream)), c.id, Channel::Unreliable);
}

// Relays an event without keeping it, so later joiners do not get it. The `reliable` field in the
// message picks the outgoing channel, whatever channel it arrived on.
void RoomServer::OnRaiseEvent(Connection& c, msg::RaiseEvent&& m) {
    if (!c.room) return Drop(c, "RaiseEvent outside a room");
    Room& room = *c.room;
    const Channel channel = m.reliable ? Channel::Reliable : Channel::Unreliable;
    const SharedBytes bytes = Share(EncodeMessage(msg::Event{c.actor, m.code, std::move(m.content)}));
    if (!m.targetActors.empty()) {
        // A list of actors overrides `receivers`. Actors who are not in the room are skipped
        // without a word, one named twice gets the event twice, and the sender gets it if it names
        // itself.
        for (std::int32_t actor : m.targetActors)
            if (Room::Player* p = room.FindActor(actor)) SendBytes(p->conn, channel, bytes);
        return;
    }
    switch (m.receivers) {
    case EventReceivers::Others:
    // As with calls, the sender is left out in both cases; only the master case below can return
    // the event to its sender.
    case EventReceivers::All: SendToRoom(room, bytes, c.id, channel); break;
    case EventReceivers::MasterClient:
        if (Room::Player* master = room.FindActor(room.master)) SendBytes(master->conn, channel, bytes);
        break;
    }
}

} // namespace ew::net
