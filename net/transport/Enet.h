#pragma once
// ENet over UDP: channel 0 reliable and ordered (room traffic), channel 1 unreliable and sequenced
// (state streams: an older packet that arrives after a newer one is dropped by ENet).
#include "net/transport/Transport.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace ew::net {

struct EnetSettings {
    std::size_t maxPeers = 1024;
    std::size_t maxPacketBytes = 64 * 1024; // ENet refuses anything larger before buffering it
    std::uint32_t timeoutMs = 10000;        // silence after which a peer counts as gone
    // Most events one Poll or Wait hands over, so an overloaded server still gets to tick, flush and
    // report. What is left waits, in order, in ENet's queues and the socket for the next call; when
    // the socket's buffer is full the kernel drops new datagrams: state streams (the next update
    // replaces them) and reliable messages, which their senders resend until acknowledged.
    std::size_t maxEventsPerPoll = 1024;
};

// "host:port" into its parts; false when malformed.
bool ParseHostPort(const std::string& text, std::string& host, std::uint16_t& port);

class EnetServerTransport final : public ServerTransport {
public:
    EnetServerTransport(EnetSettings settings = {});
    ~EnetServerTransport() override;
    EnetServerTransport(const EnetServerTransport&) = delete;
    EnetServerTransport& operator=(const EnetServerTransport&) = delete;

    // Binds and listens; false (with a reason) when the address cannot be used.
    bool Listen(const std::string& bindAddress, std::uint16_t port, std::string& error);
    std::uint16_t Port() const;

    void Poll(ServerEvents& events) override;
    // Waits up to `timeoutMs` for the first event, then delivers what is pending, up to the
    // settings' maxEventsPerPoll. Returns how many it delivered.
    std::size_t Wait(ServerEvents& events, std::uint32_t timeoutMs);
    // Polls and waits that stopped at maxEventsPerPoll: the server was behind.
    std::uint64_t FullPolls() const { return m_FullPolls; }
    void Send(ConnectionId id, Channel channel, const SharedBytes& bytes) override;
    void Broadcast(std::span<const ConnectionId> ids, Channel channel, const SharedBytes& bytes) override;
    // Bytes not acknowledged yet; small unreliable packets leave at the next flush whatever the peer does.
    std::size_t QueuedBytes(ConnectionId id) const override;
    void Disconnect(ConnectionId id, DisconnectCause cause) override;
    void DisconnectNow(ConnectionId id, DisconnectCause cause) override;
    void Flush() override;

private:
    void Handle(ServerEvents& events, void* event);
    std::size_t Slot(const _ENetPeer* peer) const;

    EnetSettings m_Settings;
    _ENetHost* m_Host = nullptr;
    ConnectionId m_NextId = 1;
    std::uint64_t m_FullPolls = 0;
    std::unordered_map<ConnectionId, _ENetPeer*> m_Peers;
    // Per peer slot: bytes handed to ENet and not yet released by it (acknowledged, or sent when
    // unreliable). Slots outlive connections, so a late release still finds its counter.
    std::vector<std::size_t> m_Queued;
};

class EnetClientTransport final : public ClientTransport {
public:
    EnetClientTransport(EnetSettings settings = {});
    ~EnetClientTransport() override;
    EnetClientTransport(const EnetClientTransport&) = delete;
    EnetClientTransport& operator=(const EnetClientTransport&) = delete;

    bool Connect(const std::string& address) override; // "host:port"
    void Send(Channel channel, std::span<const std::uint8_t> bytes) override;
    void Disconnect() override;
    void Poll(ClientEvents& events) override;
    void Wait(ClientEvents& events, std::uint32_t timeoutMs);
    void Flush() override;
    std::string LastError() const override { return m_LastError; }

private:
    void Handle(ClientEvents& events, void* event);
    void Close();

    EnetSettings m_Settings;
    _ENetHost* m_Host = nullptr;
    _ENetPeer* m_Peer = nullptr;
    bool m_Connected = false;
    bool m_LocalDisconnect = false;
    std::string m_LastError;
};

} // namespace ew::net
