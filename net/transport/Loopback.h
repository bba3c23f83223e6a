#pragma once
// An in-process network for tests: deterministic, stepped by hand, with optional delay, and loss and
// reordering of unreliable (stream) traffic. Reliable traffic always arrives, in order.
#include "net/transport/Transport.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace ew::net {

struct LoopbackConditions {
    double delay = 0.0;            // seconds, each way
    double unreliableLoss = 0.0;   // 0..1
    double unreliableJitter = 0.0; // extra random delay up to this, so unreliable messages may reorder
    std::uint32_t seed = 1;
};

class LoopbackServerTransport;
class LoopbackClientTransport;

class LoopbackNetwork {
public:
    explicit LoopbackNetwork(LoopbackConditions conditions = {});
    ~LoopbackNetwork();
    LoopbackNetwork(const LoopbackNetwork&) = delete;
    LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

    void SetConditions(const LoopbackConditions& conditions);
    void Advance(double seconds) { m_Now += seconds; }
    double Now() const { return m_Now; }

    // A server listening at `address` (any text, e.g. "loop:rooms"), and clients to reach it.
    std::unique_ptr<LoopbackServerTransport> CreateServer(const std::string& address);
    std::unique_ptr<LoopbackClientTransport> CreateClient();

    // Cuts a connection as a dead link would: each side sees its timeout.
    void Sever(ConnectionId id);

    std::uint64_t UnreliableDropped() const { return m_UnreliableDropped; }

private:
    friend class LoopbackServerTransport;
    friend class LoopbackClientTransport;

    enum class Kind : std::uint8_t { Connect, Data, Disconnect };
    struct Packet {
        double at = 0.0;
        std::uint64_t order = 0;
        Kind kind = Kind::Data;
        Channel channel = Channel::Reliable;
        DisconnectCause cause = DisconnectCause::None;
        SharedBytes bytes; // data packets only
    };
    struct Queue {
        std::deque<Packet> packets; // sorted by (at, order)
        double lastReliableAt = 0.0;
        std::size_t bytes = 0;      // data not taken yet
        void Clear() {
            packets.clear();
            bytes = 0;
        }
    };
    struct Link {
        std::string address;
        LoopbackClientTransport* client = nullptr;
        bool open = true;
        Queue toServer, toClient;
    };

    void Push(Queue& q, Kind kind, Channel channel, SharedBytes bytes, DisconnectCause cause = DisconnectCause::None);
    // Takes the next packet due now, if any.
    bool PopDue(Queue& q, Packet& out);
    LoopbackServerTransport* ServerAt(const std::string& address);

    LoopbackConditions m_Conditions;
    std::mt19937 m_Random;
    double m_Now = 0.0;
    std::uint64_t m_Order = 0;
    std::uint64_t m_UnreliableDropped = 0;
    ConnectionId m_NextId = 1;
    std::map<ConnectionId, Link> m_Links;
    std::map<std::string, LoopbackServerTransport*> m_Servers;
};

class LoopbackServerTransport final : public ServerTransport {
public:
    LoopbackServerTransport(LoopbackNetwork& network, std::string address);
    ~LoopbackServerTransport() override;
    void Poll(ServerEvents& events) override;
    void Send(ConnectionId id, Channel channel, const SharedBytes& bytes) override;
    // What the client has not polled yet.
    std::size_t QueuedBytes(ConnectionId id) const override;
    void Disconnect(ConnectionId id, DisconnectCause cause) override;
    void DisconnectNow(ConnectionId id, DisconnectCause cause) override;
    const std::string& Address() const { return m_Address; }

private:
    LoopbackNetwork& m_Network;
    std::string m_Address;
};

class LoopbackClientTransport final : public ClientTransport {
public:
    explicit LoopbackClientTransport(LoopbackNetwork& network);
    ~LoopbackClientTransport() override;
    bool Connect(const std::string& address) override;
    void Send(Channel channel, std::span<const std::uint8_t> bytes) override;
    void Disconnect() override;
    void Poll(ClientEvents& events) override;
    // The connection's id as the server sees it; 0 when not connected.
    ConnectionId Id() const { return m_Id; }

private:
    friend class LoopbackNetwork;
    LoopbackNetwork& m_Network;
    ConnectionId m_Id = 0;
    std::deque<DisconnectCause> m_LocalEvents; // disconnects to report on the next poll
};

} // namespace ew::net
