#pragma once
// What the room server and client need from a network: connections that carry byte messages on
// a reliable ordered channel and an unreliable sequenced one.
#include "net/protocol/Protocol.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace ew::net {

using ConnectionId = std::uint32_t;

// One encoded message that many sends share: a kept object goes to every joiner as the same bytes.
// Nobody changes it once made.
using SharedBytes = std::shared_ptr<const Bytes>;
inline SharedBytes Share(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }

// Stable names; the game shows them to the player.
enum class DisconnectCause : std::uint8_t {
    None,
    ExceptionOnConnect,        // could not reach the server
    Exception,                 // the transport failed
    DisconnectByServerTimeout, // the server stopped answering
    DisconnectByClientTimeout, // the client stopped answering (server side)
    DisconnectByServerLogic,   // the server closed the connection
    DisconnectByClientLogic,   // the client asked to disconnect
    InvalidProtocolVersion,    // the server speaks another protocol version
};
std::string_view DisconnectCauseName(DisconnectCause cause);

class ServerEvents {
public:
    virtual ~ServerEvents() = default;
    virtual void OnConnected(ConnectionId id) = 0;
    virtual void OnReceived(ConnectionId id, Channel channel, std::span<const std::uint8_t> bytes) = 0;
    virtual void OnDisconnected(ConnectionId id, DisconnectCause cause) = 0;
};

class ServerTransport {
public:
    virtual ~ServerTransport() = default;
    // Delivers what has arrived. Never blocks.
    virtual void Poll(ServerEvents& events) = 0;
    // Queues the bytes for the connection, holding a reference instead of a copy.
    virtual void Send(ConnectionId id, Channel channel, const SharedBytes& bytes) = 0;
    virtual void Broadcast(std::span<const ConnectionId> ids, Channel channel, const SharedBytes& bytes) {
        for (ConnectionId id : ids) Send(id, channel, bytes);
    }
    // Bytes sent to the connection that its peer has not taken yet (not acknowledged, or not read).
    virtual std::size_t QueuedBytes(ConnectionId id) const = 0;
    // Closes a connection from the server side after what is queued for it; no OnDisconnected follows.
    virtual void Disconnect(ConnectionId id, DisconnectCause cause) = 0;
    // Closes at once and discards what is still queued: for a peer that stopped reading.
    virtual void DisconnectNow(ConnectionId id, DisconnectCause cause) = 0;
    // Pushes queued sends out now (transports that batch).
    virtual void Flush() {}
};

class ClientEvents {
public:
    virtual ~ClientEvents() = default;
    virtual void OnTransportConnected() = 0;
    virtual void OnTransportReceived(Channel channel, std::span<const std::uint8_t> bytes) = 0;
    virtual void OnTransportDisconnected(DisconnectCause cause) = 0;
};

class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    // Starts connecting; false when the address cannot be used at all.
    virtual bool Connect(const std::string& address) = 0;
    virtual void Send(Channel channel, std::span<const std::uint8_t> bytes) = 0;
    // Closes the connection; OnTransportDisconnected(DisconnectByClientLogic) follows on the next poll.
    virtual void Disconnect() = 0;
    virtual void Poll(ClientEvents& events) = 0;
    virtual void Flush() {}
    // Why the last connection could not be made, in words, when the transport can tell.
    virtual std::string LastError() const { return {}; }
};

} // namespace ew::net
