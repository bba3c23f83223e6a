#pragma once
// ENet over UDP: channel 0 reliable and ordered (room traffic), channel 1 unreliable and sequenced
// (state streams: an older packet that arrives after a newer one is dropped by ENet).
#include "net/transport/Transport.h"

#include <cstdint>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;

namespace ew::net {

struct EnetSettings {
    std::size_t maxPeers = 1024;
    std::size_t maxPacketBytes = 64 * 1024; // ENet refuses anything larger before buffering it
    std::uint32_t timeoutMs = 10000;        // silence after which a peer counts as gone
    // Most events one Poll or Wait hands over, so an overloaded server still gets to tick, flush and
    // report. What is left waits, in order, in ENet's queues and the socket for the next call; when
    // the socket's buffer is full the kernel drops new datagrams: state streams (the next update
    // replaces them) and reliable messages, which their senders resend until acknowledged. A full
    // worker (4095 players at 20 ms ticks) takes in about 1,800 a tick, with bursts above that.
    std::size_t maxEventsPerPoll = 4096;
    // Server: sends wait until the next Flush instead of leaving with whatever ENet sends next, so
    // each connection gets everything of one tick together, packed into as few datagrams as fit.
    bool sendAtFlush = false;
    // Server: the socket's kernel buffers. What arrives between two drains waits in the receive
    // buffer and the kernel drops what does not fit, so it must hold a tick's datagrams; the system
    // caps it (net.core.rmem_max, wmem_max).
    int socketBufferBytes = 4 * 1024 * 1024;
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
    // The receive buffer the system granted, in bytes (0 when unknown).
    int ReceiveBufferBytes() const;

    void Poll(ServerEvents& events) override;
    // Waits up to `timeoutMs` for the first event, then delivers what is pending, up to the
    // settings' maxEventsPerPoll (or `most`, when that is smaller). Returns how many it delivered.
    std::size_t Wait(ServerEvents& events, std::uint32_t timeoutMs);
    std::size_t Wait(ServerEvents& events, std::uint32_t timeoutMs, std::size_t most);
    // Polls and waits that stopped at maxEventsPerPoll: the server was behind.
    std::uint64_t FullPolls() const { return m_FullPolls; }
    // UDP datagrams sent since listening: with the messages sent, how well a tick packs them.
    std::uint64_t DatagramsSent() const;
    std::uint64_t DatagramsReceived() const;
    void Send(ConnectionId id, Channel channel, const SharedBytes& bytes) override;
    void Broadcast(std::span<const ConnectionId> ids, Channel channel, const SharedBytes& bytes) override;
    // Bytes not acknowledged yet; small unreliable packets leave at the next flush whatever the peer does.
    std::size_t QueuedBytes(ConnectionId id) const override;
    void Disconnect(ConnectionId id, DisconnectCause cause) override;
    void DisconnectNow(ConnectionId id, DisconnectCause cause) override;
    void Flush() override;
    // Sends what waits for the connections of one share of the slots (slot modulo `shares` is
    // `share`), and what ENet has queued itself. A tick that flushes its shares one by one through
    // the tick sends each connection once a tick, without one burst of every send at its end.
    void Flush(std::size_t share, std::size_t shares);

private:
    struct Pending {
        std::uint8_t channel = 0;
        _ENetPacket* packet = nullptr; // holds one reference until handed to ENet
    };

    void Handle(ServerEvents& events, void* event);
    std::size_t Slot(const _ENetPeer* peer) const;
    // The peer of a connection of ours, found from the slot its id carries; nullptr when gone.
    _ENetPeer* PeerOf(ConnectionId id) const;
    void Forget(std::size_t slot);
    // Hands the packet to ENet for the peer now, or keeps it for the next flush.
    void Enqueue(_ENetPeer* peer, Channel channel, _ENetPacket* packet);
    void SendPending(std::size_t slot);
    void DiscardPending(std::size_t slot);

    EnetSettings m_Settings;
    _ENetHost* m_Host = nullptr;
    std::uint64_t m_FullPolls = 0;
    // Per peer slot: the connection in it (0 for none) and how many connections it has had; a
    // connection id is that count above the slot number, so an id finds its peer without a lookup
    // and a stale id never matches a later connection in the same slot.
    std::vector<ConnectionId> m_SlotIds;
    std::vector<std::uint32_t> m_Generations;
    // Per peer slot: bytes handed to ENet and not yet released by it (acknowledged, or sent when
    // unreliable). Slots outlive connections, so a late release still finds its counter.
    std::vector<std::size_t> m_Queued;
    // Sends waiting for the flush, per slot in the order they were made, and the slots that have some.
    std::vector<std::vector<Pending>> m_Pending;
    std::vector<std::size_t> m_PendingSlots;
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
    // UDP datagrams taken in since connecting: with what was delivered, how well the server packs.
    std::uint64_t DatagramsReceived() const;
    // The UDP socket, for waiting on many clients at once (-1 when not connecting or connected).
    int Socket() const;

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
