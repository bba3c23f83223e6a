#pragma once
// What the room server and client need from a network: connections that carry byte messages on
// a reliable ordered channel and an unreliable sequenced one.
#include "net/protocol/Protocol.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ew::net {

using ConnectionId = std::uint32_t;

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
    virtual void Send(ConnectionId id, Channel channel, std::span<const std::uint8_t> bytes) = 0;
    // Same bytes to many connections; transports may share one buffer.
    virtual void Broadcast(std::span<const ConnectionId> ids, Channel channel, std::span<const std::uint8_t> bytes) {
        for (ConnectionId id : ids) Send(id, channel, bytes);
    }
    // Closes a connection from the server side; no OnDisconnected follows for it.
    virtual void Disconnect(ConnectionId id, DisconnectCause cause) = 0;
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
