#pragma once
// The room service's logic, independent of any network: it reads client messages from a transport
// and answers through it. One instance serves many application versions, lobbies and rooms.
#include "engine/base/Log.h"
#include "net/protocol/RpcTable.h"
#include "net/server/JoinToken.h"
#include "net/server/RoomPlacement.h"
#include "net/server/RoomRegistry.h"
#include "net/transport/Transport.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ew::net {

struct ServerLimits {
    std::size_t maxReliableBytes = 16 * 1024; // one room message
    std::size_t maxStreamBytes = 2 * 1024;    // one state stream update
    std::size_t maxNameChars = 64;            // app versions, lobby and room names, nicknames, user ids
    std::size_t maxTemplatePathChars = 128;
    std::size_t maxSecretChars = 128;
    std::size_t maxProperties = 32;
    std::uint8_t maxPlayersCap = 64;          // a room asking for 0 or more gets this
    std::size_t maxCachedEntries = 20000;     // per room: live instantiations and kept procedures
    std::size_t maxKeptBytes = 4 * 1024 * 1024;   // per room: those entries' encoded bytes
    std::size_t maxQueuedBytes = 8 * 1024 * 1024; // per connection: sent and not yet taken; over it, dropped
    std::size_t maxListingBytes = 512;        // one room's entry in the lobby's room list
    std::size_t maxListingValues = 64;
    std::size_t maxSendBytes = 64 * 1024;     // one message the server sends (ENet's largest packet)
    DecodeLimits receiverLimits;              // what every client decodes with
    double roomListInterval = 0.25;           // seconds between room list updates of one lobby
    double greetingTimeout = 10.0;            // seconds a connection may stay without a Hello
    std::uint64_t loggedDropsPerConnection = 20; // later refusals are only counted
};

struct ServerStats {
    std::size_t connections = 0;
    std::size_t rooms = 0;
    std::size_t players = 0;
    std::uint64_t messagesIn = 0;
    std::uint64_t messagesOut = 0; // one per receiver
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    std::uint64_t dropped = 0;     // refused client messages
    std::uint64_t slowReaders = 0; // connections dropped for not taking what was sent to them
    std::uint64_t shed = 0;        // stream updates not relayed while the server was behind
    std::uint64_t redirects = 0;   // room requests answered with another room host
};

class RoomServer final : public ServerEvents {
public:
    RoomServer(ew::Log& log, ServerTransport& transport, RoomRegistry& registry, ServerLimits limits = {});
    ~RoomServer() override;

    // The remote procedures of one application version. Without a table every procedure is refused.
    void SetProcedures(const std::string& appVersion, RpcTable table);

    // Whether a greeting's login ticket proves its user id: none when it does, else the reason to
    // give the client. With a check set, every Hello must pass it; without one, user ids are
    // taken as claimed.
    using TicketCheck = std::function<std::optional<std::string>(std::string_view userId, std::string_view ticket)>;
    void SetTicketCheck(TicketCheck check) { m_TicketCheck = std::move(check); }

    // Which room host this server is, as the registry names it. An entry takes room requests from
    // any greeted client; a host that is not one takes a connection's first room request only with a
    // join token issued for it. Default: the one entry, "local".
    void SetHost(HostAddress self, bool entry);
    const HostAddress& Host() const { return m_Self; }
    // Signs the tokens of redirects and checks those of arrivals. Without it, rooms held by other
    // hosts cannot be entered from here. The signer must outlive the server.
    void SetJoinTokens(const JoinTokenSigner* signer) { m_JoinTokens = signer; }
    // Where new rooms go; without it, they are made here. Must outlive the server.
    void SetPlacement(RoomPlacement* placement) { m_Placement = placement; }

    // Transport events.
    void OnConnected(ConnectionId id) override;
    void OnReceived(ConnectionId id, Channel channel, std::span<const std::uint8_t> bytes) override;
    void OnDisconnected(ConnectionId id, DisconnectCause cause) override;

    // Closes connections that did not greet in time, sends due room list updates. Call it once per
    // tick: it looks only at what waits for a deadline, not at every connection. `now` in seconds,
    // steadily increasing.
    void Update(double now);

    // Load shedding, for a server that cannot take in a tick's traffic within the tick: while on,
    // each view's stream is relayed at most once per tick (between two Updates) and the further
    // updates of that view in the same tick are dropped and counted, since the view's next update
    // replaces them anyway. Reliable traffic is never shed.
    void SetShedding(bool on);
    bool Shedding() const { return m_Shedding; }

    ServerStats Stats() const;
    const ServerLimits& Limits() const { return m_Limits; }

    // For tests and the stats line.
    std::size_t RoomCount() const { return m_Rooms.size(); }
    std::size_t CachedEntries(const std::string& appVersion, const std::string& roomName) const;
    std::size_t KeptBytes(const std::string& appVersion, const std::string& roomName) const;

private:
    struct Room;
    struct Connection;
    struct LobbyState;
    struct StreamedView;

    void HandleMessage(Connection& c, Channel channel, Message&& message);
    void Forget(ConnectionId id, DisconnectCause cause);
    void OnHello(Connection& c, const msg::Hello& m);
    void OnJoinLobby(Connection& c, const msg::JoinLobby& m);
    void OnLeaveLobby(Connection& c);
    void OnEnterRoom(Connection& c, Operation op, const std::string& name, const RoomOptions* options,
                     const std::optional<std::string>& secret, const std::string& joinToken);
    void Redirect(Connection& c, Operation op, const std::string& name, const HostAddress& to);
    void OnLeaveRoom(Connection& c);
    void OnSetNickname(Connection& c, const msg::SetNickname& m);
    void OnLoadScene(Connection& c, const msg::LoadScene& m);
    void OnInstantiate(Connection& c, msg::Instantiate&& m);
    void OnDestroy(Connection& c, const msg::Destroy& m);
    void OnRpc(Connection& c, msg::Rpc&& m);
    // A call checked where it lies and relayed as it came; false, with nothing done, when it needs
    // the full path (a refusal to log, a kick).
    bool RelayRpc(Connection& c, std::span<const std::uint8_t> bytes, const RpcFields& rpc);
    struct RpcRoute;
    void DeliverRpc(Room& room, const RpcRoute& route, SharedBytes bytes);
    void OnStream(Connection& c, const msg::Stream& m);
    // A stream checked where it lies: its sender controls the view and the sequence is newer than
    // the last one relayed; then its fields go to the others as they came.
    void RelayStream(Connection& c, std::span<const std::uint8_t> bytes, const StreamFields& stream);
    void OnRaiseEvent(Connection& c, msg::RaiseEvent&& m);
    void OnSetRoomProperties(Connection& c, const msg::SetRoomProperties& m);

    Room* AddRoom(Connection& c, std::unique_ptr<Room> room); // the name is claimed already
    void EnterRoom(Connection& c, Room& room, bool created);
    void RemoveFromRoom(Connection& c, const std::string& cause, bool tellLeaver);
    void DestroyView(Room& room, std::int32_t viewId, ConnectionId except);
    // Whether the room may keep that many more bytes for later joiners; refuses the sender's message if not.
    bool Keep(Connection& c, const Room& room, std::size_t bytes);
    void LeaveLobbyQuietly(Connection& c);
    void PublishListing(Room& room);
    void MarkLobbyDirty(const Room& room);
    // Reads the lobby's listings from the registry (other hosts change them too); marks it dirty
    // when they changed.
    void RefreshListings(const std::string& appVersion, const LobbyKey& lobby, LobbyState& state);
    void SendRoomList(const std::string& appVersion, const LobbyKey& lobby, std::span<const ConnectionId> to);
    bool ValidOptions(const Connection& c, const RoomOptions& options, std::string& why) const;
    // Whether every client can take the message: within the packet size and the decoder's limits.
    bool Deliverable(const Bytes& bytes, std::string& why) const;
    // Whether a room with these properties still makes a JoinedRoom (full, longest names) and a room
    // list entry that every client can take.
    bool RoomStateFits(const Room& room, const Properties& custom, const std::vector<std::string>& lobbyKeys,
                       std::string& why) const;
    SharedBytes EncodeRoomList(const std::string& appVersion, const LobbyKey& lobby, LobbyState* state);

    void Send(ConnectionId id, const Message& message, Channel channel = Channel::Reliable);
    void SendBytes(ConnectionId id, Channel channel, const SharedBytes& bytes);
    void SendToRoom(const Room& room, const SharedBytes& bytes, ConnectionId except,
                    Channel channel = Channel::Reliable);
    // One send to the connections gathered in m_Scratch, counted in the stats.
    void BroadcastScratch(Channel channel, const SharedBytes& bytes);
    // False when the connection cannot take more: it is then dropped as a slow reader.
    bool Admit(ConnectionId id, std::size_t bytes);
    bool Admit(Connection& c, std::size_t bytes);
    void DropSlowReaders();
    void Drop(Connection& c, std::string_view why);
    void DropUnreadable(Connection& c, std::span<const std::uint8_t> bytes, const std::string& why);
    void RefuseGreeting(Connection& c, ErrorCode code, const std::string& reason);
    std::string Who(const Connection& c) const;

    Connection* Find(ConnectionId id);
    Room* FindRoom(const std::string& appVersion, const std::string& name);
    std::int32_t Controller(const Room& room, std::int32_t viewId) const; // actor, 0 when none

    ew::Log& m_Log;
    ServerTransport& m_Transport;
    RoomRegistry& m_Registry;
    ServerLimits m_Limits;
    double m_Now = 0.0;
    std::uint64_t m_Tick = 1; // Updates so far, from 1
    bool m_Shedding = false;
    std::uint64_t m_ShedAtStart = 0;

    std::unordered_map<ConnectionId, std::unique_ptr<Connection>> m_Connections;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<Room>> m_Rooms; // (app, name)
    std::map<std::pair<std::string, LobbyKey>, std::unique_ptr<LobbyState>> m_Lobbies;
    std::map<std::string, RpcTable> m_Procedures;
    TicketCheck m_TicketCheck;
    HostAddress m_Self{"local", "", 0};
    bool m_Entry = true;
    const JoinTokenSigner* m_JoinTokens = nullptr;
    RoomPlacement* m_Placement = nullptr;
    ServerStats m_Stats;
    std::vector<ConnectionId> m_Scratch;
    // Connections not greeted yet, in the order they came (so by deadline); greeted or gone ones
    // leave when they reach the front.
    struct Ungreeted {
        ConnectionId id = 0;
        double connectedAt = 0.0;
    };
    std::deque<Ungreeted> m_Ungreeted;
    std::vector<ConnectionId> m_SlowReaders; // dropped once the current message is handled
};

// Compares without an early exit, so the time taken does not tell how much matched.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

} // namespace ew::net
